// The steps that steer a script: performing scripts, pausing, loops, variables and transactions.

#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

void PerformScript(P& p) { PerformedScript(p); }

// The flags are handed over before the script here, while the callback variant below starts with
// the script and leaves the flags out.
void PerformScriptOnServer(P& p) {
    FlagsBelow(p);
    PerformedScript(p);
}

void PerformScriptOnServerWithCallback(P& p) {
    namespace Flag = StepFlag::PerformScript;
    namespace Perform = Slot::PerformScript;
    PerformedScript(p);
    // The callback is stored in one of two forms. By name, it has a calculated name, a parameter
    // and a state; otherwise it is a script reference, handled after the early return. The two
    // never print together.
    if (p.step.Has(Flag::kCallbackByName)) {
        Calc(p, Perform::kCallbackName, StringId::kStepCallbackScriptName);
        Calc(p, Perform::kCallbackParameter, StringId::kFrameParameter);
        Add(p, StringId::kStepCallbackStateLabel);
        const auto state = static_cast<uint16_t>(p.step.GetExternalID());
        // The state is an offset from kStepCallbackContinue: state 0 gives that text, state 2 the
        // one two identifiers later. The state texts must therefore stay consecutive and in the
        // order of the stored values.
        Add(p, Localized(StringId::kStepCallbackContinue + state), {}, true, 0);
        return;
    }
    unistring callback;
    (void)p.step.AppendScriptName(p.list, callback, Flag::kCallbackScript, Perform::kCallbackScript,
                                  Flag::kCallbackFile, Perform::kCallbackFile, false, true);
    unistring piece;
    Labelled(piece, callback, StringId::kStepCallbackScript);
    Add(p, piece);
}

void PauseOrResume(P& p) {
    // Only kForDuration reads the calculation; any other stored choice prints as an indefinite
    // pause.
    if (p.step.GetExternalID() == StepChoice::Pause::kForDuration) {
        Calc(p, Slot::kMain, StringId::kStepDuration);
    } else {
        Add(p, StringId::kStepIndefinitely);
    }
}

void Loop(P& p) {
    // A step without the flag prints as kAlways, so the flush choice appears for every loop. The
    // value is then added to kStepFlush, which is also the label, so the texts of the choices have
    // to keep their distance from it.
    const int32_t flush = p.step.Has(StepFlag::Loop::kFlushType)
                              ? ListValue(p, Slot::Loop::kFlushType, StepChoice::LoopFlush::kAlways)
                              : StepChoice::LoopFlush::kAlways;
    unistring piece;
    ScriptStep::AppendStringAndLabel(piece, Localized(StringId::kStepFlush + flush), StringId::kStepFlush, u';', u':');
    Add(p, piece);
}

void ExitScript(P& p) { Calc(p, Slot::kMain, StringId::kStepResult); }

void SetVariable(P& p) {
    // Without a data key neither the variable nor its value is read, and the step adds nothing.
    if (!p.step.HasDataKey()) return;
    Add(p, p.step.GetVariableString(p.list));
    Calc(p, Slot::Variable::kValue, StringId::kStepValue);
}

void InstallTimerScript(P& p) {
    // The script name, its parameter and the interval are collected in one string, so that Add
    // receives them as a single piece. The parameter has an empty label.
    unistring piece = ScriptName(p);
    p.step.AppendCalcString(p.list, piece, {}, Slot::InstallTimerScript::kParameter, ScriptStep::kMaxCalcLength, false);
    p.step.AppendCalcString(p.list, piece, StringId::kStepTimerInterval, Slot::InstallTimerScript::kInterval,
                            ScriptStep::kMaxCalcLength, false);
    Add(p, piece);
}

void AbortTransaction(P& p) {
    namespace Flag = StepFlag::AbortTransaction;
    namespace Abort = Slot::AbortTransaction;
    if (p.step.Has(Flag::kCondition)) Calc(p, Abort::kCondition, StringId::kStepCondition, u": ");
    // One flag governs both the code and the message, so a message is not printed without it. The
    // condition above has its own flag and is independent.
    if (p.step.Has(Flag::kErrorCode)) {
        Calc(p, Abort::kErrorCode, StringId::kStepErrorCode, u": ");
        Calc(p, Abort::kErrorMessage, StringId::kStepErrorMessage, u": ");
    }
}

void SetPersistentData(P& p) {
    if (!p.step.HasDataKey()) return;
    unistring name;
    p.step.GetPersistentDataString(p.list, name);
    Add(p, name);
    Calc(p, Slot::SetPersistentData::kInstanceID, StringId::kStepInstanceID);
    // Deleting and setting exclude each other: with the flag set, the value slot is not read, even
    // if it still holds a calculation.
    if (p.step.Has(StepFlag::SetPersistentData::kDelete)) {
        Add(p, StringId::kStepDeleteEntry);
    } else {
        Calc(p, Slot::SetPersistentData::kValue, StringId::kStepValue);
    }
}

/// A comment prints itself; Cancel PDF File prints only its name.
void NameOnly(P& /*p*/) {}

// Each row ties a step to the function that prints it. NameOnly gives its steps a row without
// adding any text.
constexpr Entry kSteps[] = {
    {StepId::kPerformScript, PerformScript},
    {StepId::kPauseResumeScript, PauseOrResume},
    {StepId::kLoop, Loop},
    {StepId::kComment, NameOnly},
    {StepId::kExitScript, ExitScript},
    {StepId::kSetVariable, SetVariable},
    {StepId::kInstallTimerScript, InstallTimerScript},
    {StepId::kPerformScriptOnServer, PerformScriptOnServer},
    {StepId::kAbortTransaction, AbortTransaction},
    {StepId::kPerformScriptOnServerWithCallback, PerformScriptOnServerWithCallback},
    {StepId::kSetPersistentData, SetPersistentData},
    {StepId::kCancelPDFFile, NameOnly},
};

}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const Entry> ControlSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
