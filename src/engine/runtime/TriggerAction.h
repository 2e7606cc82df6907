#pragma once

namespace Zelto {

class TFFileUser;
class TFWindowModel;
class TriggerState;

/// What is left of an operation that has to wait for a trigger script. It is performed when that script has ended,
/// unless the script exits with a false result.
class TriggerAction {
public:
    virtual ~TriggerAction() = default;

    virtual void PerformAction(TFWindowModel& window) = 0;
    /// In place of the other when the trigger's window has closed. Null when the file has too.
    virtual void PerformAction(TFFileUser*) {}
    /// Called last, whether the action was performed or dropped.
    virtual void Cleanup(const TriggerState&) {}
    /// `other` may be null.
    virtual bool IsTheSameAction(const TriggerAction* /*other*/) const { return false; }
    /// Whether a script step that fired the trigger is run again, in place of the action.
    virtual bool RetryScriptStep() const { return true; }
};

}  // namespace Zelto
