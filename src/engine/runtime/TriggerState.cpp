/*
 * Carries an interrupted operation from the firing of a trigger to its end. Init marks the window
 * with the state's flags, PostProcess performs or drops the captured action, and the destructor
 * settles whether the flags come off the window. Windows are held by ID and the file by a weak
 * pointer, so a state can outlive them and must look them up at each use. States form a chain in
 * which each owns the next.
 */
#include "engine/runtime/TriggerState.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

bool IsCloseTrigger(const TriggerState& state) {
    return state.GetTriggerID() == TriggerEvent::kOnLastWindowClose ||
           state.GetTriggerID() == TriggerEvent::kOnWindowClose;
}

/// Whether `queued` goes on with the operation of `active`, whose triggers must then not fire again.
bool Continues(const TriggerState& queued, const TriggerState& active) {
    if (queued.GetFlags() == active.GetFlags() && queued.GetTriggerWindow() == active.GetTriggerWindow()) return true;
    // Two close triggers match even if their flags or windows differ, provided the queued action
    // recognises the active one as the same.
    return IsCloseTrigger(queued) && IsCloseTrigger(active) && queued.GetTriggerAction() &&
           queued.GetTriggerAction()->IsTheSameAction(active.GetTriggerAction());
}

}  // namespace

void AppendTriggerState(std::unique_ptr<TriggerState>& chain, std::unique_ptr<TriggerState> state) {
    if (chain) {
        chain->AddToTriggerStateChain(std::move(state));
    } else {
        chain = std::move(state);
    }
}

TriggerState::TriggerState(TFWindowModel& window, uint16_t triggerID, TriggerFlags flags)
    : mSession(window.GetSession()),
      mSourceWindowID(window.GetWindowID()),
      mTriggerWindowID(window.GetWindowID()),
      mFile(window.GetFileUser().GetShared()),
      mTriggerID(triggerID),
      mFlags(flags),
      mActiveObject(window),
      mPanelObject(LayoutObject::kNoObjectKey),
      mCurrentPanel(LayoutObject::kNoObjectKey),
      mTargetPanel(LayoutObject::kNoObjectKey) {}

TriggerState::~TriggerState() {
    // With the window closed there are no flags left to release, and kCloseScriptPending is not
    // set either.
    if (TFWindowModel* window = GetTriggerWindow()) ReleaseFlags(*window);
}

void TriggerState::ReleaseFlags(TFWindowModel& window) {
    const ScriptRuntimeBase* runtime = mSession.FindScriptRuntime();
    // A processed state stands for itself here: std::unique_ptr::reset empties the runtime's
    // pointer before it runs this destructor, so the runtime could no longer name it.
    TriggerState* active = mProcessed ? this : runtime ? runtime->GetActiveTriggerState(true) : nullptr;
    if (active && active != this && !mInitialized && active->mTriggerWindowID == mTriggerWindowID) {
        // The script could not be called. The operation that is being finished must not try it over and over.
        window.AddTriggerFlags(mFlags);
        // The flags now belong to the active state, which deals with them when it is destroyed in
        // turn.
        active->mFlags |= mFlags;
        return;
    }
    const TriggerState* queued = runtime ? runtime->FindTriggerState(false) : nullptr;
    // If the topmost state on the stack continues the operation, the flags stay on the window for
    // that state to release.
    if (!active || !queued || !Continues(*queued, *active)) window.RemoveTriggerFlags(mFlags);
    if (mFlags & TriggerFlag::kLastWindowClose) window.GetFileUser().SetStateFlags(TFFileUser::kCloseScriptPending);
}

void TriggerState::Init(TFWindowModel& window) {
    window.AddTriggerFlags(mFlags);
    const ScriptRuntimeBase& runtime = mSession.GetScriptRuntime();
    TriggerState* active = runtime.GetActiveTriggerState(true);
    // Takes over the flags of the active state, so that its destruction does not lift them while
    // this trigger runs. With 1 there and 4 here, this state ends up with 5 and the active one
    // with 0.
    if (active && active->mTriggerWindowID == mTriggerWindowID) mFlags |= std::exchange(active->mFlags, 0);
    if (runtime.IsExecutingStep()) SaveTriggerAction();
    mInitialized = true;
}

void TriggerState::SaveTriggerAction() {
    ScriptRuntimeBase& runtime = mSession.GetScriptRuntime();
    // Without a current list mFromStep stays false, and the action itself is performed later.
    if (!runtime.GetCurrentListPtr()) return;
    mFromStep = true;
    if (const TFWindowModel* window = runtime.GetWindow(false)) mSourceWindowID = window->GetWindowID();
}

TFWindowModel* TriggerState::GetTriggerWindow() const { return mSession.FindWindowByID(mTriggerWindowID); }

TFWindowModel* TriggerState::GetSourceWindow() const { return mSession.FindWindowByID(mSourceWindowID); }

TFFileUser* TriggerState::GetTriggerFile() const {
    const std::shared_ptr<TFFileUser> file = mFile.lock();
    // A file user that no longer has a file counts as closed. The plain pointer returned does not
    // keep the object alive.
    return file && file->GetFile() ? file.get() : nullptr;
}

void TriggerState::CaptureTriggerAction(std::unique_ptr<TriggerAction> action, const ActiveObjectState* state) {
    mAction = std::move(action);
    if (state) mActiveObject = *state;
}

void TriggerState::PostProcess() {
    // mProcessed stays false without an action, so ReleaseFlags then asks the runtime for the
    // active state.
    if (!mAction) return;
    mProcessed = true;
    // mProceed starts out false, so an action is dropped unless something has allowed it. The
    // closing flag is then cleared whatever the action was.
    if (mProceed) {
        RetryTriggerAction();
    } else if (TFFileUser* file = GetTriggerFile()) {
        file->ClearStateFlags(TFFileUser::kClosing);
    }
}

void TriggerState::RetryTriggerAction() {
    if (!mAction) return;
    TFWindowModel* window = mFromStep ? GetSourceWindow() : GetTriggerWindow();
    // A closed window rules out running the step again, even for a state that came from one.
    if (!window) return mAction->PerformAction(GetTriggerFile());
    if (!mFromStep || !mAction->RetryScriptStep()) return mAction->PerformAction(*window);

    // On this route the step repeats the operation, so PerformAction is not called. BackupScript
    // has to come before DoNextStep for that step to be the next.
    ScriptRuntimeBase& runtime = mSession.GetScriptRuntime();
    runtime.BackupScript();
    runtime.ResumeScript();
    runtime.DoNextStep();
}

void TriggerState::AddToTriggerStateChain(std::unique_ptr<TriggerState> state) {
    TriggerState* last = this;
    while (last->mNext) last = last->mNext.get();
    // `state` keeps its own followers: adding C with D behind it to A and B gives A, B, C, D.
    last->mNext = std::move(state);
}

bool TriggerState::IsOnPanelSwitchFired(const HBAbstractKey& object) const {
    // States that are no panel switch hold kNoObjectKey, so without the first test that key would
    // match them all.
    return object != LayoutObject::kNoObjectKey && object == mPanelObject;
}

void TriggerState::SetTriggerPanelKeys(const HBAbstractKey& object, const HBAbstractKey& current,
                                       const HBAbstractKey& target) {
    mPanelObject = object;
    mCurrentPanel = current;
    mTargetPanel = target;
}

bool TriggerState::GetTriggerPanelKeys(HBAbstractKey& object, HBAbstractKey& current, HBAbstractKey& target) const {
    object = mPanelObject;
    current = mCurrentPanel;
    target = mTargetPanel;
    // The three results are written even when this returns false.
    return mPanelObject != LayoutObject::kNoObjectKey;
}

bool TriggerState::RelayOnPanelSwitchedInfo(TriggerState* other) const {
    if (!other || other->mTriggerID == TriggerEvent::kOnPanelSwitch) return false;
    other->SetTriggerPanelKeys(mPanelObject, mCurrentPanel, mTargetPanel);
    return true;
}

}  // namespace Zelto
