// The steps that steer a script: calling scripts, conditions and loops, variables, switches of the session and
// transactions.

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Slot = StepSlot;

void PerformScript(Factory& f) { f.AppendPerformScriptParameters(); }

void PerformScriptOnServer(Factory& f) { f.AppendPerformScriptOnServerParameters(); }

void PerformScriptOnServerWithCallback(Factory& f) { f.AppendPerformScriptOnServerCallBackParameters(); }

// In a brief list this step appends nothing, because the dialog is its sole entry.
void PauseResumeScript(Factory& f) {
    if (!f.IsBrief()) f.AppendStepSpecificDialog();
}

// Serves If, Else If and Exit Loop If, so a change here reaches those three steps.
void Condition(Factory& f) { f.AppendCalcWidget(DBDataType::kBoolean); }

void Loop(Factory& f) { f.AppendLoopList(); }

void ExitScript(Factory& f) { f.AppendCalcWidget(DBDataType::kText, StringId::kStepTextResult); }

// Shared by six steps that have a single on/off state and no other options.
void OnOff(Factory& f) { f.AppendOnOffSwitch(); }

void Comment(Factory& f) { f.AppendComment(); }

void SetVariable(Factory& f) {
    f.AppendCommonVariableStepLabels();
    f.AppendStepSpecificDialog();
}

void InstallTimerScript(Factory& f) {
    f.AppendScriptPickerDialog_SpecifyScriptCheckbox();
    f.AppendStandardCalcAsLabel(StringId::kStepScriptParameter, Slot::InstallTimerScript::kParameter);
    f.AppendStandardCalcAsLabel(StringId::kStepInterval, Slot::InstallTimerScript::kInterval);
    // The interval already shows through the label above, which reads the same slot. This dialog
    // is therefore appended hidden, so that the value can be edited without standing in the list
    // twice.
    f.AppendCalcDialog({.label = StringId::kStepIntervalSeconds,
                        .slot = Slot::InstallTimerScript::kInterval,
                        .type = DBDataType::kNumber,
                        .argument = 2})
        ->Hide();
}

void SetErrorLogging(Factory& f) {
    f.AppendBoolean({.flag = StepFlag::SetErrorLogging::kOn, .importance = kAlways});
    // No slot is named, so the dialog works on the default slot of the parameter struct.
    f.AppendCalcDialog({.label = StringId::kStepCustomDebugInfo, .popover = StringId::kStepCustomDebugInfo});
}

void SetSessionIdentifier(Factory& f) { f.AppendCalcWidget(DBDataType::kText); }

// The flags come from StepFlag::Commit, not from a set of this step's own. Renumbering a flag
// there also changes what a stored Open Transaction step means.
void OpenTransaction(Factory& f) {
    namespace Flag = StepFlag::Commit;
    f.AppendBoolean({.label = StringId::kStepSkipAutoEnter, .flag = Flag::kSkipAutoEntry});
    f.AppendBoolean({.label = StringId::kStepSkipValidation, .flag = Flag::kSkipValidation});
    f.AppendBoolean({.label = StringId::kStepOverrideLockConflicts, .flag = Flag::kESSForceCommit});
}

void AbortTransaction(Factory& f) {
    namespace Flag = StepFlag::AbortTransaction;
    namespace At = Slot::AbortTransaction;
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepCondition,
                                     .flag = Flag::kCondition,
                                     .slot = At::kCondition,
                                     .type = DBDataType::kBoolean});
    // The dialog is kept in a variable because the message below depends on whether a code is
    // specified.
    const auto code = f.AppendCalcDialog_withCheckbox({.label = StringId::kStepErrorCode,
                                                       .flag = Flag::kErrorCode,
                                                       .slot = At::kErrorCode,
                                                       .type = DBDataType::kNumber,
                                                       .argument = 2});
    // The message goes with a code.
    const auto message =
        f.AppendCalcDialog({.label = StringId::kStepErrorMessage, .slot = At::kErrorMessage, .argument = 3});
    // The message is hidden, not left out. With a code, IsSpecified() is true, Hide gets false and
    // the message shows; without one, Hide gets true.
    message->Hide(!code->IsSpecified());
}

void SetPersistentData(Factory& f) {
    f.AppendPersistentDataStepLabels();
    f.AppendStepSpecificDialog();
}

// The functions above are local to this file, so a step reaches its function through its row here.
// A new step needs both a function and a row; steps with the same options can name the same
// function.
constexpr Entry kSteps[] = {
    {StepId::kPerformScript, PerformScript},
    {StepId::kPauseResumeScript, PauseResumeScript},
    {StepId::kIf, Condition},
    {StepId::kLoop, Loop},
    {StepId::kExitLoopIf, Condition},
    {StepId::kAllowUserAbort, OnOff},
    {StepId::kSetErrorCapture, OnOff},
    {StepId::kComment, Comment},
    {StepId::kSetUseSystemFormats, OnOff},
    {StepId::kExitScript, ExitScript},
    {StepId::kSetHostSwitch, OnOff},
    {StepId::kElseIf, Condition},
    {StepId::kSetVariable, SetVariable},
    {StepId::kInstallTimerScript, InstallTimerScript},
    {StepId::kPerformScriptOnServer, PerformScriptOnServer},
    {StepId::kSetScriptAnimation, OnOff},
    {StepId::kSetErrorLogging, SetErrorLogging},
    {StepId::kOpenTransaction, OpenTransaction},
    {StepId::kAbortTransaction, AbortTransaction},
    {StepId::kSetSessionIdentifier, SetSessionIdentifier},
    {StepId::kPerformScriptOnServerWithCallback, PerformScriptOnServerWithCallback},
    {StepId::kSetTransactionAbort, OnOff},
    {StepId::kSetPersistentData, SetPersistentData},
};

}  // namespace

// The span refers to the static table, so nothing is copied and the caller owns nothing.
std::span<const Entry> ControlSteps() { return kSteps; }

}  // namespace Zelto::StepLists
