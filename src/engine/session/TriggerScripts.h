#pragma once

#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFWindowModel.h"

#include <memory>

// What the session and its windows share in starting trigger scripts, and in holding them back.

namespace Zelto {

/// Has `call` hand a new trigger state to the runtime along with a script, and marks the trigger as running if it did.
template <class Call>
DBError StartTriggerScript(TFWindowModel& window, uint16_t event, TriggerFlags flags, Call call) {
    auto owned = std::make_unique<TriggerState>(window, event, flags);
    TriggerState& state = *owned;
    DBError error = call(std::move(owned));
    if (!error) state.Init(window);
    return error;
}

/// Keeps one trigger of a window from firing, for a scope.
class ScopedTriggerFlag {
public:
    ScopedTriggerFlag(TFWindowModel& window, TriggerFlags flag)
        : mWindow(window), mAdded(flag & ~window.GetTriggerFlags()) {
        mWindow.AddTriggerFlags(mAdded);
    }
    ScopedTriggerFlag(const ScopedTriggerFlag&) = delete;
    ScopedTriggerFlag& operator=(const ScopedTriggerFlag&) = delete;
    ~ScopedTriggerFlag() { mWindow.RemoveTriggerFlags(mAdded); }

private:
    TFWindowModel& mWindow;
    const TriggerFlags mAdded;
};

/// Switches all triggers off, for a scope.
class ScopedTriggersOff {
public:
    explicit ScopedTriggersOff(ScriptRuntimeBase& runtime)
        : mRuntime(runtime), mWereOn(runtime.GetMasterTriggerSwitch()) {
        mRuntime.SetMasterTriggerSwitch(false);
    }
    ScopedTriggersOff(const ScopedTriggersOff&) = delete;
    ScopedTriggersOff& operator=(const ScopedTriggersOff&) = delete;
    ~ScopedTriggersOff() { mRuntime.SetMasterTriggerSwitch(mWereOn); }

private:
    ScriptRuntimeBase& mRuntime;
    const bool mWereOn;
};

}  // namespace Zelto
