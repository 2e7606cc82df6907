/*
 * Decides whether a parameter that is edited in a dialog is specified and visible, and describes
 * its value as text. GetDisplayValue chooses a Describe method by the type of the dialog, and
 * these read the step and its list. They also record a problem on the parameter when a field,
 * file, script or table is missing, so asking for the text can change the parameter's state.
 */
#include "engine/script/text/parameters/DialogParameter.h"

#include "basekit/process/Debug.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/parameters/ScriptPickerDialogParameter.h"
#include "strings/common.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using DialogType = ScriptStepParameter::ParameterDialogType;

/// The steps that keep the field of a dialog in a slot rather than in the inline reference, by the dialog's flag.
struct IndexedField {
    StepId step;
    uint32_t flag;  ///< 0: any dialog of the step that picks a field.
    int16_t slot;
    // Whether an error from looking up the name is recorded as the parameter's problem.
    bool recordsLookupError;
};

// Neither step nor flag is enough alone: 0x200 means slot 3 for one step and slot 10 for another,
// and some steps have two rows with different flags.
constexpr IndexedField kIndexedFields[] = {
    {StepId::kFineTuneLLM, 0, 3, true},
    {StepId::kLLMBulkEmbedding, 0x200, 3, false},
    {StepId::kLLMSemanticSearch, 0x200, 10, false},
    {StepId::kRAGSpace, 0x200, 12, false},
    {StepId::kLLMRequestWithTools, 0x400, 6, false},
    {StepId::kLLMRequestWithTools, 0x2000, 14, false},
    {StepId::kLLMTrain, 0x400, 8, false},
    {StepId::kLLMTrain, 0x100, 2, false},
    {StepId::kInsertImageCaptionInFoundSet, 0x200, 3, false},
    {StepId::kPrintPDF, 0x400, 3, true},
    {StepId::kPrintPDF, 0x200, 2, true},
};

const IndexedField* FindIndexedField(StepId step, DialogType type, uint32_t flag) {
    for (const auto& entry : kIndexedFields) {
        if (entry.step != step) continue;
        // A row with flag 0 asks for a dialog of type kField, whatever its flag; the other rows
        // compare the flag and ignore the type. Print PDF with 0x400 gives slot 3.
        if (entry.flag == 0 ? type == DialogType::kField : entry.flag == flag) return &entry;
    }
    return nullptr;
}

/// The names of the character sets of an export, by their stored number; 7 is the file type's own.
unistring ExportCharacterSetName(uint8_t code) {
    // The names are found by adding to a resource id, so each group must stay consecutive. Code 9,
    // for instance, gives the id after kStepExportSimplifiedChinese. The number 7 and those above
    // 10 give an empty name.
    if (code <= 6) return Localized(StringId::kStepExportWindowsANSI + code);
    if (code >= 8 && code <= 10) return Localized(StringId::kStepExportSimplifiedChinese + (code - 8));
    return {};
}

}  // namespace

bool DialogParameter::HasTarget(const ScriptStep& step, const DBCatalogItemList& list, int16_t slot) {
    // Slot 0 stands for the inline reference. Its variable name is kept in kTargetVariableSlot,
    // while any other slot holds the name of its own variable.
    const DBFieldSpec field = slot == 0 ? step.GetFieldSpec() : step.GetFieldSpec(list, slot);
    if (ScriptStep::IsVariable(field)) {
        return !step.GetTextData(list, slot == 0 ? ScriptStep::kTargetVariableSlot : slot).empty();
    }
    // A reference with only one of its two keys known does not count as a target.
    return field.GetTableKey() != KUnknown && field.GetFieldKey() != KUnknown;
}

bool DialogParameter::IsVisible() const {
    // This importance outranks hiding, unlike in BoolParameter::IsVisible, where a hidden
    // parameter stays out of sight.
    if (GetImportance() == ParameterImportance::kAlways) return true;
    return IsSpecified() && !IsHidden();
}

bool DialogParameter::IsPrintPDFPassword() const {
    return mStep && mStep->Id() == StepId::kPrintPDF && mSlot == StepSlot::PrintPDF::kPassword;
}

bool DialogParameter::IsSpecified() const {
    // The order matters: a reset behaviour decides alone, and a dialog without a flag is specified
    // even when there is no step.
    if (mResetBehavior) return mResetBehavior->IsSpecified();
    if (mFlag == 0) return true;
    if (!mStep) return false;
    const bool printPDF = mStep->Id() == StepId::kPrintPDF;
    if (printPDF && mDialogType == DialogType::kTarget &&
        (mFlag == StepFlag::PDFFile::kSavePrintOptionsTo || mFlag == StepFlag::PDFFile::kUsePrintOptionsFrom)) {
        if (!mStep->Has(mFlag) || !mList) return false;
        // For these two dialogs the flag is not enough; the slot must also name a target. The
        // slots are the ones that kIndexedFields lists for Print PDF, and both places have to
        // agree.
        return HasTarget(*mStep, *mList, mFlag == StepFlag::PDFFile::kUsePrintOptionsFrom ? 2 : 3);
    }
    if (IsPrintPDFPassword() && mDialogType == DialogType::kCalculation) {
        if (!mStep->Has(mFlag) || !mList) return false;
        unistring formula;
        (void)mStep->GetCalculationString(*mList, formula, mSlot);
        // A set flag with an empty formula leaves the password unspecified.
        return !formula.empty();
    }
    return mStep->Has(mFlag);
}

// Having no list at all counts as being outside a script too.
bool DialogParameter::IsOutsideScript() const { return !mList || !dynamic_cast<const ScriptStepList*>(mList); }

void DialogParameter::NoteScriptProblem(const unistring& name, Error lookupError) {
    // The text for a missing item takes precedence over the result of the lookup, so such a script
    // is reported as missing whatever the lookup returned.
    SetProblem(name == Localized(StringId::kMissingItem) ? Error(Error::kScriptMissing) : lookupError);
}

unistring DialogParameter::GetDisplayValue() {
    // Without a step or list there is nothing to describe, and no problem is recorded.
    if (!mStep || !mList) return {};
    switch (mDialogType) {
        case DialogType::kField:
        case DialogType::kTarget: return DescribeField();
        case DialogType::kFile: return DescribeFile();
        case DialogType::kCalculation: return DescribeCalculation();
        case DialogType::kScript:
        case DialogType::kStoredScript: return DescribeScript();
        case DialogType::kStepSpecific: return DescribeStepOptions();
        case DialogType::kTable: return DescribeTable();
        case DialogType::kTables:
            return mStep->Id() == StepId::kLLMRequest ? Localized(StringId::kStepTables) : unistring();
        case DialogType::kScripts:
            return mStep->Id() == StepId::kValidateScript ? Localized(StringId::kStepScripts) : unistring();
    }
    // Every case above returns, so only a type without a case gets here.
    SetProblem(Error::kCommandInvalid);
    return {};
}

unistring DialogParameter::DescribeField() {
    unistring text;
    const StepId id = mStep->Id();
    if (const IndexedField* indexed = FindIndexedField(id, mDialogType, mFlag)) {
        const Error error = mStep->AppendIndexFieldName(*mList, text, indexed->slot, u';');
        // For the other rows the error is dropped and the parameter keeps the problem it had
        // before.
        if (indexed->recordsLookupError) SetProblem(error);
    } else {
        SetProblem(mStep->AppendFieldName(*mList, text, u';'));
    }
    // These two steps need a field, so an empty name replaces any earlier result with
    // kFieldMissing. Other steps return the empty text.
    if (text.empty() && (id == StepId::kApplySchemaXML || id == StepId::kFieldCommand)) {
        text = Localized(StringId::kMissingItem);
        SetProblem(Error::kFieldMissing);
    }
    return text;
}

unistring DialogParameter::DescribeFile() {
    unistring text;
    mStep->AppendFileNameOnly(*mList, text);
    const StepId id = mStep->Id();
    // Only steps that cannot run without a file treat an empty name as an error; for the rest it
    // stays empty.
    if (text.empty() && (id == StepId::kSaveAsXML || id == StepId::kApplySchemaXML || id == StepId::kGoToRecordList)) {
        text = Localized(StringId::kMissingItem);
        SetProblem(Error::kFileMissing);
        Debug::Print(Debug::kDiagnostics)
            << Debug::MessagePrefix()
            << "DialogParameter::GetDisplayValue - file path was empty and not able to execute stepID: "
            << static_cast<int>(id) << " - kFileMissing\n";
    }
    return text;
}

unistring DialogParameter::DescribeCalculation() const {
    unistring text;
    (void)mStep->GetCalculationString(*mList, text, mSlot);
    // Print PDF masks its password while the flag is set; elsewhere the placeholder setting
    // decides. The mask replaces even an empty formula, so the blank value appears only when
    // nothing is masked.
    const bool masked = IsPrintPDFPassword() ? mStep->Has(mFlag) : mPlaceholder;
    if (masked) text = Localized(StringId::kStepPasswordMask);
    if (text.empty()) text = kBlankValue;
    return text;
}

unistring DialogParameter::DescribeScript() {
    unistring text;
    const Error error = mStep->AppendScriptName(*mList, text, false, IsOutsideScript());
    NoteScriptProblem(text, error);
    return text;
}

unistring DialogParameter::DescribeStepOptions() {
    // A hidden dialog gets the same problem as a step that has no case below.
    if (IsHidden()) {
        SetProblem(Error::kCommandInvalid);
        return {};
    }
    switch (mStep->Id()) {
        case StepId::kExportRecords: {
            // Both flags are needed before the export options are read; otherwise the text is
            // empty and no problem is recorded.
            if (!mStep->Has(StepFlag::kSpecification) || !mStep->Has(StepFlag::kRestore)) return {};
            TFExportOptions options;
            mStep->GetExportSpec(*mList, options);
            return ExportCharacterSetName(options.options.characterSet);
        }
        case StepId::kInsertText: return mStep->GetTextData(*mList, StepSlot::kMain);
        case StepId::kPauseResumeScript: {
            // Any choice other than a duration is described as indefinite, without looking at the
            // stored calculation.
            if (mStep->GetExternalID() != StepChoice::Pause::kForDuration)
                return Localized(StringId::kStepIndefinitely);
            unistring text;
            mStep->AppendCalcString(*mList, text, StringId::kStepDuration, StepSlot::kMain, ScriptStep::kMaxCalcLength,
                                    false);
            return text;
        }
        case StepId::kTriggerConnection: {
            unistring text = mStep->GetTextData(*mList, StepSlot::kMain);
            return text.empty() ? Localized(StringId::kMissingItem) : text;
        }
        default: SetProblem(Error::kCommandInvalid); return {};
    }
}

unistring DialogParameter::DescribeTable() {
    unistring text;
    mStep->AppendTableName(*mList, text);
    const StepId id = mStep->Id();
    if (id == StepId::kFineTuneLLM || id == StepId::kSaveRecordsAsJSONL) {
        const HBAbstractKey table = mStep->GetTableAliasKey(*mList, StepSlot::kMain);
        // Only these two steps check that the table still exists. The name is returned either way,
        // so the text and the problem can appear together.
        if (!mList->GetFileUser().GetTableAliasCatalog().MemberExists(table)) SetProblem(Error::kTableMissing);
    }
    return text;
}

void ScriptPickerDialogParameter::SetStorePositions(StorePosition script, StorePosition parameter, StorePosition file) {
    // The script's position goes into the flag and slot of the dialog itself, which
    // GetDisplayValue reads back; the parameter and the file have members of their own.
    SetFlag(script.flag);
    SetSlot(script.slot);
    mParameter = parameter;
    mFile = file;
}

unistring ScriptPickerDialogParameter::GetDisplayValue() {
    if (!mStep || !mList) return {};
    unistring text;
    // Unlike DescribeScript, this passes the positions of script and file explicitly, so one step
    // can hold several scripts.
    const Error error =
        mStep->AppendScriptName(*mList, text, GetFlag(), GetSlot(), mFile.flag, mFile.slot, false, IsOutsideScript());
    NoteScriptProblem(text, error);
    return text;
}

}  // namespace Zelto
