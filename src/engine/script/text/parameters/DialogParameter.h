#pragma once

#include "datacore/calc/DBDataType.h"
#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A button that opens a dialog of the host, beside a summary of what was chosen there. Making the summary notes a
/// missing field, file, script or table as the parameter's problem.
class DialogParameter : public ScriptStepParameter {
public:
    /// `flag` tells that the step has the dialog's value; 0 when it always has.
    DialogParameter(unistring label, ParameterDialogType dialogType, uint32_t flag, ParameterImportance importance)
        : ScriptStepParameter(ParameterType::kDialog, std::move(label), importance),
          mFlag(flag),
          mDialogType(dialogType) {}

    unistring GetDisplayValue() override;
    bool IsVisible() const override;
    bool IsSpecified() const override;

    ParameterDialogType GetDialogType() const { return mDialogType; }
    uint32_t GetFlag() const { return mFlag; }
    void SetFlag(uint32_t flag) { mFlag = flag; }
    DBDataType GetResultType() const { return mResultType; }
    void SetResultType(DBDataType type) { mResultType = type; }
    /// The slot of the value that the dialog edits.
    int16_t GetSlot() const { return mSlot; }
    void SetSlot(int16_t slot) { mSlot = slot; }
    /// A number for the host's dialog.
    uint32_t GetDialogArgument() const { return mDialogArgument; }
    void SetDialogArgument(uint32_t argument) { mDialogArgument = argument; }
    /// Has a mask shown in place of a calculation that is a secret.
    void SetPlaceholder(bool on) { mPlaceholder = on; }

    /// Whether the slot, or for 0 the inline reference, names a field or a variable.
    static bool HasTarget(const ScriptStep& step, const DBCatalogItemList& list, int16_t slot);

protected:
    /// Whether the step lies outside a script, where its reference to one is not checked.
    bool IsOutsideScript() const;
    void NoteScriptProblem(const unistring& name, Error lookupError);

private:
    unistring DescribeField();
    unistring DescribeFile();
    unistring DescribeCalculation() const;
    unistring DescribeScript();
    unistring DescribeStepOptions();
    unistring DescribeTable();
    bool IsPrintPDFPassword() const;

    uint32_t mFlag;
    ParameterDialogType mDialogType;
    DBDataType mResultType = DBDataType::kText;
    int16_t mSlot = 0;
    uint32_t mDialogArgument = 0;
    bool mPlaceholder = false;
};

}  // namespace Zelto
