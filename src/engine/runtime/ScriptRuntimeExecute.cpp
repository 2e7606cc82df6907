/*
 * Runs the current step of a script from check to cleanup, and moves the script's position for
 * branches and loops. Execute first asks CheckStepCanRun, then offers the step to RunControlStep,
 * and only if that declines it to RunStep, which falls back on the application's dispatch.
 * PostStepCleanup then records the outcome, counts it against an open transaction and lets go of
 * the step, unless the step is still waiting for its end. Branches depend on mPreviousStep and
 * mBranchTaken, which carry the result of one step to the next. Loops may also hold back a
 * window's notifications, and a count of such loops decides when these are let through.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/process/Debug.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/runtime/frames/StepCache.h"
#include "engine/runtime/steps/StepTriggers.h"
#include "engine/runtime/transaction/ScriptTransactionMgr.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// Running one step, and the steps that steer a script.

namespace {

/// In the jump slot of a step that lies in no loop.
constexpr uint32_t kNoLoop = 0xFFFFFFFF;

// Exempts these steps from the demand for an active field that CheckStepCanRun makes of a step run
// outside a script.
bool WorksWithoutTarget(StepId id) {
    using enum StepId;
    switch (id) {
        case kGoToField:
        case kCopy:
        case kSaveRecordsAsPDF:
        case kConfigureCoreMLModel:
        case kPrintPDF:
        case kAppendPDFFile:
        case kClosePDFFile:
        case kOpenPDFFile: return true;
        default: return false;
    }
}

/// The steps after which an application has nothing to bring up to date.
bool IsQuietStep(StepId id) {
    using enum StepId;
    switch (id) {
        case kNone:
        case kIf:
        case kElseIf:
        case kElse:
        case kEndIf:
        case kLoop:
        case kExitLoopIf:
        case kEndLoop:
        case kCommitRecord:
        case kAllowUserAbort:
        case kSetErrorCapture:
        case kComment:
        case kHaltScript:
        case kExitScript:
        case kAddAccount:
        case kDeleteAccount:
        case kResetAccountPassword:
        case kEnableAccount:
        case kSetVariable:
        case kGoToObject:
        case kSetWebViewer:
        case kSetScriptAnimation:
        case kSetTransactionAbort: return true;
        default: return false;
    }
}

// Neither code is a failure: one hands the step over to a trigger, the other says that it is still
// going on. ReportStepError deals with both.
bool IsSignal(const DBError& error) { return error == Error::kDeferredByTrigger || error == Error::kStepContinues; }

}  // namespace

void ScriptRuntimeBase::Execute() {
    mLeftPastTheLastRow = false;
    DBError error = CheckStepCanRun();
    if (error) {
        // Read before the cleanup, which takes the error by reference and may clear or change it.
        const bool aborted = error == Error::kUserCanceled;
        PostStepCleanup(error, false, false);
        if (aborted) AbortScript();
        return;
    }
    const StepId id = mStep->Id();
    // Branch and loop steps are passed over as well, so nothing is solved and no jump is made on
    // the way. Cleaning up as for a control step leaves the last error as it was.
    if (IsSkippingToCommit() && id != StepId::kOpenTransaction && id != StepId::kCommitTransaction) {
        return PostStepCleanup(error, false, true);
    }

    PreExecute();
    // A failure left from an earlier calculation would otherwise be charged to this step.
    mCalculationFailure.Clear();
    // The step that met the error that a transaction holds has reported it.
    const bool heldError = id == StepId::kCommitTransaction && IsTransactionOpen() && mTransaction->GetError();
    bool errorReported = false;
    bool settled = RunControlStep();
    if (settled) ReportCalculationFailure();
    // Commit Record and the transaction's steps give a refused commit as their own failure.
    if (!settled) error = NameRecordStillOpen(RunStep(errorReported));
    // A step's own error goes before that of its calculations, which counts only if the step has
    // otherwise succeeded and has reported nothing itself.
    if (!settled && !error && !errorReported) error = std::exchange(mCalculationFailure, {});
    if (id == StepId::kCommitTransaction && error && !IsSignal(error)) {
        // The user has heard of the error that failed the transaction when it arose, but not yet of one that the
        // commit itself met, such as a record that the rights refuse, nor of a script's own.
        settled = heldError && !IsCustomError(error);
        SetLastError(error, settled, false);
    }
    mModel.UIUpdate(ScriptRuntimeUIObserver::kScriptAdvanced);
    PostStepCleanup(error, errorReported, settled);
}

DBError ScriptRuntimeBase::CheckStepCanRun() {
    const DBCatalogItemList& list = mStepFrame->GetListPtr();
    if (mStepCache ? mStepCache->IsObsolete(*mStep, list) : mStep->IsStepObsolete(list)) return Error::kCommandUnknown;
    if (IsServerAbort()) return Error::kUserCanceled;
    // Only a step run outside a script can fail here, and only if it could name a field but does
    // not. Without a window there is nothing to ask, and the step is let through.
    if (IsScript() || mStep->Has(StepFlag::kField) || !(mStep->GetApplicableOptions() & StepFlag::kField) ||
        WorksWithoutTarget(mStep->Id())) {
        return {};
    }
    const TFWindowModel* window = GetWindow(true);
    return window && !window->GetActive().IsActive() ? Error::kNoActiveField : Error::kNone;
}

/// False for any other step. These leave the last error alone.
bool ScriptRuntimeBase::RunControlStep() {
    switch (mStep->Id()) {
        case StepId::kIf: DoIfStep(); break;
        case StepId::kElseIf: DoElseIfStep(); break;
        case StepId::kElse: DoElseStep(); break;
        case StepId::kEndIf: mBranchTaken = false; break;
        case StepId::kLoop: DoLoopStart(); break;
        case StepId::kExitLoopIf:
            if (DoExitLoopIf()) DoLoopEnd();
            break;
        // The number is taken as the index as it stands, whereas JumpAhead takes one off. The jump
        // goes backwards, which JumpAhead would treat as a block without an end.
        case StepId::kEndLoop: SetNewExecutionStep(mStep->GetExternalID()); break;
        case StepId::kExitScript: ExitScript(false, true); break;
        case StepId::kHaltScript:
            ClearFileClosingFlags();
            HaltScript();
            break;
        default: return false;
    }
    return true;
}

DBError ScriptRuntimeBase::RunStep(bool& errorReported) {
    const bool on = mStep->Has(StepFlag::kSwitchOn);
    switch (mStep->Id()) {
        case StepId::kNone: return Error::kUnknown;
        case StepId::kComment: return {};
        case StepId::kSetVariable: return DoSetVariable();
        case StepId::kAllowUserAbort: SetAllowAbort(on); return {};
        case StepId::kSetErrorCapture: mErrorCapture = on; return {};
        case StepId::kSetScriptAnimation: SetScriptAnimation(on); return {};
        case StepId::kSetTransactionAbort: DoSetTransactionAbort(on); return {};
        case StepId::kCommitRecord: return DoCommitRecord();
        case StepId::kAddAccount: return DoAddAccount();
        case StepId::kDeleteAccount: return DoDeleteAccount();
        case StepId::kResetAccountPassword: return DoResetAccount();
        case StepId::kEnableAccount: return DoEnableAccount();
        case StepId::kGoToObject: return DoGoToObject();
        case StepId::kSetWebViewer: return DoSetWebViewer();
        case StepId::kSetSessionIdentifier: return DoSetSessionIdentifier();
        case StepId::kSetPersistentData: return DoSetPersistentData();
        default: break;
    }
    // The application comes first. Only its answer that it does not know the command leads to the
    // private dispatch, so any other error is final.
    const DBError error = DispatchStep(errorReported);
    // The application may have ended the script, and with it the step.
    return error == Error::kCommandUnknown && IsExecutingStep() ? DispatchStep_Private(errorReported) : error;
}

void ScriptRuntimeBase::PostStepCleanup(DBError& error, bool errorReported, bool controlStep) {
    // The step may have taken its own frame away, and then there is no step left to clean up
    // after.
    if (!IsExecutingStep()) return;
    if (!mWaitingForStep) mPreviousStep = mStep->Id();
    if (!controlStep) {
        if (!errorReported) ReportStepError(error);
        if (!mModel.mStack.empty()) {
            // With error capture on, or when the step has reported for itself, the error in hand
            // may not be what was recorded, so the last error decides.
            const DBError outcome = errorReported || mErrorCapture ? GetLastError() : error;
            if (outcome != Error::kUserCanceled || IsMoreToExecute()) {
                CheckError(outcome);
            } else {
                OnLastStepCanceled(outcome);
            }
            // Any step that fails counts against the open transaction, so that it is kept whole or not at all.
            SetTransactionError(outcome);
        }
    }
    // Asked anew, as ReportStepError may just have begun a wait. The step and its frame are then
    // kept, and EndMultiStageStep comes back here with the final error.
    if (!mWaitingForStep) {
        PostExecute();
        ClearCurrentStep();
        mLeftPastTheLastRow = false;
    }
    if (IsActiveVariable()) {
        mVariableName.clear();
        mVariableRepetition = 0;
    }
}

void ScriptRuntimeBase::ReportStepError(DBError& error) {
    if (!error) {
        SetLastError(error, true, false);
    } else if (error == Error::kStepContinues) {
        // Once the wait has begun the code has done its work. It is cleared so that the caller
        // does not take it for a failure of the step.
        BeginMultiStageStep();
        error.Clear();
    } else if (error == Error::kDeferredByTrigger) {
        CaptureTriggerAction(std::make_unique<ScriptedTrigger>(), nullptr, false);
    } else {
        mSession.HandleError(error);
    }
}

void ScriptRuntimeBase::ReportCalculationFailure() {
    // Control steps do not touch the last error when they succeed, so a failed condition has to be
    // reported here. The failure is taken out first, so that it is reported once.
    DBError failure = std::exchange(mCalculationFailure, {});
    if (!failure || !IsExecutingStep()) return;
    ReportStepError(failure);
    if (mModel.mStack.empty()) return;
    const DBError outcome = mErrorCapture ? GetLastError() : failure;
    CheckError(outcome);
    SetTransactionError(outcome);
}

void ScriptRuntimeBase::PostExecute() {
    // Relies on PostStepCleanup having set mPreviousStep to the step that has just ended.
    if (!IsQuietStep(mPreviousStep)) OnPostExecute();
}

void ScriptRuntimeBase::ClearCurrentStep() {
    if (!mStepFrame) return;
    // Points to an empty step rather than to null, so that mStep can still be read between steps.
    mStep = &kNoStep;
    mStepCache = nullptr;
    mStepFrame = nullptr;
    mWaitingStepFrame = nullptr;
    mVariableName.clear();
}

// Branches and loops

void ScriptRuntimeBase::SetNewExecutionStep(int index) {
    if (ScriptStepListIter* steps = GetCurrentStepList()) steps->SetCurrentIndex(index);
}

/// A block that is never closed has nowhere to jump to, and ends the script.
void ScriptRuntimeBase::JumpAhead(int64_t nextStep) {
    ScriptStepListIter* steps = GetCurrentStepList();
    if (!steps) return;
    // Steps are numbered from 1 here and indexed from 0. In a script of 10 steps at index 3, a
    // jump to 8 sets index 7, while 3 or 11 sets 10, past the last step. The 64-bit parameter
    // keeps kNoLoop a huge number, which also leads to the end, and not -1.
    const bool isAhead = nextStep > steps->GetCurrentIndex() && nextStep <= steps->GetCount();
    steps->SetCurrentIndex(isAhead ? static_cast<int>(nextStep) - 1 : steps->GetCount());
}

uint32_t ScriptRuntimeBase::GetJumpIndex() const {
    return mStepCache ? mStepCache->GetJump(*mStep, GetStepList()) : kNoLoop;
}

bool ScriptRuntimeBase::SolveCondition() {
    SolveCalculation(mScratch);
    return mScratch.GetAsBoolean();
}

/// Whether a false condition has jumped here, as opposed to a branch having run to its end.
bool ScriptRuntimeBase::IsLookingForBranch() const {
    // The flag matters when a true branch is empty: the step before Else is then If itself, just
    // as after a false condition. After a nested block the previous step is its End If, so a false
    // condition inside cannot open the outer Else.
    return (mPreviousStep == StepId::kIf || mPreviousStep == StepId::kElseIf) && !mBranchTaken;
}

void ScriptRuntimeBase::DoIfStep() {
    mBranchTaken = SolveCondition();
    if (!mBranchTaken) JumpAhead(mStep->GetExternalID());
}

// Reached by a false condition, it acts as a new If. Reached from the end of a branch that has
// run, it leaves the block without solving its condition.
void ScriptRuntimeBase::DoElseIfStep() { IsLookingForBranch() ? DoIfStep() : JumpAhead(GetJumpIndex()); }

void ScriptRuntimeBase::DoElseStep() {
    // When no branch has been taken there is nothing to do, and the script simply goes on into the
    // steps below.
    if (!IsLookingForBranch()) JumpAhead(mStep->GetExternalID());
}

void ScriptRuntimeBase::DoLoopStart() {
    using LoopMode = DBTransaction::LoopMode;
    const TFWindowModel* window = GetWindow(false);
    if (IsTransactionOpen() || !window) return;
    const int32_t asked = mStep->Has(StepFlag::Loop::kFlushType) && !mLoopDeferralDisabled
                              ? mStep->GetListValueOr(GetStepList(), StepSlot::Loop::kFlushType, 0)
                              : 0;
    const bool defers =
        asked == static_cast<int32_t>(LoopMode::kMinimum) || asked == static_cast<int32_t>(LoopMode::kDefer);
    // Only one window can be deferring at a time. A nested loop that does not defer, or that runs
    // in another window, therefore ends the deferral of the loops around it and sets their count
    // back to 0.
    if (!defers || window->GetWindowID() != mDeferringWindowID) EndLoopDeferral();
    if (!defers) return;
    ++mDeferringLoops;
    mDeferringWindowID = window->GetWindowID();
    window->GetTransaction().SetLoopMode(static_cast<LoopMode>(asked));
}

bool ScriptRuntimeBase::DoExitLoopIf() {
    if (!SolveCondition()) return false;
    const int endOfLoop = mStep->GetExternalID();
    const int commit = mTransaction->GetCommitIndex();
    // Leaving the loop would jump over the commit. With the commit at 6 and the loop's end at 8
    // the transaction is reverted; with the commit at 12 it lies beyond the loop, and the
    // transaction stays open.
    if (mTransaction->WasOpenedBy(GetCurrentStackFrame()) && commit != 0 && endOfLoop > commit) {
        RevertAndCloseTransaction();
        Debug::Print(Debug::kScriptErrors)
            << "Transaction was aborted by [Exit Loop If], in script \"" << GetCurrentStackFrame()->GetName() << "\".";
    }
    // Goes to the step after End Loop. If End Loop is the last step, that number exceeds the count
    // and JumpAhead ends the script.
    JumpAhead(endOfLoop + 1);
    return true;
}

void ScriptRuntimeBase::DoLoopEnd() {
    // Of two nested deferring loops in one window, the inner takes the count from 2 to 1 and the
    // outer to 0, which ends the deferral. A loop that was never counted takes it from 0 to -1,
    // and EndLoopDeferral puts it back to 0.
    if (--mDeferringLoops <= 0) EndLoopDeferral();
}

void ScriptRuntimeBase::EndLoopDeferral() {
    mDeferringLoops = 0;
    if (mDeferringWindowID == 0) return;
    // The window is kept by its ID and looked up again, as it may have closed during the loop. The
    // ID is zeroed before the notifications go out, so a call that they bring about finds nothing
    // left to end.
    if (const TFWindowModel* window = mSession.FindWindowByID(std::exchange(mDeferringWindowID, 0))) {
        // What was held back goes out before the window returns to notifying always.
        window->GetTransaction().ProcessDeferredNotificationInLoop();
        window->GetTransaction().SetLoopMode(DBTransaction::LoopMode::kAlways);
    }
}

void ScriptRuntimeBase::ProcessExitLoop() {
    if (!mStep->Has(StepFlag::kExitAfterLast)) return;
    mLeftPastTheLastRow = true;
    // A step outside a script, or in no loop, has no loop to leave, so its whole frame ends
    // instead.
    const uint32_t endOfLoop = IsScript() ? GetJumpIndex() : kNoLoop;
    if (endOfLoop == kNoLoop) return ExitStackFrame(false, true);
    // Widened before the addition, which in 32 bits could wrap to 0.
    JumpAhead(int64_t{endOfLoop} + 1);
    DoLoopEnd();
}

}  // namespace Zelto
