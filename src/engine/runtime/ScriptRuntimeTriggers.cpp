/*
 * Finds and changes the trigger states that a script runtime holds, some in the frames of its
 * stack and one, with its chain, in mActiveTrigger. An operation that a trigger interrupts is
 * captured in a state whose script has not started yet. DoTriggerAction later finishes the active
 * state and then the chain behind it. Trigger flags are kept both in the window and in the states,
 * so ClearTriggerFlags has to clear them in both.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <ranges>
#include "basekit/core/ScopedSetter.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The trigger states on the stack, and the actions that wait behind them.

namespace {

template <class Predicate>
TriggerState* FindTopmost(const ScriptRuntimeBase& runtime, Predicate matches) {
    if (!runtime.IsTriggerOnStack()) return nullptr;
    for (const auto& frame : runtime.GetModel().GetStack() | std::views::reverse) {
        TriggerState* state = frame->GetTriggerState();
        if (state && matches(*state)) return state;
    }
    return nullptr;
}

}  // namespace

// The master switch is a veto. With it on, triggers are allowed even while the user's are
// disabled, provided mRunning is set or a step is executing.
bool ScriptRuntimeBase::AllowTriggers(const TFFileUser&, bool) const {
    return GetMasterTriggerSwitch() && (mModel.GetUserTriggersEnabled() || mRunning || IsExecutingStep());
}

TriggerState* ScriptRuntimeBase::GetActiveTriggerState(bool withAction) const {
    return mActiveTrigger && (!withAction || mActiveTrigger->GetTriggerAction()) ? mActiveTrigger.get() : nullptr;
}

void ScriptRuntimeBase::ClearActiveTriggerAction() {
    if (mActiveTrigger) mActiveTrigger->ReleaseTriggerAction();
}

TriggerState* ScriptRuntimeBase::FindTriggerState(bool keystrokesOnly) const {
    return FindTopmost(*this, [&](const TriggerState& state) {
        return !keystrokesOnly || state.GetTriggerID() == TriggerEvent::kOnObjectKeystroke ||
               state.GetTriggerID() == TriggerEvent::kOnLayoutKeystroke;
    });
}

TriggerState* ScriptRuntimeBase::FindTriggerStateByTriggerID(uint16_t, const HBAbstractKey& object) const {
    return FindTopmost(*this, [&](const TriggerState& state) {
        // kNoObjectKey accepts the topmost state of any kind. It needs its own test, since
        // IsOnPanelSwitchFired is false for that key.
        return object == LayoutObject::kNoObjectKey || state.IsOnPanelSwitchFired(object);
    });
}

bool ScriptRuntimeBase::IsOnPanelSwitchFired(const HBAbstractKey& object) const {
    const auto fired = [&](const TriggerState& state) { return state.IsOnPanelSwitchFired(object); };
    return (mActiveTrigger && fired(*mActiveTrigger)) || FindTopmost(*this, fired);
}

// Walks down from the top of the stack and stops at the first frame that has started or has no
// trigger state. With A started and B, then C, pushed on it unstarted, the result is B: C runs
// first, so what B holds waits for both scripts.
TriggerState* ScriptRuntimeBase::BottomQueuedTriggerState() const {
    TriggerState* lowest = nullptr;
    for (const Frame& frame : mModel.mStack | std::views::reverse) {
        if (!frame->HasTriggerState() || frame->HasStarted()) break;
        lowest = frame->GetTriggerState();
    }
    return lowest;
}

void ScriptRuntimeBase::CaptureTriggerAction(std::unique_ptr<TriggerAction> action, const ActiveObjectState* state,
                                             bool replace) {
    TriggerState* queued = BottomQueuedTriggerState();
    // The first action captured wins unless `replace` is set. An action that finds no place is
    // destroyed on return.
    if (queued && (replace || !queued->GetTriggerAction())) queued->CaptureTriggerAction(std::move(action), state);
}

void ScriptRuntimeBase::CaptureActiveState(const ActiveObjectState& state) {
    if (TriggerState* queued = BottomQueuedTriggerState()) queued->GetActiveObjectState() = state;
}

void ScriptRuntimeBase::ClearTriggerFlags(TFWindowModel& window, TriggerFlags flags) {
    window.RemoveTriggerFlags(flags);
    const auto clear = [&](TriggerState* state) {
        // A flag left in a state would be taken off the window again when that state is destroyed,
        // even if it had been set anew since.
        if (state && state->GetTriggerWindow() == &window) state->ClearFlags(flags);
    };
    clear(mActiveTrigger.get());
    if (!mTriggerOnStack) return;
    for (const Frame& frame : mModel.mStack) clear(frame->GetTriggerState());
}

void ScriptRuntimeBase::ClearFileClosingFlags() {
    for (const Frame& frame : mModel.mStack) {
        const TriggerState* state = frame->GetTriggerState();
        const TFWindowModel* window = state ? state->GetTriggerWindow() : nullptr;
        if (window) window->GetFileUser().ClearStateFlags(TFFileUser::kClosing);
    }
}

void ScriptRuntimeBase::DoTriggerAction() {
    // A nested call made while an action is being performed returns at once and leaves the work to
    // this loop.
    while (mActiveTrigger && !mPerformingTriggerAction) {
        {
            const ScopedSetter performing(mPerformingTriggerAction, true);
            mActiveTrigger->PostProcess();
            // The action is fetched only now, since PostProcess may have led to its release.
            if (TriggerAction* action = mActiveTrigger->GetTriggerAction()) action->Cleanup(*mActiveTrigger);
        }
        // The chain is detached first, because destroying the head would destroy all that hangs
        // from it.
        std::unique_ptr<TriggerState> rest = mActiveTrigger->ExtractTriggerStateChain();
        mActiveTrigger.reset();
        // If the action has fired another trigger, the rest waits for that script too.
        if (ScriptStackElement* queued = rest ? GetNextStackElement(true) : nullptr) {
            static_cast<ScriptStackElementScript*>(queued)->AddToTriggerStateChain(std::move(rest));
            mTriggerOnStack = true;
        }
        mActiveTrigger = std::move(rest);
    }
}

void ScriptRuntimeBase::DropActiveTriggers() {
    // One that is being performed has to last until that returns.
    if (mPerformingTriggerAction) {
        // The detached chain is discarded here, so DoTriggerAction finds no rest when the action
        // returns.
        mActiveTrigger->ExtractTriggerStateChain();
    } else {
        mActiveTrigger.reset();
    }
}

}  // namespace Zelto
