#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/io/SyncGroup.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <ctime>

namespace Zelto {

// Idle time, pauses, and the controls of a debugger.

namespace {

/// How long steps run back to back before the application gets its turn.
constexpr int64_t kSliceNanos = 2'000'000'000;

/// Read after every step, so it gives up a few milliseconds of precision for speed, and divides nothing.
int64_t CoarseUptimeNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool ScriptRuntimeBase::IsEditing() {
    const TFWindowModel* window = GetWindow(false);
    return window && window->GetActive().IsBeingModified();
}

void ScriptRuntimeBase::OnIdle() {
    // A step whose end can no longer come fails, and the script goes on.
    if (mWaitingForStep && std::exchange(mWaitAbandoned, false)) EndMultiStageStep(Error::kCommandInvalid);
    if (mWaitingForStep || IsEditing()) return;
    DoTriggerAction();
    StartQueuedScripts();
    if (mRunning) {
        DoRunLoop();
    } else if (IsPausedByScript()) {
        DoPauseIdle();
    }
}

void ScriptRuntimeBase::StartQueuedScripts() {
    if (mRunning) {
        if (IsCurrentStackFrameTop()) return;
        ResetStackFrame();
        OnDebugStateChange();
    } else if (mStartPending && !mPaused) {
        mRunning = true;
        ResetStackFrame();
        OnRunStateChange(false);
        OnDebugStateChange();
        ResetScriptTransaction();
    }
}

void ScriptRuntimeBase::DoRunLoop() {
    if (mWaitingForStep || IsEditing()) return;
    // The steps of a slice hold the session's files, and tell nobody outside of what they commit until the slice
    // ends and the application gets its turn, or a step reaches outside (SyncGroup): their commits sync once then,
    // rather than each on its own.
    SyncGroup syncs;
    RunSlice();
    if (Error error = syncs.Flush()) SetLastError(error, true, true);
}

void ScriptRuntimeBase::RunSlice() {
    const int64_t deadline = CoarseUptimeNanos() + kSliceNanos;
    mKeepLooping = true;
    // Asking a file for its host takes a lock, so that is done only when the file changes, and once in each slice.
    const TFFileUser* checkedFile = nullptr;
    while (mRunning && mKeepLooping) {
        if (const ScriptStackElement* frame = GetCurrentStackFrame()) {
            const TFFileUser* file = frame->GetFileUser();
            const bool available = file == std::exchange(checkedFile, file) ? file->IsOpen() : IsAvailable(*file);
            if (!available && !frame->IsCommand()) return ExitStackFrame(true, true);
        }
        DoNextStep();
        if (mKeepLooping) {
            // Most steps leave no trigger action and no script that waits to start.
            if (mActiveTrigger) DoTriggerAction();
            if (!mRunning || !IsCurrentStackFrameTop()) StartQueuedScripts();
        }
        if (CoarseUptimeNanos() >= deadline) return;
    }
}

void ScriptRuntimeBase::DoNextStep() {
    ResetStackFrame();
    // The step may take its own frame off the stack, so this holds it until the step has ended.
    const Frame frame = mModel.mCurrentFrame;
    if (!frame) return;
    if (frame->GetStartLayoutKey() == KUnknown) {
        if (const TFWindowModel* window = GetWindow(false)) frame->SetStartLayoutKey(window->GetLayout().GetKey());
    }

    ScriptStackElement::ReadyStep ready;
    const ScriptStackElement::NextStep next = frame->SetupNextStep(ready);
    if (next == ScriptStackElement::NextStep::kEnd || !CorrectUserMode(nullptr)) {
        // A deferred action may yet have the last step run again.
        if (!GetActiveTriggerState(true)) ExitStackFrame(false, true);
    } else if (next == ScriptStackElement::NextStep::kReady) {
        mStep = ready.step;
        mStepFrame = frame.get();
        mStepCache = ready.cache;
        mStartPending = false;
        frame->SetRunWithFullAccess(true);
        Execute();
        if (!mWaitingForStep) {
            frame->SetRunWithFullAccess(false);
            ClearCurrentStep();
            ResetStackFrame();
        }
    }
    if (std::exchange(mFilesNeedIdle, false)) mSession.OnIdleFiles();
    if (!mWaitingForStep) OnAfterStep();
}

void ScriptRuntimeBase::BackupScript() {
    ScriptStackElement* frame = GetCurrentStackFrame();
    if (frame && frame->BackupStep()) OnDebugStateChange();
}

void ScriptRuntimeBase::BeginMultiStageStep() {
    ++mWaits;
    if (!mRunning) return;
    mWaitingForStep = true;
    mWaitAbandoned = false;
    mWaitingStepFrame = mStepFrame;
    mKeepLooping = false;
}

void ScriptRuntimeBase::EndMultiStageStep(DBError error) {
    if (!std::exchange(mWaitingForStep, false) || !mRunning) return;
    PostStepCleanup(error, false, false);
    SetRunWithFullAccess(false);
    ResetStackFrame();
    OnAfterStep();
}

// Pauses

void ScriptRuntimeBase::PauseScript(bool byDebugger, double seconds) {
    if (!mRunning && mPausedByDebugger == byDebugger) return;
    mPaused = true;
    mPausedByDebugger = byDebugger;
    mPauseSeconds = seconds;
    if (byDebugger) {
        mStepMode = kNotStepping;
        mStartPending = false;
    }
    mRunning = false;
    if (!IsCurrentStackFrameTop()) {
        if (ScriptStackElement* frame = GetCurrentStackFrame()) SaveRuntimeState(*frame, !byDebugger);
        if (byDebugger) {
            ResetStackFrame();
        } else {
            // The scripts above it run first. The pause begins when they have left.
            mRunning = true;
            mPaused = false;
        }
    }
    OnRunStateChange(false);
    OnDebugStateChange();
}

void ScriptRuntimeBase::ResumeScript() {
    if (mPaused) {
        mRunning = true;
        EndPause();
        OnRunStateChange(true);
    } else if (ScriptStackElement* frame = GetCurrentStackFrame()) {
        SaveRuntimeState(*frame, false);
    }
}

void ScriptRuntimeBase::DoPauseIdle() {
    const TFFileUser* file = GetFileUser();
    if (!file) return;
    if (file->NoMoreWindow()) {
        ExitStackFrame(true, true);
        return OnDebugStateChange();
    }
    if (!CorrectUserMode(nullptr)) return ExitStackFrame(true, true);
    const double seconds = GetPauseTime();
    if (seconds == kIndefinitePause || GetPauseStart().ElapsedMillis() / 1000.0 < seconds) return;
    ResumeScript();
    OnDebugStateChange();
}

void ScriptRuntimeBase::DoPauseResume() {
    if (GetCurrentStackFrame() && !IsScript()) {
        ExitStackFrame(false, true);
        return ResumeScript();
    }
    if (!mRunning) return;
    SetLastError({}, false, false);
    const FixPt seconds = mStep->Has(StepFlag::kCalculation) ? SolveNumber(0) : FixPt();
    mPauseStart = Tick::Now();
    if (IsCurrentStackFrameTop())
        PauseScript(false, seconds.IsValid() && seconds.IsPositive() ? seconds.AsFloat() : kIndefinitePause);
}

// The debugger

void ScriptRuntimeBase::Step(int mode) {
    const Frame frame = mModel.mCurrentFrame;
    if (!mPaused || !frame) return;
    if (!frame->MoreToExecute()) return StepOut();
    const bool pausedByScript = IsPausedByScript();
    ResumeScript();
    if (pausedByScript) PauseScript(true, kIndefinitePause);
    mStepMode = mode;
    frame->SetBreak(mode == kStepOver);
}

void ScriptRuntimeBase::StepOut() {
    if (!mPaused) return;
    ResumeScript();
    mStepMode = kStepOut;
    if (mModel.mStack.size() >= 2) mModel.mStack[mModel.mStack.size() - 2]->SetBreak(true);
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->SetBreak(false);
}

void ScriptRuntimeBase::Run() {
    if (!mPaused) return;
    ResumeScript();
    mStepMode = kRun;
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->SetBreak(false);
}

void ScriptRuntimeBase::OnDebugStateChange() {
    mDebuggerDisplayCurrent = false;
    mModel.UIUpdate(ScriptRuntimeUIObserver::kDebugStateChanged);
}

}  // namespace Zelto
