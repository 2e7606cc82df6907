/*
 * Builds the single switches, labels, lists and dialogs from which the steps' lists are put
 * together. A builder makes a parameter from its declaration and passes it to AppendParameter,
 * which numbers it and binds it to the step. Most switches go through AppendBoolean, labels
 * through the first AppendLabel, and lists and most dialogs through the two Add overloads. The
 * order around the binding matters, since lists are bound before their choices are added and a
 * dialog's slot must be set before its summary is read. The check box variants then attach a reset
 * that clears a step flag.
 */
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = ScriptStepParameter::ParameterImportance;
using DialogType = ScriptStepParameter::ParameterDialogType;

// Id 0 stands for no string, which is what a declaration holds when it leaves out its popover or
// label id.
bool IsSet(ResourceId id) { return id.id != 0; }

unistring Cleaned(unistring text) {
    text.CleanupString(unistring::Cleanup::kLabel);
    return text;
}

// An unset id gives an empty text without a look into the string table, and AppendLabel then makes
// no label.
unistring Cleaned(ResourceId id) { return IsSet(id) ? Cleaned(Localized(id)) : unistring(); }

/// The steps that save a file.
bool IsExemptFromDialogCheck(StepId id) {
    // Consulted for the create-folders switch alone. The with-dialog part of the check treats
    // these steps like the others.
    switch (id) {
        case StepId::kExportRecords:
        case StepId::kSaveACopyAs:
        case StepId::kExportFieldContents:
        case StepId::kSaveRecordsAsExcel:
        case StepId::kSaveRecordsAsPDF:
        case StepId::kSaveAsReferenceFile:
        case StepId::kCreateDataFile: return true;
        default: return false;
    }
}

/// The steps that the browser client runs with their dialog.
bool ShowsDialogInBrowser(StepId id) {
    // Asked only after the step is known to show its dialog in a checked mode that includes the
    // browser. A step that is not listed is then marked incompatible, apart from Relogin, which
    // has its own test.
    switch (id) {
        case StepId::kDeleteRecord:
        case StepId::kDeleteAllRecords:
        case StepId::kGoToRecord:
        case StepId::kOmitMultipleRecords:
        case StepId::kImportRecords:
        case StepId::kExportRecords:
        case StepId::kSortRecords:
        case StepId::kRelookupFieldContents:
        case StepId::kPrint:
        case StepId::kRevertRecord:
        case StepId::kSendMail:
        case StepId::kCommitRecord:
        case StepId::kChangePassword:
        case StepId::kGoToPortalRow:
        case StepId::kDeletePortalRow:
        case StepId::kOpenURL:
        case StepId::kSaveRecordsAsPDF:
        case StepId::kInsertFromURL:
        case StepId::kTriggerConnection:
        case StepId::kPrintPDF: return true;
        default: return false;
    }
}

}  // namespace

// Switches

// Whether a switch of the with-dialog option names a dialog that the run mode cannot show.
bool ParameterListFactory::IsDialogOptionIncompatible(ResourceId label, ResourceId popover) const {
    // The answer depends on which strings the switch was declared with, since label and popover
    // are compared by id. A switch with other strings gives false, so changing the string of a
    // with-dialog or create-folders switch also turns off its check.
    const StepId id = Id();
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    const uint32_t flags = mStep->GetFlags();
    // Those steps that save files cannot create folders on a device or in a browser.
    if (IsExemptFromDialogCheck(id) && mode != RunMode::kAll &&
        (mode & (RunMode::kCustomWeb | RunMode::kWebCanvas | RunMode::kMobile)) != 0 &&
        label == StringId::kStepCreateFolders && (flags & StepFlag::kCreateDirectories) != 0) {
        return true;
    }
    // A create-folders switch that was not marked above ends here with false, as its label is not
    // one of the two dialog labels. Label and popover must both match, so a with-dialog label with
    // some other popover is not checked either.
    const bool dialogLabel = label == StringId::kStepWithoutDialog || label == StringId::kStepWithDialog;
    const bool dialogPopover = popover == StringId::kStepConfirmWithDialog || popover == StringId::kStepWithDialog;
    if (!dialogLabel || !dialogPopover) return false;

    const uint32_t options = ScriptStep::GetApplicableOptions(id, false);
    const uint32_t modes = ScriptStep::GetUnstoredStepOptions(id);
    // The flag says that there is no dialog, so a step with kNoInteract set has dialogOn false.
    const bool dialogOn = (flags & StepFlag::kNoInteract) == 0;
    const bool web = ScriptStep::IsWebCanvasCompatible();
    // Three things must hold together: the step has the no-dialog option at all, the current mode
    // is among those reported for the step, and the dialog is turned on.
    const bool runsHere = (options & StepFlag::kNoInteract) != 0 && (mode & modes) != 0 && dialogOn;
    if (runsHere) {
        // Server and custom web come before the browser's list of steps, so a step that
        // ShowsDialogInBrowser accepts is still marked when one of these two modes is included.
        if (ScriptStep::IsServerCompatible() || ScriptStep::IsCustomWebCompatible()) return true;
        if (web && (id == StepId::kReplaceFieldContents || id == StepId::kExecuteSQL)) return true;
    }
    // Import Records is the reverse case, marked in the browser when its dialog is turned off.
    // With the dialog on, ShowsDialogInBrowser accepts it.
    if (id == StepId::kImportRecords && !dialogOn && web) return true;
    if (web && runsHere) {
        if (ShowsDialogInBrowser(id)) return false;
        // Relogin is marked only when a formula for the account name or the password is present.
        // With both empty it passes.
        if (id == StepId::kRelogin) {
            return !mStep->GetCalcString(*mList, StepSlot::Account::kName).empty() ||
                   !mStep->GetCalcString(*mList, StepSlot::Account::kPassword).empty();
        }
        return true;
    }
    // Reached when the tests above left the question open. On mobile the two steps go opposite
    // ways: Replace Field Contents is marked with the dialog on, Send Mail with it off. For
    // example, Send Mail with kNoInteract set has dialogOn false and is marked. The mode kAll is
    // left out because it stands for no check.
    if (label == StringId::kStepWithDialog && mode != RunMode::kAll && (mode & RunMode::kMobile) != 0) {
        if (id == StepId::kReplaceFieldContents) return dialogOn;
        if (id == StepId::kSendMail) return !dialogOn;
    }
    return false;
}

// For a label from the table the string is loaded anew by its id and cleaned, so the text that
// Declare::Label trimmed of its colon is not the one shown.
ParameterListFactory::BoolPtr ParameterListFactory::AppendBoolean(const Declare::Switch& declared) {
    // A label given as text is taken as it is; one from the table is cleaned.
    unistring label = IsSet(declared.label.id) ? Cleaned(Localized(declared.label.id)) : declared.label.text;
    auto parameter = std::make_shared<BoolParameter>(std::move(label), declared.byDefault, declared.flag,
                                                     declared.importance, declared.style);
    if (IsSet(declared.popover)) parameter->SetPopoverLabel(declared.popover);
    parameter->SetInverted(declared.inverted);
    AppendParameter(parameter);
    // A label given as text has no id to compare, so such a switch skips the dialog check, and its
    // caller has to mark it where needed.
    if (IsSet(declared.label.id))
        parameter->MarkIncompatibleIf(IsDialogOptionIncompatible(declared.label.id, declared.popover));
    return parameter;
}

ParameterListFactory::BoolPtr ParameterListFactory::AppendBoolean_StoreRefNOTCOMPATIBLE() {
    // The label is passed as text, not as an id, so AppendBoolean neither cleans it nor runs the
    // dialog check. The browser test below takes that place.
    auto parameter = AppendBoolean({.label = Localized(StringId::kStepReference),
                                    .flag = StepFlag::kStoreReference,
                                    .popover = StringId::kStepStoreOnlyReference});
    parameter->MarkIncompatibleIf(ScriptStep::IsWebCanvasCompatible());
    return parameter;
}

// Reads the label through its string id alone, so the declaration must name one from the table, as
// a label given as text would show up empty. Unlike AppendBoolean it makes no dialog check.
ParameterListFactory::BoolPtr ParameterListFactory::AppendBoolean_SetStepValueVariant(const Declare::Switch& declared,
                                                                                      uint32_t selectionMask) {
    auto parameter = std::make_shared<BoolParameter>(Cleaned(declared.label.id), declared.byDefault, declared.flag,
                                                     selectionMask, declared.importance, declared.style);
    if (IsSet(declared.popover)) parameter->SetPopoverLabel(declared.popover);
    parameter->SetInverted(declared.inverted);
    if (Id() == StepId::kSetAllowedOrientations) parameter->SetUsesStepValue();
    AppendParameter(parameter);
    return parameter;
}

// The switch is inverted because its flag means the opposite of its label: kNoInteract set is
// "with dialog" turned off. Label and popover are a pair that IsDialogOptionIncompatible
// recognizes, so the switch is checked against the run mode.
ParameterListFactory::BoolPtr ParameterListFactory::AppendWithDialogSwitch(bool byDefault) {
    return AppendBoolean({.label = StringId::kStepWithDialog,
                          .flag = StepFlag::kNoInteract,
                          .importance = Declare::Importance::kAlways,
                          .byDefault = byDefault,
                          .popover = StringId::kStepWithDialog,
                          .inverted = true});
}

// Differs from AppendWithDialogSwitch only in its popover, which the dialog check accepts as well.
// A change to the flag or to the inversion belongs in both.
ParameterListFactory::BoolPtr ParameterListFactory::AppendConfirmationSwitch(bool byDefault) {
    return AppendBoolean({.label = StringId::kStepWithDialog,
                          .flag = StepFlag::kNoInteract,
                          .importance = Declare::Importance::kAlways,
                          .byDefault = byDefault,
                          .popover = StringId::kStepConfirmWithDialog,
                          .inverted = true});
}

ParameterListFactory::BoolPtr ParameterListFactory::AppendSelectAllSwitch(Declare::Importance importance) {
    return AppendBoolean({.label = StringId::kStepSelect,
                          .flag = StepFlag::kSelectAll,
                          .importance = importance,
                          .popover = StringId::kStepSelectEntireContents});
}

// The label id is what leads IsDialogOptionIncompatible to its create-folders test. The switch is
// marked only while kCreateDirectories is set on one of the steps that save files.
ParameterListFactory::BoolPtr ParameterListFactory::AppendCreateFoldersSwitch(bool byDefault) {
    return AppendBoolean({.label = StringId::kStepCreateFolders,
                          .flag = StepFlag::kCreateDirectories,
                          .importance = Declare::Importance::kAlways,
                          .byDefault = byDefault,
                          .popover = StringId::kStepCreateFolders});
}

ParameterListFactory::BoolPtr ParameterListFactory::AppendVerifyCertificatesSwitch() {
    return AppendBoolean({.label = StringId::kStepVerifyCertificates,
                          .flag = StepFlag::kVerifySSLCertificates,
                          .popover = StringId::kStepVerifyCertificates});
}

// Has neither label nor popover, so the switch shows its value alone and no dialog check is made.
void ParameterListFactory::AppendOnOffSwitch() {
    AppendBoolean({.flag = StepFlag::kSwitchOn, .importance = Declare::Importance::kAlways});
}

// Labels

ParameterListFactory::LabelPtr ParameterListFactory::AppendLabel(const unistring& text, bool incompatible,
                                                                 bool marked) {
    // Callers that go on to change the label have to test for this null, as
    // AppendLabelAndCheckCalc does.
    if (text.empty()) return nullptr;
    auto label = std::make_shared<LabelParameter>(text);
    // An incompatible label is not marked as well: with both arguments true, only the
    // incompatibility is set.
    if (incompatible) {
        label->MarkIncompatibleIf(true);
    } else if (marked) {
        label->SetMarked();
    }
    AppendParameter(label);
    return label;
}

ParameterListFactory::LabelPtr ParameterListFactory::AppendLabel(ResourceId text, bool incompatible) {
    return AppendLabel(Cleaned(text), incompatible, false);
}

namespace {

// The colon is added here, which is why Declare::Label drops the one from the string table. "Size"
// and "12" give "Size: 12", an empty label gives just "12", and an empty value leaves "Size: ".
unistring Labelled(const unistring& label, const unistring& value) {
    if (label.empty()) return value;
    unistring text = label;
    text += u": ";
    text += value;
    return text;
}

}  // namespace

ParameterListFactory::LabelPtr ParameterListFactory::AppendLabel(const Declare::Label& label, const unistring& value,
                                                                 bool evenWhenEmpty) {
    // With evenWhenEmpty a line such as "Size: " still appears. If the label is empty too, the
    // joined text is empty and AppendLabel makes nothing after all.
    if (value.empty() && !evenWhenEmpty) return nullptr;
    return AppendLabel(Labelled(label.text, value), false, false);
}

ParameterListFactory::LabelPtr ParameterListFactory::AppendStandardCalcAsLabel(const Declare::Label& label,
                                                                               int16_t slot, bool evenWhenEmpty) {
    return AppendLabel(label, CalcText(slot), evenWhenEmpty);
}

ParameterListFactory::LabelPtr ParameterListFactory::AppendStandardTextAsLabel(const Declare::Label& label,
                                                                               bool evenWhenEmpty) {
    const unistring value = mStep->GetTextData(*mList, StepSlot::kMain);
    // The test has to come before the quoting, because an empty text in quotes is no longer empty
    // and would show as a bare pair of quotes.
    if (value.empty() && !evenWhenEmpty) return nullptr;
    return AppendLabel(Labelled(label.text, WrapInLocalizedSmartQuotes(value)), false, false);
}

ParameterListFactory::LabelPtr ParameterListFactory::AppendLabelAndCheckCalc(const unistring& text, int16_t slot,
                                                                             bool incompatible, bool marked) {
    auto label = AppendLabel(text, incompatible, marked);
    // The slot must be the one that the text was taken from, so that the problem shown on the
    // label belongs to the formula it displays. Without a label there is nothing to hold the
    // problem, and the check is not made.
    if (label) label->SetProblem(mStep->CheckStandardCalculationsWithStorePosition(*mList, slot));
    return label;
}

ParameterListFactory::LabelPtr ParameterListFactory::AppendScriptParamAsLabel(const Declare::Label& label, int16_t slot,
                                                                              bool evenWhenEmpty) {
    unistring value;
    mStep->AppendScriptParameterString(*mList, value, {}, slot, ScriptStep::kMaxCalcLength, false);
    // An empty parameter returns before the calculation check, so it gets a problem only when
    // evenWhenEmpty is set.
    if (value.empty() && !evenWhenEmpty) return nullptr;
    return AppendLabelAndCheckCalc(Labelled(label.text, value), slot, false, false);
}

// Gives null for a step that has no data key unless the caller asks for the calculation, and for
// two steps whatever the arguments are. The slot follows the step, since AVPlayer Play keeps its
// repetition in a slot of its own and the others use that of the named object.
ParameterListFactory::LabelPtr ParameterListFactory::AppendRepetitionLabel(bool asCalculation) {
    if (!mStep->HasDataKey() && !asCalculation) return nullptr;
    const StepId id = Id();
    if (id == StepId::kInstallMenuSet || id == StepId::kSetWebViewer) return nullptr;
    const int16_t slot =
        id == StepId::kAVPlayerPlay ? int16_t{StepSlot::AVPlayer::kRepetition} : int16_t{StepSlot::Object::kRepetition};
    unistring text;
    // The label's words come first here, so the line appears even when the formula is empty. In
    // the other branch an empty repetition text gives no label.
    if (asCalculation) {
        text = Localized(StringId::kStepRepetition);
        text += mStep->GetCalcString(*mList, slot);
    } else {
        mStep->GetRepetitionString(*mList, text, slot);
    }
    return AppendLabel(text, false, false);
}

void ParameterListFactory::AppendRestoreLabel() {
    if (Has(StepFlag::kRestore)) AppendLabel(StringId::kStepRestore);
}

// Lists

void ParameterListFactory::AddChoice(ListParameter& list, int32_t value, const unistring& text) {
    // The value is narrowed to 16 bits, so 0 to 65535 arrive unchanged and -1 arrives as 65535.
    // Code that compares a choice with a stored value has to allow for this.
    list.AddParameter(std::make_shared<LabelParameter>(text, static_cast<uint16_t>(value)));
}

ParameterListFactory::ListPtr ParameterListFactory::Add(ListPtr list, Choices choices, ResourceId popover) {
    // The list is bound here, before its choices are added, and AppendParameter leaves out Init
    // for lists. Without this line the list would never be bound to the step.
    list->Init(mList, mStep);
    for (const auto& choice : choices) AddChoice(*list, choice.value, Cleaned(choice.text));
    if (IsSet(popover)) list->SetPopoverLabel(popover);
    AppendParameter(list);
    return list;
}

ParameterListFactory::ListPtr ParameterListFactory::AppendChoiceList(const Declare::Label& label, int32_t byDefault,
                                                                     Choices choices, ResourceId popover) {
    // No slot is passed, and this sets the list apart from AppendValueList, whose selection is a
    // list value in the declared slot.
    return Add(std::make_shared<ListParameter>(label.text, byDefault, Declare::Importance::kAlways), choices, popover);
}

ParameterListFactory::ListPtr ParameterListFactory::AppendValueList(const Declare::ValueList& declared,
                                                                    Choices choices) {
    return Add(std::make_shared<ListParameter>(declared.label.text, declared.slot, declared.gateFlag,
                                               declared.byDefault, declared.importance, declared.readThrough),
               choices, declared.popover);
}

ParameterListFactory::ListPtr ParameterListFactory::AppendFixedTextList(const Declare::Label& label,
                                                                        const unistring& text, ResourceId popover,
                                                                        Declare::Importance importance) {
    // There are no choices to add, so the list shows the given text until the caller adds some
    // with AddChoice.
    return Add(std::make_shared<ListParameter>(label.text, text, importance), {}, popover);
}

// Dialogs

ParameterListFactory::DialogPtr ParameterListFactory::Add(DialogPtr dialog, const Declare::Dialog& declared) {
    // Slot, result type and argument are set before the dialog is appended, because the summary at
    // the end is made from the finished dialog. A setting moved below it would come too late for
    // the problem that the summary notes.
    dialog->SetSlot(declared.slot);
    dialog->SetResultType(declared.type);
    dialog->SetDialogArgument(declared.argument);
    if (IsSet(declared.popover)) dialog->SetPopoverLabel(declared.popover);
    AppendParameter(dialog);
    // The summary notes a missing reference as the parameter's problem, which the editor shows at once.
    (void)dialog->GetDisplayValue();
    return dialog;
}

// The dialog is already in the factory's list, which shares the pointer, so the reset attached
// here also reaches the parameter that the editor gets.
ParameterListFactory::DialogPtr ParameterListFactory::WithCheckbox(DialogPtr dialog, uint32_t flag) const {
    ResetByFlag(*dialog, flag);
    return dialog;
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendDialog(ScriptStepParameter::ParameterDialogType type,
                                                                   const Declare::Dialog& declared) {
    return Add(std::make_shared<DialogParameter>(declared.label.text, type, declared.flag, declared.importance),
               declared);
}

// Takes the declaration by value so that the missing flag can be filled in without touching the
// caller's.
ParameterListFactory::DialogPtr ParameterListFactory::AppendCalcDialog(Declare::Dialog declared) {
    if (declared.flag == 0) declared.flag = StepFlag::kCalculation;
    auto dialog = AppendDialog(DialogType::kCalculation, declared);
    dialog->SetProblem(mStep->CheckStandardCalculationsWithStorePosition(*mList, declared.slot));
    return dialog;
}

// The declaration must name its flag. The default that AppendCalcDialog fills in stays in that
// function's own copy, so a flag of 0 would reach the reset as 0.
ParameterListFactory::DialogPtr ParameterListFactory::AppendCalcDialog_withCheckbox(const Declare::Dialog& declared) {
    return WithCheckbox(AppendCalcDialog(declared), declared.flag);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendFieldPickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kField, declared);
}

namespace {

/// What the check box of a step's field picker says.
ResourceId FieldCheckboxPopover(const ScriptStep& step, const DBCatalogItemList& list) {
    switch (step.Id()) {
        case StepId::kFineTuneLLM: return StringId::kStepTrainingField;
        case StepId::kLLMBulkEmbedding:
        case StepId::kInsertImageCaptionInFoundSet: return StringId::kStepTargetField;
        case StepId::kRAGSpace: return StringId::kStepContainerField;
        case StepId::kLLMTrain:
            // The text follows the stored action, with 0 taken when none is stored. It is chosen
            // once, while the dialog is built, so after a change of action the list has to be
            // built again to show the right one.
            switch (step.GetListValueOr(list, StepSlot::LLMTrain::kAction, 0)) {
                case StepChoice::TrainAction::kSave: return StringId::kStepSaveModelTo;
                case StepChoice::TrainAction::kLoad: return StringId::kStepLoadModelFrom;
                default: return StringId::kStepTrainingTargetField;
            }
        case StepId::kRelookupFieldContents: return StringId::kStepSpecifyTargetField;
        default: return StringId::kStepGoToTargetField;
    }
}

}  // namespace

ParameterListFactory::DialogPtr ParameterListFactory::AppendFieldPickerDialog_GotoFieldCheckbox(
    Declare::Dialog declared) {
    if (!IsSet(declared.popover)) declared.popover = FieldCheckboxPopover(*mStep, *mList);
    // The reset clears kField whatever flag the declaration carries. The target picker below
    // prefers the declared flag and falls back to kField.
    return WithCheckbox(AppendFieldPickerDialog(declared), StepFlag::kField);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTargetPickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kTarget, declared);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTargetPickerDialog_GotoTargetCheckbox(
    const Declare::Dialog& declared) {
    auto dialog = AppendTargetPickerDialog(declared);
    // Replaces a popover that the declaration may have set through Add, so here the label's text
    // is what the popover says.
    dialog->SetPopoverLabel(declared.label.text);
    return WithCheckbox(dialog, declared.flag != 0 ? declared.flag : StepFlag::kField);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTablePickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kTable, declared);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTablePickerDialog_withCheckbox(
    const Declare::Dialog& declared) {
    auto dialog = AppendTablePickerDialog(declared);
    // The popover is chosen by step and replaces the declared one in every case. For steps that
    // are not named here it becomes empty, so a new step that needs a popover must get its own
    // case.
    switch (Id()) {
        case StepId::kSaveRecordsAsJSONL: dialog->SetPopoverLabel(StringId::kStepJSONLTable); break;
        case StepId::kFineTuneLLM: dialog->SetPopoverLabel(StringId::kStepTrainingTable); break;
        default: dialog->SetPopoverLabel(unistring()); break;
    }
    return WithCheckbox(dialog, declared.flag);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTablesPickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kTables, declared);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendTablesPickerDialog_withCheckbox(
    const Declare::Dialog& declared) {
    auto dialog = AppendTablesPickerDialog(declared);
    // Here too the declared popover is replaced. Only the LLM request step gets a text, loaded by
    // the label's id, so its label must come from the string table.
    dialog->SetPopoverLabel(Id() == StepId::kLLMRequest ? Localized(declared.label.id) : unistring());
    return WithCheckbox(dialog, declared.flag);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendScriptPickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kScript, declared);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendScriptPickerDialog_SpecifyScriptCheckbox(
    Declare::Dialog declared) {
    // Overrides any popover of the caller. As with the field picker, the reset clears a fixed
    // flag, kScript, and not the declared one.
    declared.popover = StringId::kStepSpecifyScript;
    return WithCheckbox(AppendScriptPickerDialog(declared), StepFlag::kScript);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendScriptsPickerDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kScripts, declared);
}

// Does not use Add, whose summary would read the positions before they are set. The dialog is made
// with flag 0, as the declared flag travels with the slot in the script's store position. Since no
// summary is taken, a missing script is not noted as a problem at this point.
ParameterListFactory::DialogPtr ParameterListFactory::AppendScriptPickerDialogWithStorePosition(
    const Declare::Dialog& script, StorePosition parameter, StorePosition file) {
    auto dialog = std::make_shared<ScriptPickerDialogParameter>(script.label.text, DialogType::kStoredScript, 0,
                                                                script.importance);
    AppendParameter(dialog);
    // No summary yet: the positions that it reads are set only now.
    dialog->SetStorePositions({script.flag, script.slot}, parameter, file);
    dialog->SetDialogArgument(script.argument);
    dialog->SetResultType(script.type);
    if (IsSet(script.popover)) dialog->SetPopoverLabel(script.popover);
    return dialog;
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendScriptPickerDialog_SpecifyScriptCheckboxWithStorePosition(
    const Declare::Dialog& script, StorePosition parameter, StorePosition file) {
    // The reset clears the same flag that marks the script's store position, so the two have to
    // stay in step.
    return WithCheckbox(AppendScriptPickerDialogWithStorePosition(script, parameter, file), script.flag);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendFileReferenceDialog(const Declare::Dialog& declared) {
    return AppendDialog(DialogType::kFile, declared);
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendFileReferenceDialog_GenericCheckbox(ResourceId popover,
                                                                                                uint32_t argument) {
    auto dialog = AppendFileReferenceDialog({.argument = argument, .popover = popover});
    ResetByFlag(*dialog, StepFlag::kPath);
    // The declaration carries no flag, so the dialog is built and summarized with flag 0 and is
    // tied to kPath only here. The reset above clears that same flag.
    dialog->SetFlag(StepFlag::kPath);
    return dialog;
}

// Uses just the flag, argument and popover of the declaration. Its label, slot, type and
// importance are ignored, and the importance is fixed as optional. It does not go through Add
// either, so no summary is taken and no problem noted.
ParameterListFactory::DialogPtr ParameterListFactory::AppendStepSpecificDialog(const Declare::Dialog& declared) {
    auto dialog =
        std::make_shared<DialogParameter>(unistring(), DialogType::kStepSpecific, declared.flag, Importance::kOptional);
    dialog->SetDialogArgument(declared.argument);
    if (IsSet(declared.popover)) dialog->SetPopoverLabel(declared.popover);
    AppendParameter(dialog);
    return dialog;
}

ParameterListFactory::DialogPtr ParameterListFactory::AppendStepSpecificDialog_GenericCheckbox(
    const Declare::Dialog& declared, uint32_t resetFlag) {
    auto dialog = AppendStepSpecificDialog(declared);
    ResetByFlag(*dialog, resetFlag);
    // A hidden dialog stays in the list and has taken its number, so the parameters after it are
    // counted as if it were shown.
    dialog->Hide();
    return dialog;
}

std::shared_ptr<CalcParameter> ParameterListFactory::AppendCalcWidget(DBDataType resultType,
                                                                      const Declare::Label& label) {
    // Bound to the main slot, so a step can show one formula this way and needs AppendCalcDialog
    // for those in other slots. Unlike that builder, it does not check the calculation for
    // problems.
    auto parameter = std::make_shared<CalcParameter>(resultType, label.text, StepSlot::kMain, Importance::kAlways);
    AppendParameter(parameter);
    return parameter;
}

}  // namespace Zelto
