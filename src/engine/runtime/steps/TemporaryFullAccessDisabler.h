#pragma once

#include "engine/runtime/ScriptRuntimeBase.h"

namespace Zelto {

/// Has a step of a script that runs with full access do something with the user's own rights, for a scope.
class TemporaryFullAccessDisabler {
public:
    explicit TemporaryFullAccessDisabler(ScriptRuntimeBase& runtime)
        : mRuntime(runtime), mHadFullAccess(runtime.IsRunningWithFullAccess()) {
        mRuntime.SetRunWithFullAccess(false);
    }
    TemporaryFullAccessDisabler(const TemporaryFullAccessDisabler&) = delete;
    TemporaryFullAccessDisabler& operator=(const TemporaryFullAccessDisabler&) = delete;
    ~TemporaryFullAccessDisabler() { mRuntime.SetRunWithFullAccess(mHadFullAccess); }

private:
    ScriptRuntimeBase& mRuntime;
    const bool mHadFullAccess;
};

}  // namespace Zelto
