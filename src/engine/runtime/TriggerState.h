#pragma once

#include "datacore/store/Keys.h"
#include "engine/runtime/ActiveObjectState.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/session/TriggerFlags.h"

#include <cstdint>
#include <memory>

namespace Zelto {

class TFFileUser;
class TFSession;
class TFWindowModel;

/// One firing of a trigger, and the rest of the operation that it interrupted. The frame of the trigger script owns it
/// until that script ends; then the runtime does, until the action has been performed or dropped.
class TriggerState {
public:
    /// `triggerID` is a TriggerEvent.
    TriggerState(TFWindowModel& window, uint16_t triggerID, TriggerFlags flags);
    TriggerState(const TriggerState&) = delete;
    TriggerState& operator=(const TriggerState&) = delete;
    /// Lets the window fire the trigger again.
    ~TriggerState();

    /// For the window, once the script has been called: the trigger counts as running from here on.
    void Init(TFWindowModel& window);
    /// Notes that the running script step fired the trigger, and so is to be run again.
    void SaveTriggerAction();

    uint16_t GetTriggerID() const { return mTriggerID; }
    TriggerFlags GetFlags() const { return mFlags; }
    void ClearFlags(TriggerFlags flags) { mFlags &= ~flags; }
    bool IsInitialized() const { return mInitialized; }
    bool IsFromScriptStep() const { return mFromStep; }
    // Each is null once it has closed.
    TFWindowModel* GetTriggerWindow() const;
    TFWindowModel* GetSourceWindow() const;
    TFFileUser* GetTriggerFile() const;

    // The deferred action

    /// Null when there is none.
    TriggerAction* GetTriggerAction() const { return mAction.get(); }
    /// Null unless it is of that class.
    template <class Action>
    Action* GetTriggerAction() const {
        return dynamic_cast<Action*>(mAction.get());
    }
    /// Both may be null; without `state`, the one that was captured stays.
    void CaptureTriggerAction(std::unique_ptr<TriggerAction> action, const ActiveObjectState* state);
    std::unique_ptr<TriggerAction> ReleaseTriggerAction() { return std::move(mAction); }
    ActiveObjectState& GetActiveObjectState() { return mActiveObject; }
    const ActiveObjectState& GetActiveObjectState() const { return mActiveObject; }

    /// Whether the script has allowed the action.
    bool GetProceed() const { return mProceed; }
    void SetProceed(bool proceed) { mProceed = proceed; }
    /// False once the user has been asked about the operation.
    bool GetConfirmation() const { return mConfirmation; }
    void SetConfirmation(bool confirm) { mConfirmation = confirm; }
    /// Whether the record whose exit was deferred is to be committed.
    bool GetCommitDecision() const { return mCommitDecision; }
    void SetCommitDecision(bool commit) { mCommitDecision = commit; }

    /// Performs the action if the script has allowed it.
    void PostProcess();
    void RetryTriggerAction();

    // The states that are processed after this one

    void AddToTriggerStateChain(std::unique_ptr<TriggerState> state);
    std::unique_ptr<TriggerState> ExtractTriggerStateChain() { return std::move(mNext); }

    // The switch of a tab or slide control

    bool IsOnPanelSwitchFired(const HBAbstractKey& object) const;
    void SetTriggerPanelKeys(const HBAbstractKey& object, const HBAbstractKey& current, const HBAbstractKey& target);
    /// False when this is no panel switch.
    bool GetTriggerPanelKeys(HBAbstractKey& object, HBAbstractKey& current, HBAbstractKey& target) const;
    /// Copies the keys, unless `other` is null or a panel switch itself.
    bool RelayOnPanelSwitchedInfo(TriggerState* other) const;

private:
    void ReleaseFlags(TFWindowModel& window);

    TFSession& mSession;
    uint32_t mSourceWindowID;
    uint32_t mTriggerWindowID;
    std::weak_ptr<TFFileUser> mFile;
    uint16_t mTriggerID;
    TriggerFlags mFlags;
    std::unique_ptr<TriggerAction> mAction;
    bool mProceed = false;
    bool mInitialized = false;
    bool mProcessed = false;
    std::unique_ptr<TriggerState> mNext;
    ActiveObjectState mActiveObject;
    bool mCommitDecision = true;
    bool mConfirmation = true;
    bool mFromStep = false;
    HBAbstractKey mPanelObject;
    HBAbstractKey mCurrentPanel;
    HBAbstractKey mTargetPanel;
};

/// Makes `state`, which may be null, the last of a chain, which may be empty.
void AppendTriggerState(std::unique_ptr<TriggerState>& chain, std::unique_ptr<TriggerState> state);

}  // namespace Zelto
