#pragma once

#include "datacore/store/DBError.h"
#include "engine/script/ScriptStep.h"

#include <memory>

namespace Zelto {

class ActiveObjectState;
class ScriptRuntimeBase;
class TFWindowModel;
class TriggerAction;

/// What data entry in a window asks of the script runtime, and tells it.
class ScriptContext {
public:
    explicit ScriptContext(const TFWindowModel& window);

    ScriptRuntimeBase& GetRuntime() const { return mRuntime; }
    /// A single step that runs as a menu command does not count.
    bool IsScriptRunning() const;
    bool IsTriggerScriptPaused() const;
    /// Ends the script whose operation the user has cancelled, if it allows that.
    void AbortIfAllowed() const;

    /// kNone, and no flags, between steps.
    StepId GetStepId() const;
    bool StepHas(ScriptStep::StepFlags flags) const;

    /// Whether a script transaction is open in the window.
    bool InTransaction() const;
    /// Tells that transaction, if there is one, of the error, and returns it.
    DBError NoteInTransaction(const DBError& error) const;

    /// Has `action` performed after the trigger script that has just been started.
    void Defer(std::unique_ptr<TriggerAction> action, const ActiveObjectState* focus = nullptr) const;
    /// The same for an operation that the user has agreed to, so that a step which is run again does not ask again.
    void DeferConfirmed(std::unique_ptr<TriggerAction> action) const;

private:
    const TFWindowModel& mWindow;
    ScriptRuntimeBase& mRuntime;
};

}  // namespace Zelto
