#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

class BaseStyle;
class DBField;
class DBFileUser;

/// The control in which a field is shown. The numbers are stored.
enum class FieldDisplayType : uint8_t {
    kEditBox = 0,
    kDropDownList = 1,
    kPopUpMenu = 2,
    kCheckboxSet = 3,
    kRadioButtonSet = 4,
    kSelectionList = 5,
    kDropDownCalendar = 6,
    kConcealedEditBox = 7,
};

/// Shows one or several repetitions of a field.
class FieldLayoutObject : public LayoutObject, public IQuickFind, public LayoutObjectExtendedAttrs, public IPictFormat {
public:
    enum FieldFlagValues : uint32_t {
        kFieldFlagOtherItem = 0x1,
        kFieldFlagSelectAll = 0x2,
        kFieldFlagBrowseEntryLow = 0x4,
        kFieldFlagEditItem = 0x8,
        kFieldFlagFindEntryLow = 0x10,
        kFieldFlagDefault = 0x20,
        kFieldFlagScrollBar = 0x100,
        kFieldFlagShowIcon = 0x400,
        kFieldFlagAutoComplete = 0x800,
        kFieldFlag2000 = 0x2000,  ///< The host's; set for concealed fields.
        kFieldFlagNoQuickFind = 0x8000,
        kFieldFlagNoFindPlaceholder = 0x10000,
        kFieldFlagPlaceholderConstant = 0x20000,
        kFieldFlagNoScrollBarSpace = 0x40000,
        kFieldFlagIconChoice = 0x80000,  ///< Without it a pop-up menu always has its icon.
        kFieldFlagConcealed = 0x200000,
        kFieldFlagBrowseEntryHigh = 0x1000000,
        kFieldFlagFindEntryHigh = 0x2000000,
    };

    /// How the field may be entered in browse or in find mode.
    enum class FieldEntryFlagValues { kEdit = 0, kSelectOnly = 1, kNoEntry = 2, kByCalculation = 3 };

    /// What CalcFieldFrame is asked for: `{.outer = true, .rotate = true}`.
    struct FrameOptions {
        /// With the borders, instead of only where the value is drawn.
        bool outer = false;
        bool includeEffects = false;
        bool rotate = false;
        /// For repetition 0: trades the border for a separator, in the direction of `newCount`.
        bool adjust = false;
        int16_t newCount = 0;
        /// Without, the outer frame of a field of one repetition comes without the steps, which stay as they were,
        /// and reads no more of the style than its effects need.
        bool steps = true;
    };

    static constexpr int kConcealedInputMode = 130;

    // The icons of the controls, as SVG documents whose shapes have the class "tf_fill".
    static const std::string_view kDropDownArrowSVG;
    static const std::string_view kUpArrowSVG;
    static const std::string_view kCalendarSVG;
    static const std::string_view kModernCheckSVG;  ///< A cross.
    static const std::string_view kModernXSVG;      ///< A tick.
    static const std::string_view kClassicXSVG;
    static const std::string_view kRadioSVG;
    static const std::string_view kCalendarModernSVG;
    static const std::string_view kDropDownModernSVG;
    static const std::string_view kPopupModernSVG;
    static const std::string_view kCheckmarkModernSVG;

    FieldLayoutObject();
    ~FieldLayoutObject() override;

    LayoutObjectType GetType() const override { return LayoutObjectType::kField; }
    unistring GetTypeName() const override;
    unistring GetObjectDisplayName() const override;
    bool IsTabbable() const override { return true; }
    bool CanHaveScriptTrigger() const override { return true; }
    bool IsWebContainer() const override;
    void SetTabOrderList(IndexList& list) const override;
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    /// The keyboard type and the scroll bar style, which Write leaves out for an object without a key.
    bool WriteExtended(SwapOStream& out) const;
    bool ReadExtended(SwapIStream& in);
    bool Validate() const override;
    void Flush() override;
    bool LetGoForRelease() override;
    std::string DebugStrDetailed() const override;

    // The field

    /// Its repetition is the first one shown.
    const DBFieldSpec& GetFieldSpec() const { return mFieldSpec; }
    void SetFieldSpec(const DBFieldSpec& field) { SetFieldSpec() = field; }
    /// The reference, to be changed at once.
    DBFieldSpec& SetFieldSpec();
    /// The definition, cached until the reference changes or a flush. Only for an object that HasField.
    DBField& GetField() const;
    bool HasField() const { return mField || GetLayoutObjectStore(); }
    void FlushFieldCache();
    /// Of the cached definition; 0 when none is cached.
    int GetMaxRepetition() const;
    static bool IsContainerField(DBFileUser& file, const LayoutObject& object);
    /// Whether the field is drawn as one into which the user can type.
    static bool DisplayAsModifiable(const DBField& field, bool findMode, bool allowed);

    // Repetitions

    /// Positive when they are stacked, else they stand side by side.
    int16_t GetNumOfReps() const { return mNumOfReps; }
    void SetNumOfReps(int16_t count) { mNumOfReps = count; }
    int GetRepetitionCount() const { return mNumOfReps < 0 ? -mNumOfReps : mNumOfReps; }
    bool HasVerticalReps() const { return mNumOfReps > 0; }
    void SetVerticalReps(bool vertical);
    bool IsValidRepetition(int16_t repetition) const;
    /// Sets the count and resizes the object so that a repetition keeps its size. Without `adjust`, the group around
    /// it follows.
    void ApplyRepetitions(int16_t count, bool adjust);
    /// The frame of one of the shown repetitions, from 1, and the steps to the next, which callers start at 0.
    /// Repetition 0 gives the outer frame of a single one.
    void CalcFieldFrame(int16_t repetition, Coord& stepH, Coord& stepV, CoordRect& frame,
                        const FrameOptions& options) const;

    // The control

    FieldDisplayType GetDisplayType() const;
    /// The style follows, and the store's observers are told.
    void SetDisplayType(FieldDisplayType type);
    bool IsConcealed() const;
    bool HasIcon() const;
    /// A concealed field always selects all, and has neither quick find nor auto-complete, whatever is set.
    uint32_t GetFieldFlags() const;
    void SetFieldFlags(uint32_t flags);
    bool HasFieldFlag(uint32_t bits) const { return (GetFieldFlags() & bits) != 0; }
    void SetFieldFlag(uint32_t bits, bool on) { SetFieldFlags(WithBits(GetFieldFlags(), bits, on)); }
    FieldEntryFlagValues GetFieldEntryMode(bool browse) const;
    void SetFieldEntryMode(FieldEntryFlagValues mode, bool browse);
    /// KNull for none.
    const HBAbstractKey& GetValueListKey() const { return mValueListKey; }
    void SetValueListKey(const HBAbstractKey& key) { mValueListKey = key; }

    // Codes that the host interprets.
    int GetInputMode() const { return IsConcealed() ? kConcealedInputMode : mInputMode; }
    /// An unknown mode becomes 0.
    void SetInputMode(int mode);
    uint8_t GetKeyboardType() const { return mKeyboardType; }
    void SetKeyboardType(uint8_t type) { mKeyboardType = type; }
    uint8_t GetScrollbarStyle() const { return mScrollbarStyle; }
    void SetScrollbarStyle(uint8_t style) { mScrollbarStyle = style; }

    /// A concealed field reports formats that show its value as it was entered.
    bool GetExtendedAttrs(TLayoutObjectAttrs& attrs) const override;
    uint16_t GetPictFormat() const override;
    void SetPictFormat(uint16_t format) override;
    static void GetApplicableStates(std::vector<const TFStyle::State*>& states);
    /// Removes from `target` the position properties that the object's own style does not set.
    void ClearPositionPropertiesFromStyle(BaseStyle& target, const TFStyle::Component& component) const;

    bool IsAllowedForQuickFind() const override;
    bool IsFastForQuickFind() const override;
    bool IsEnabledForQuickFind() const override;
    void EnableQuickFind(bool enable) override;
    void ResetQuickFindToDefault() override;

    // Formulas

    bool IsPlaceholderTextApplicable() const;
    bool HasPlaceholderText() const;
    bool HasPlaceholderTextInFindMode() const { return !(mFieldFlags & kFieldFlagNoFindPlaceholder); }
    void SetPlaceholderTextInFindMode(bool show);
    Formula GetPlaceholderTextCalc() const;
    Error GetPlaceholderTextCalcText(Text& text) const;
    Error SetPlaceholderTextCalcText(const Text& text);

    bool HasFieldEntryCalc() const;
    Formula GetFieldEntryCalc() const;
    Error GetFieldEntryCalcText(Text& text) const;
    Error SetFieldEntryCalcText(const Text& text);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    bool IsConcealedByFlag() const;
    bool ShowsContainer() const;
    CoordRect CalcUnrotatedFrame(int16_t repetition, Coord& stepH, Coord& stepV, const FrameOptions& options) const;
    CoordRect CalcOuterFrameOfOne(CoordRect bounds) const;

    DBFieldSpec mFieldSpec;
    HBAbstractKey mValueListKey;
    uint32_t mFieldFlags = kFieldFlagDefault;
    int mInputMode = 0;
    int16_t mNumOfReps = 1;
    /// As stored: a concealed field is an edit box with a flag, and the code may be one that is not known.
    FieldDisplayType mDisplayType = FieldDisplayType::kEditBox;
    uint8_t mKeyboardType = 1;
    uint8_t mScrollbarStyle = 1;
    mutable std::optional<bool> mHasPlaceholderText;
    mutable std::unique_ptr<DBField> mField;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
