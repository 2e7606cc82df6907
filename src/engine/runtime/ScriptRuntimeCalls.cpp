/*
 * Puts scripts and single steps on the stack, takes them off again and carries results, trigger
 * states and pauses between them. CallScript checks and loads a script before it touches the
 * stack, then QueueScript applies the option for the running script and pushes the new frame.
 * Pushing saves the state of the interrupted frame, and ExitStackFrame restores from it when
 * control returns. Leaving the last frame goes on to HaltScript, which reverts an open
 * transaction, empties the stack and resets the run flags. OnCloseFile cuts the frames of a
 * closing file out of the middle of a run.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include "engine/runtime/errors/ScriptErrorLog.h"
#include "engine/runtime/frames/LoadedScript.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/runtime/frames/ScriptStackElementStep.h"
#include "engine/runtime/transaction/ScriptTransactionMgr.h"
#include "engine/script/StepChoices.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// How frames enter and leave the stack. A frame's trigger state looks at the stack when it is destroyed, so frames are
// always taken off it before they are let go.

using Update = ScriptRuntimeUIObserver::Update;

// Calling

bool ScriptRuntimeBase::Option2State(const unistring& text, uint16_t& option) {
    // Text other than a single digit from 0 up to kPause, such as "" or "12", falls back to option
    // 0.
    const bool isOption = text.size() == 1 && text[0] >= u'0' && text[0] <= u'0' + StepChoice::RunningScript::kPause;
    option = isOption ? text[0] - u'0' : 0;
    return text != u"5";
}

// Calls from triggers and from an executing step skip the MayStartScript test, which concerns new
// starts. A folder counts as a missing script, and existence is tested before access.
DBError ScriptRuntimeBase::CheckScriptCall(TFWindowModel& window, const HBAbstractKey& script, bool isTrigger) {
    if (!isTrigger && !IsExecutingStep() && !MayStartScript()) return Error::kUserCanceled;
    const TFScriptCatalog& scripts = window.GetFileUser().GetScriptCatalog();
    if (!scripts.MemberExists(script) || scripts.IsScriptFolder(script)) return Error::kScriptMissing;
    if (scripts.GetScriptAccess(script) == DBAccessLevel::kNone) return Error::kNoPrivilege;
    if (!IsAvailable(window.GetFileUser()) || !CorrectUserMode(&window)) return Error::kCommandInvalid;
    return mModel.OutOfStackErrorCheck() ? Error::kOutOfMemory : Error::kNone;
}

std::shared_ptr<LoadedScript> ScriptRuntimeBase::LoadScript(TFFileUser& file, const HBAbstractKey& script) {
    // The lookup inserts an empty entry for a new key, which the next line fills. An outdated
    // entry is replaced rather than changed, so holders of the earlier pointer keep the script
    // they loaded.
    std::shared_ptr<LoadedScript>& loaded = mLoadedScripts[{&file, script}];
    if (!loaded || !loaded->IsCurrent()) loaded = std::make_shared<LoadedScript>(file.GetScriptCatalog(), script);
    return loaded;
}

DBError ScriptRuntimeBase::CallScript(TFWindowModel& window, const HBAbstractKey& script,
                                      std::unique_ptr<DBData> parameter, uint16_t option, bool queueBehind,
                                      std::unique_ptr<TriggerState> triggerState, ScriptStackElementScript** frameOut,
                                      const DBData* result, const DBError* errorToRecord) {
    // The checks up to the blocks error come before anything changes, so a refused call leaves the
    // running scripts as they were.
    if (DBError error = CheckScriptCall(window, script, triggerState != nullptr)) return error;
    std::shared_ptr<LoadedScript> loaded = LoadScript(window.GetFileUser(), script);
    if (const Error& blocks = loaded->GetBlocksError()) return blocks;
    mLastCallTime = Tick::Now();

    // Made before QueueScript, because a halt option resets mAllowAbort and mErrorCapture, and the
    // new script is to start with the values in force at the call.
    const auto frame = MakeRefCounted<ScriptStackElementScript>(std::move(loaded), std::move(parameter), &window,
                                                                std::move(triggerState), mAllowAbort, mErrorCapture,
                                                                ProtectsRunningScripts());
    // Either may belong to a frame that the option removes.
    std::unique_ptr<DBData> startResult = result ? std::make_unique<DBData>(*result) : nullptr;
    const DBError startError = errorToRecord ? *errorToRecord : DBError();

    QueueScript(*frame, option, queueBehind);
    if (startResult && queueBehind && mModel.mStack.size() > 1) {
        // Until its turn, the script above it would overwrite the result with its own.
        mModel.mPendingResults[frame->GetStackID()] = std::move(startResult);
    } else {
        frame->SetScriptResult(std::move(startResult));
    }
    // Has to follow QueueScript, which clears the last error when the stack is empty.
    if (errorToRecord) SetLastError(startError, false, true);
    // A plain pointer without ownership: the stack holds the frame, so it is valid only while the
    // frame stays there.
    if (frameOut) *frameOut = frame.get();
    return {};
}

void ScriptRuntimeBase::QueueScript(ScriptStackElementScript& frame, uint16_t option, bool queueBehind) {
    if (IsPausedByScript()) mStepMode = kNotStepping;
    // May empty the stack by halting, so the test for an empty stack has to come after it.
    SetupRuntimeState(option);
    if (frame.HasTriggerState()) mTriggerOnStack = true;

    // An empty stack means a new run, so errors and message choices of the previous one are
    // cleared. Here queueBehind makes no difference, as there is nothing to wait for.
    if (mModel.mStack.empty()) {
        mModel.SetLastError({});
        mModel.mErrorLocation.Reset();
        mModel.mCertificateError.Clear();
        mModel.mTransactionErrorLocation.Reset();
        mErrorDetail.clear();
        mLastMessageChoice = 0;
    } else if (queueBehind) {
        OnStackChange();
        return ScriptStackPush(frame, true);
    }
    // The push comes between the option and EndPause: a pause option first pauses the running
    // script, the push saves that state in its frame, and then the pause is lifted for the new
    // script.
    ScriptStackPush(frame, false);
    const bool pauseEnded = EndPause();
    // A run in progress needs no new start; the frame just pushed is already in place.
    if (mRunning) return;
    mStartPending = true;
    OnRunStateChange(pauseEnded);
    mModel.UIUpdate(Update::kScriptAdvanced);
}

void ScriptRuntimeBase::SetupRuntimeState(uint16_t option) {
    // With a single step as the only frame there is no script that the option could act on.
    if (mModel.mStack.size() == 1 && !mModel.mStack.front()->IsScript()) return;
    switch (option) {
        case StepChoice::RunningScript::kHalt: return HaltScript();
        case StepChoice::RunningScript::kExit: return ExitScript(true, false);
        case StepChoice::RunningScript::kResume: return ResumeScript();
        case StepChoice::RunningScript::kPause: return PauseScript(false, kIndefinitePause);
        default: return;
    }
}

void ScriptRuntimeBase::ExecuteScriptStep(TFWindowModel& window, const ScriptStep& step, DBCatalogItemList& list,
                                          const unistring& name) {
    if (mRunning) return;
    // The temporary frame lives until the end of this statement, by which time the stack has taken
    // its own reference.
    ScriptStackPush(*MakeRefCounted<ScriptStackElementStep>(list, &window, step, mAllowAbort, mErrorCapture, name),
                    false);
    mModel.SetLastError({});
    mModel.mErrorLocation.Reset();
    mLastMessageChoice = 0;
    const bool pauseEnded = EndPause();
    if (pauseEnded) mStepMode = kNotStepping;
    mStartPending = true;
    OnRunStateChange(pauseEnded);
}

bool ScriptRuntimeBase::EndPause() {
    // Read before the flags are cleared, since callers need to know about the pause that just
    // ended.
    const bool byScript = IsPausedByScript();
    mPaused = mPausedByDebugger = false;
    return byScript;
}

void ScriptRuntimeBase::SaveRuntimeState(ScriptStackElement& frame, bool paused) const {
    frame.SaveRuntimeState({paused, mPauseSeconds, mPauseStart, mAllowAbort, mErrorCapture});
}

// A new frame goes below waiting triggers and commands at the top. With a started script A and an
// unstarted trigger T, pushing B gives A, B, T, so T still runs before B. With atBottom the index
// is 0 and nothing is skipped.
void ScriptRuntimeBase::ScriptStackPush(ScriptStackElement& frame, bool atBottom) {
    ScriptRuntimeModel::Stack& stack = mModel.mStack;
    const auto runsFirst = [](const ScriptStackElement& other) {
        return !other.HasStarted() && (other.HasTriggerState() || other.IsCommand());
    };
    size_t index = atBottom ? 0 : stack.size();
    while (index > 0 && runsFirst(*stack[index - 1])) --index;

    // Saves only if the current frame is on top, and does so before the insertion, while the
    // positions from the end still point at the interrupted frames.
    if (GetCurrentStackFrame() && IsCurrentStackFrameTop()) {
        // A button that performs a script speaks for the script below it.
        if (IsScript() || mStep->Id() != StepId::kPerformScript) {
            SaveRuntimeState(*stack.back(), IsPausedByScript());
        } else if (stack.size() >= 2) {
            SaveRuntimeState(*stack[stack.size() - 2], IsPausedByScript());
        }
    }
    stack.emplace(stack.begin() + static_cast<ptrdiff_t>(index), &frame);
}

// Leaving

void ScriptRuntimeBase::ScriptStackPop() {
    const size_t index = GetCurrentFrameIndex();
    if (index == mModel.mStack.size()) return;
    // This reference keeps the frame alive past the erase, so its break flag can still be read
    // below.
    const Frame left = mModel.mStack[index];
    mModel.mStack.erase(mModel.mStack.begin() + static_cast<ptrdiff_t>(index));
    mModel.SetCurrentStackFrame(index > 0 ? mModel.mStack[index - 1] : nullptr);

    ScriptStackElement* below = GetCurrentStackFrame();
    if (!below) return;
    // A result held back for this frame arrives now that the frame becomes current, after the one
    // above can no longer overwrite it.
    if (auto pending = mModel.mPendingResults.extract(below->GetStackID()))
        below->SetScriptResult(std::move(pending.mapped()));
    if (left->GetBreak()) below->SetBreak(true);
}

void ScriptRuntimeBase::DoClearStack() {
    // The model's stack is already empty while the frames are destroyed one at a time from the
    // top, so their trigger states do not find half-removed neighbours.
    ScriptRuntimeModel::Stack frames = std::exchange(mModel.mStack, {});
    mModel.SetCurrentStackFrame(nullptr);
    mModel.mPendingResults.clear();
    mModel.mMeasuredFrames = {};
    mTriggerOnStack = false;
    while (!frames.empty()) frames.pop_back();
    mLoadedScripts.clear();
}

void ScriptRuntimeBase::UpdateTriggerOnStack() {
    mTriggerOnStack = std::ranges::any_of(mModel.mStack, [](const Frame& frame) { return frame->HasTriggerState(); });
}

/// Tells whether a deferred action may go on.
bool ScriptRuntimeBase::DeliverExitResult() {
    auto result = std::make_unique<DBData>();
    SolveCalculation(*result);
    const ScriptStackElement* frame = GetCurrentStackFrame();
    // A trigger script has no caller to receive its result. The result is read as a yes or no
    // instead, so exiting with 0 tells the deferred action not to go on.
    ScriptStackElement* target = frame && !frame->HasTriggerState() ? FindExitResultTarget() : nullptr;
    if (OnFinalScriptResult(*result) || !target) return result->GetAsBoolean();
    target->SetScriptResult(std::move(result));
    return true;
}

void ScriptRuntimeBase::ExitScript(bool discardTrigger, bool useResult) {
    if (!GetCurrentStackFrame()) return;
    const bool proceed = !useResult || !mStep->Has(StepFlag::kCalculation) || DeliverExitResult();
    // The step fails while its script is still the one that runs, so that the failure is the script's.
    ReportCalculationFailure();
    // A step frame that sits above a script is removed first, so that the exit below applies to
    // the script.
    if (!IsScript() && GetCurrentFrameIndex() > 0) ScriptStackPop();
    ExitStackFrame(discardTrigger, proceed);
}

void ScriptRuntimeBase::ExitStackFrame(bool discardTrigger, bool proceed) {
    const Frame left = mModel.mCurrentFrame;
    if (!left) return;
    ResumeScript();
    SetRunWithFullAccess(false);

    const bool wasTrigger = left->HasTriggerState();
    // A trigger that is kept joins the mActiveTrigger chain with its answer. The cancel error
    // arises only if the trigger has an action and the script refused it; a discarded trigger goes
    // with its frame.
    if (wasTrigger && !discardTrigger) {
        std::unique_ptr<TriggerState> trigger = left->ExtractTriggerState();
        const bool hasAction = trigger->GetTriggerAction() != nullptr;
        if (hasAction) trigger->SetProceed(proceed);
        AppendTriggerState(mActiveTrigger, std::move(trigger));
        if (hasAction && !proceed) SetLastError(Error::kCanceledByTrigger, true, false);
    }
    if (mModel.mStack.size() == 1) {
        OnScriptFinished();
        return HaltScript();
    }

    ScriptStackPop();
    ResetStackFrame();
    const ScriptStackElement::SavedState saved = GetCurrentStackFrame()->GetSavedState();
    // Only a trigger script gives back the abort and error capture settings it found. After an
    // ordinary script its settings stay in force for the caller.
    if (wasTrigger) {
        SetAllowAbort(saved.allowAbort);
        mErrorCapture = saved.errorCapture;
        UpdateTriggerOnStack();
    }
    mStartPending = false;
    mRunning = true;
    // A script that was paused when it was interrupted goes back to its pause, with the saved
    // start and length.
    if (saved.paused) {
        mPauseStart = saved.pauseStart;
        PauseScript(false, saved.pauseSeconds);
    }
}

void ScriptRuntimeBase::HaltScript() {
    // Does nothing when idle, so it may be called again after the run has ended.
    if (!IsBusy() && !IsExecutingStep()) return;
    const bool wasPaused = mPaused;
    SetAllowAbort(true);
    mErrorCapture = false;
    mStepMode = kNotStepping;
    ClearCurrentStep();
    SetScriptAnimation(false);
    SetRunWithFullAccess(false);
    OnBeforeHalt();

    // Settled before the stack is cleared. A halt does not commit: a transaction that failed to
    // open is just reset, and an open one is reverted.
    if (mTransaction->FailedAtOpen()) {
        mTransaction->ClearOpenAndError();
    } else if (mTransaction->IsOpen()) {
        RevertAndCloseTransaction();
    }
    mTransactionAborts = true;
    EndLoopDeferral();

    DoClearStack();
    mRunning = false;
    mPaused = mPausedByDebugger = mStartPending = mWaitingForStep = false;
    OnRunStateChange(wasPaused);
    mModel.UIUpdate(Update::kHalted);
    OnStackChange();
    OnDebugStateChange();
}

void ScriptRuntimeBase::AbortScript() {
    if (!IsBusy() && !IsExecutingStep()) return;
    // Error and location are recorded first, because halting clears the step and the stack that
    // the location is taken from.
    mModel.SetLastError(Error::kUserCanceled);
    mModel.SetLastErrorLocation(*this);
    DropActiveTriggers();
    HaltScript();
}

// A file that closes under running scripts

void ScriptRuntimeBase::CollectTriggerStates(size_t first, size_t end) {
    // Gathers the states of frames first up to, but not including, end from the top down. Their
    // scripts cannot answer any more, so their actions are told to proceed. The chain passes to
    // the script directly above the range, or to mActiveTrigger if there is none.
    std::unique_ptr<TriggerState> chain;
    for (size_t index = end; index-- > first;) {
        std::unique_ptr<TriggerState> trigger = mModel.mStack[index]->ExtractTriggerState();
        if (trigger && trigger->GetTriggerAction()) trigger->SetProceed(true);
        AppendTriggerState(chain, std::move(trigger));
    }
    if (end < mModel.mStack.size() && mModel.mStack[end]->IsScript()) {
        static_cast<ScriptStackElementScript&>(*mModel.mStack[end]).AddToTriggerStateChain(std::move(chain));
    } else {
        AppendTriggerState(mActiveTrigger, std::move(chain));
    }
}

void ScriptRuntimeBase::RemoveFrames(size_t first, size_t end) {
    CollectTriggerStates(first, end);
    const auto begin = mModel.mStack.begin();
    mModel.mStack.erase(begin + static_cast<ptrdiff_t>(first), begin + static_cast<ptrdiff_t>(end));
}

void ScriptRuntimeBase::OnCloseFile(const DBFileUser& file) {
    OnStackChange();
    // Scripts of other files only have to go when the tables that they use here are out of reach.
    const bool isLost = !IsAvailable(file);
    const auto belongs = [&](const Frame& frame) {
        const TFFileUser& own = *frame->GetFileUser();
        return &own == &file || (isLost && own.GetReferencedFiles().find(&file));
    };
    const ScriptRuntimeModel::Stack& stack = mModel.mStack;
    const size_t first = std::ranges::find_if(stack, belongs) - stack.begin();
    // The range runs from the lowest to the highest matching frame and takes in what lies between.
    // If frames 0 and 2 of four match, first is 0 and end is 3, so frame 1 goes too and frame 3
    // stays. Without a match end is 0 and nothing is removed.
    const size_t end = stack.rend() - std::find_if(stack.rbegin(), stack.rend(), belongs);

    if (first < end) {
        for (size_t index = first; index < end; ++index) {
            mPreviousStep = stack[index]->GetCurrentStepID();
            PostExecute();
        }
        if (const size_t current = GetCurrentFrameIndex(); current >= first && current < end) {
            // Frames above the current one go first, which leaves its index valid for the second
            // removal. The current frame is then left through the regular exit, so the state of
            // the run is updated too.
            RemoveFrames(current + 1, end);
            RemoveFrames(first, current);
            ExitStackFrame(true, true);
            if (std::exchange(mWaitingForStep, false)) ClearCurrentStep();
        } else {
            RemoveFrames(first, end);
        }
        OnStackChange();
        UpdateTriggerOnStack();
        stack.empty() ? HaltScript() : OnDebugStateChange();
    }
    // The cache is keyed by the file's address, so entries must not outlast the file.
    std::erase_if(mLoadedScripts, [&](const auto& entry) { return entry.first.first == &file; });
    mErrorLog->Disable(file);
}

}  // namespace Zelto
