#pragma once

#include <cstdint>
#include <memory>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/text/parameters/ParameterResetBehavior.h"

namespace Zelto {

class DBCatalogItemList;
class ScriptStep;

/// One entry of the row in which the script editor shows a step: a check box, a list, a dialog button, a label. It has
/// no value of its own, but reads and writes one piece of the step to which Init binds it. The step and its list must
/// outlive that use. Not thread-safe.
class ScriptStepParameter {
public:
    enum class ParameterType : uint32_t {
        kBool = 0,
        kList = 1,
        kCalc = 2,
        kDialog = 3,
        kText = 6,
        kComment = 7,
        kLabel = 8,
        kSeparator = 9,
        kPlus = 10,
    };

    enum class ParameterImportance : uint32_t {
        kByKind = 0,
        kAlways = 1,
        kOptional = 2,  ///< Shown when it is specified, or differs from its default.
    };

    enum class ParameterDialogType : uint32_t {
        kField = 0,
        kFile = 1,
        kCalculation = 2,
        kScript = 3,
        kStoredScript = 4,  ///< A script that is kept in a slot.
        kStepSpecific = 5,
        kTarget = 6,  ///< A field or a variable.
        kTable = 7,
        kTables = 8,
        kScripts = 9,
    };

    static constexpr uint32_t kUnassignedID = 0xFFFFFFFF;
    /// Stands for an empty value where the editor needs something to click on.
    static constexpr const char16_t* kBlankValue = u"  ";

    virtual ~ScriptStepParameter() = default;

    /// May renew the problem.
    virtual unistring GetDisplayValue() = 0;
    /// For a choice of a list, the value that selects it.
    virtual uint16_t GetIndex() const { return mIndex; }
    virtual void SetIndex(uint16_t index) { mIndex = index; }
    virtual bool IsVisible() const { return !mHidden; }
    virtual bool IsSpecified() const = 0;
    virtual void Init(DBCatalogItemList* list, ScriptStep* step);

    ParameterType GetType() const { return mType; }
    const unistring& GetLabel() const { return mLabel; }
    ParameterImportance GetImportance() const { return mImportance; }
    uint32_t GetParameterID() const { return mParameterID; }
    void SetParameterID(uint32_t id) { mParameterID = id; }

    // The caption and the button text with which a popover shows the parameter
    const unistring& GetPopoverLabel() const { return mPopoverLabel; }
    void SetPopoverLabel(const unistring& label);
    void SetPopoverLabel(ResourceId label) { SetPopoverLabel(Localized(label)); }
    const unistring& GetPopoverValue() const { return mPopoverValue; }
    void SetPopoverValue(const unistring& value) { mPopoverValue = value; }
    /// Cleans the text.
    void SetPopoverValue(ResourceId value);

    /// A hidden parameter stays in its list, but not in the editor line.
    bool IsHidden() const { return mHidden; }
    void Hide(bool hide = true) { mHidden = hide; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsMarked() const { return mMarked; }
    void SetMarked() { mMarked = true; }
    /// Whether the value is the step's external id.
    bool UsesStepValue() const { return mUsesStepValue; }
    void SetUsesStepValue() { mUsesStepValue = true; }

    /// False when the compatibility mode rules the parameter out; its problem is then kCommandUnavailable.
    bool IsCompatible() const { return mCompatible; }
    void MarkIncompatibleIf(bool incompatible);
    const Error& GetProblem() const { return mProblem; }
    void SetProblem(Error problem) { mProblem = std::move(problem); }

    void SetResetBehavior(std::unique_ptr<ParameterResetBehavior> behavior) { mResetBehavior = std::move(behavior); }
    /// Does nothing without a reset behaviour.
    void ResetToDefault();

protected:
    ScriptStepParameter(ParameterType type, unistring label, ParameterImportance importance)
        : mType(type), mLabel(std::move(label)), mImportance(importance) {}

    DBCatalogItemList* mList = nullptr;
    ScriptStep* mStep = nullptr;
    std::unique_ptr<ParameterResetBehavior> mResetBehavior;

private:
    ParameterType mType;
    unistring mLabel;
    ParameterImportance mImportance;
    unistring mPopoverLabel;
    unistring mPopoverValue;
    uint32_t mParameterID = kUnassignedID;
    Error mProblem;
    uint16_t mIndex = 0;
    bool mHidden = false;
    bool mMarked = false;
    bool mCompatible = true;
    bool mEnabled = true;
    bool mUsesStepValue = false;
};

}  // namespace Zelto
