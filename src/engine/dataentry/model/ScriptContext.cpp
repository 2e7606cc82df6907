/*
 * Answers data entry's questions about the running script and passes actions and errors on to the
 * runtime, which is fetched from the window once, at construction. It holds references to both, so
 * it must not outlive them.
 */
#include "engine/dataentry/model/ScriptContext.h"

#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

ScriptContext::ScriptContext(const TFWindowModel& window) : mWindow(window), mRuntime(window.GetScriptRuntime()) {}

bool ScriptContext::IsScriptRunning() const { return mRuntime.IsRunning() && mRuntime.IsScript(); }

bool ScriptContext::IsTriggerScriptPaused() const { return mRuntime.IsPaused() && mRuntime.IsTriggerOnStack(); }

void ScriptContext::AbortIfAllowed() const {
    // A script whose start is still pending is left alone, even if the runtime allows an abort.
    if (mRuntime.AllowsAbort() && !mRuntime.IsStartPending()) mRuntime.AbortScript();
}

StepId ScriptContext::GetStepId() const { return mRuntime.GetCurrentStepID(); }

bool ScriptContext::StepHas(ScriptStep::StepFlags flags) const {
    // Checked first, so that the current step is not asked for between steps.
    return mRuntime.IsExecutingStep() && mRuntime.GetCurrentStep().Has(flags);
}

bool ScriptContext::InTransaction() const { return mRuntime.IsTransactionOpenInWindow(mWindow); }

DBError ScriptContext::NoteInTransaction(const DBError& error) const {
    // The error comes back unchanged, so a caller can wrap its return value in this call.
    if (error && InTransaction()) mRuntime.SetTransactionError(error);
    return error;
}

void ScriptContext::Defer(std::unique_ptr<TriggerAction> action, const ActiveObjectState* focus) const {
    mRuntime.CaptureTriggerAction(std::move(action), focus, true);
}

void ScriptContext::DeferConfirmed(std::unique_ptr<TriggerAction> action) const {
    Defer(std::move(action));
    // Done after the capture, so that the action just deferred is already queued; the queue may
    // still have no bottom state.
    if (TriggerState* queued = mRuntime.BottomQueuedTriggerState()) queued->SetConfirmation(false);
}

}  // namespace Zelto
