#pragma once

#include <cstdint>

namespace Zelto {

/// What a debugger or a status display implements to follow a script runtime.
class ScriptRuntimeUIObserver {
public:
    enum Update : uint32_t {
        kDebugStateChanged = 1,
        kLastErrorChanged = 2,  ///< Or the pause-on-error switch.
        kTriggerSwitchChanged = 3,
        kCurrentFrameChanged = 4,
        kScriptAdvanced = 6,  ///< A script was pushed, or a step has run.
        kHalted = 11,
    };

    virtual ~ScriptRuntimeUIObserver() = default;
    virtual void HandleScriptRuntimeUpdate(Update code) = 0;
};

/// Tells whether an error was recorded while it was registered.
class ErrorChangeObserver : public ScriptRuntimeUIObserver {
public:
    void HandleScriptRuntimeUpdate(Update code) override { mChanged = mChanged || code == kLastErrorChanged; }
    bool HasChanged() const { return mChanged; }

private:
    bool mChanged = false;
};

}  // namespace Zelto
