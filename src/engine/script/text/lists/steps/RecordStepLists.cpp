// The steps that change records and the values of fields, and those that find, sort and omit records.

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

// Used for deleting one or all records and for reverting a record. Deleting a portal row takes
// ConfirmOnRequest, and TruncateTable passes false as well.
void ConfirmByDefault(Factory& f) { f.AppendConfirmationSwitch(true); }

void ConfirmOnRequest(Factory& f) { f.AppendConfirmationSwitch(false); }

// Differs from PasteIntoTarget in the picker: this one accepts a field, the other a target, which
// may also be a variable.
void PasteIntoField(Factory& f) {
    f.AppendSelectAllSwitch();
    OfferToChoose(f.AppendFieldPickerDialog_GotoFieldCheckbox());
}

void PasteIntoTarget(Factory& f) {
    f.AppendSelectAllSwitch();
    OfferToChoose(f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget}));
}

// The same entries as PasteIntoTarget, but the popover is not given the text that offers to
// choose.
void InsertIntoTarget(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget});
}

void InsertText(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget, .argument = 2});
    // The text is only displayed here and is edited in the step's own dialog. That dialog
    // describes itself with the text in StepSlot::kMain, as DialogParameter::DescribeStepOptions
    // shows.
    f.AppendStandardTextAsLabel({});
    f.AppendStepSpecificDialog();
}

// Cut, Copy and Clear share this list. Paste has its own because it puts the style option between
// the switch and the field.
void EditField(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendFieldPickerDialog_GotoFieldCheckbox();
}

void UndoRedo(Factory& f) { f.AppendUndoRedoList(); }

void Paste(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendBoolean({.label = StringId::kStepNoStyle,
                     .flag = StepFlag::Paste::kNoStyle,
                     .popover = StringId::kStepPasteWithoutStyle});
    f.AppendFieldPickerDialog_GotoFieldCheckbox();
}

void EnterFindMode(Factory& f) {
    f.AppendRestoreLabel();
    // A brief list leaves the pause out, so there the dialog follows the restore label directly.
    AppendPauseSwitch(f);
    f.AppendStepSpecificDialog();
}

// The count is a calculation in StepSlot::kMain, shown as a label; the step's dialog is where it
// is changed.
void OmitMultipleRecords(Factory& f) {
    f.AppendWithDialogSwitch();
    f.AppendStandardCalcAsLabel({}, StepSlot::kMain, true);
    f.AppendStepSpecificDialog();
}

// Also the whole list for extending the found set and the first part of the one for constraining
// it, so an entry added here appears in three steps.
void PerformFind(Factory& f) {
    f.AppendRestoreLabel();
    f.AppendStepSpecificDialog();
}

// The index option comes after the entries shared with PerformFind, so their positions are the
// same in both steps.
void ConstrainFoundSet(Factory& f) {
    PerformFind(f);
    f.AppendBoolean({.label = StringId::kStepFindWithoutIndexes, .flag = StepFlag::ConstrainFoundSet::kWithoutIndexes});
}

void SortRecords(Factory& f) {
    f.AppendRestoreLabel();
    f.AppendWithDialogSwitch();
    f.AppendStepSpecificDialog();
}

// The only list here that combines the dialog switch with a field picker that offers to choose.
void RelookupFieldContents(Factory& f) {
    f.AppendWithDialogSwitch();
    OfferToChoose(f.AppendFieldPickerDialog_GotoFieldCheckbox());
}

// Three independent choices: the two options each have a flag under StepFlag::Commit, and the
// dialog switch stands between them.
void CommitRecord(Factory& f) {
    f.AppendBoolean({.label = StringId::kStepSkipValidation, .flag = StepFlag::Commit::kSkipValidation});
    f.AppendWithDialogSwitch();
    f.AppendBoolean({.label = StringId::kStepForceCommit,
                     .flag = StepFlag::Commit::kESSForceCommit,
                     .popover = StringId::kStepOverrideLockConflicts});
}

// The calculation carries argument 2 and the field picker none. InsertCalculatedResult has it the
// other way round, so the argument cannot be inferred from the order of the entries.
void SetField(Factory& f) {
    AppendTargetFieldPicker(f);
    f.AppendCalcDialog({.argument = 2, .popover = StringId::kStepCalculatedResult});
}

void InsertCalculatedResult(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget, .argument = 2});
    f.AppendCalcDialog({.popover = StringId::kStepCalculatedResult});
}

// The labels only describe how the contents are replaced; the dialog after them changes it. The
// target field has a picker of its own and does not depend on that dialog.
void ReplaceFieldContents(Factory& f) {
    f.AppendWithDialogSwitch();
    AppendTargetFieldPicker(f);
    f.AppendReplaceFieldContentsLabels();
    f.AppendStepSpecificDialog();
}

void SetNextSerialValue(Factory& f) {
    AppendTargetFieldPicker(f);
    f.AppendStandardCalcAsLabel({}, StepSlot::kMain, true);
    // The row already shows the calculation through the label above, so the dialog is appended but
    // hidden. It must not be given kAlways, since DialogParameter::IsVisible tests that importance
    // before it looks at the hidden state.
    f.AppendCalcDialog({.label = StringId::kStepCalculatedResult, .argument = 2})->Hide();
}

void PerformFindReplace(Factory& f) {
    f.AppendWithDialogSwitch(false);
    f.AppendPerformFindReplaceLabels();
    f.AppendStepSpecificDialog();
}

// Start and end are two calculations in slots of their own, both shown as labels and both changed
// in the one dialog at the end.
void SetSelection(Factory& f) {
    f.AppendFieldPickerDialog_GotoFieldCheckbox();
    f.AppendStandardCalcAsLabel(StringId::kStepStartPosition, StepSlot::SetSelection::kStart);
    f.AppendStandardCalcAsLabel(StringId::kStepEndPosition, StepSlot::SetSelection::kEnd);
    f.AppendStepSpecificDialog();
}

// The target is a calculated name, not a field reference, so no field picker is used. Name and
// value have separate slots, and only the name has a check box and a flag.
void SetFieldByName(Factory& f) {
    f.AppendCalcDialog_withCheckbox({.flag = StepFlag::SetFieldByName::kTargetName,
                                     .slot = StepSlot::SetFieldByName::kTargetName,
                                     .popover = StringId::kStepSpecifyTargetField});
    f.AppendCalcDialog(
        {.slot = StepSlot::SetFieldByName::kValue, .argument = 2, .popover = StringId::kStepCalculatedResult});
}

// An empty declaration takes the default slot, argument and importance, and gives the entry no
// label.
void PerformQuickFind(Factory& f) { f.AppendCalcDialog({}); }

void SortRecordsByField(Factory& f) {
    f.AppendSortDirectionList();
    AppendTargetFieldPicker(f);
}

// Built like SortRecordsByField: the choice of what to do comes first and the field that it
// applies to second.
void FindMatchingRecords(Factory& f) {
    f.AppendFindConstrainExtendList();
    AppendTargetFieldPicker(f);
}

void TruncateTable(Factory& f) {
    f.AppendConfirmationSwitch(false);
    f.AppendBaseTableSelectList();
}

// The same order and arguments as InsertCalculatedResult; only the popover of the calculation
// differs.
void ExecuteDataAPI(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget, .argument = 2});
    f.AppendCalcDialog({.popover = StringId::kStepDataAPIRequest});
}

// Several ids share a builder, so look for all uses in this table before changing one. For
// example, PasteIntoField serves two insert steps and the spelling check of a selection.
constexpr Entry kSteps[] = {
    {StepId::kDeleteRecord, ConfirmByDefault},
    {StepId::kDeleteAllRecords, ConfirmByDefault},
    {StepId::kInsertFromIndex, PasteIntoField},
    {StepId::kInsertFromLastVisited, PasteIntoField},
    {StepId::kInsertCurrentDate, PasteIntoTarget},
    {StepId::kInsertCurrentTime, PasteIntoTarget},
    {StepId::kCheckSelection, PasteIntoField},
    {StepId::kEnterFindMode, EnterFindMode},
    {StepId::kOmitMultipleRecords, OmitMultipleRecords},
    {StepId::kPerformFind, PerformFind},
    {StepId::kSortRecords, SortRecords},
    {StepId::kRelookupFieldContents, RelookupFieldContents},
    {StepId::kUndoRedo, UndoRedo},
    {StepId::kCut, EditField},
    {StepId::kCopy, EditField},
    {StepId::kPaste, Paste},
    {StepId::kClear, EditField},
    {StepId::kRevertRecord, ConfirmByDefault},
    {StepId::kInsertCurrentUserName, InsertIntoTarget},
    {StepId::kInsertText, InsertText},
    {StepId::kCommitRecord, CommitRecord},
    {StepId::kSetField, SetField},
    {StepId::kInsertCalculatedResult, InsertCalculatedResult},
    {StepId::kReplaceFieldContents, ReplaceFieldContents},
    {StepId::kDeletePortalRow, ConfirmOnRequest},
    {StepId::kSetNextSerialValue, SetNextSerialValue},
    {StepId::kConstrainFoundSet, ConstrainFoundSet},
    {StepId::kExtendFoundSet, PerformFind},
    {StepId::kPerformFindReplace, PerformFindReplace},
    {StepId::kSetSelection, SetSelection},
    {StepId::kSetFieldByName, SetFieldByName},
    {StepId::kPerformQuickFind, PerformQuickFind},
    {StepId::kSortRecordsByField, SortRecordsByField},
    {StepId::kFindMatchingRecords, FindMatchingRecords},
    {StepId::kTruncateTable, TruncateTable},
    {StepId::kExecuteDataAPI, ExecuteDataAPI},
};

}  // namespace

// Points into the constant table above, so nothing is copied and the result stays valid.
std::span<const Entry> RecordSteps() { return kSteps; }

}  // namespace Zelto::StepLists
