// A window's modes, and the script triggers of its layout.

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DocumentPrefs.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/runtime/ActiveObjectState.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"
#include "engine/session/webviewer/WebViewerManager.h"

namespace Zelto {
namespace {

// Asks again for a mode switch that a trigger script held up. It carries nothing but the target
// mode, so the second attempt passes true for both switches, whatever the first call was given.
class SetUserModeTrigger : public TriggerAction {
public:
    explicit SetUserModeTrigger(UserMode mode) : mMode(mode) {}

    using TriggerAction::PerformAction;
    void PerformAction(TFWindowModel& window) override { window.SetUserMode(mMode, true, true); }

private:
    UserMode mMode;
};

/// 0 for the modes in which no trigger runs.
uint32_t GetTriggerModeFlag(UserMode mode) {
    switch (mode) {
        case UserMode::kBrowse: return ScriptTrigger::kBrowseMode;
        case UserMode::kFind: return ScriptTrigger::kFindMode;
        case UserMode::kPreview: return ScriptTrigger::kPreviewMode;
        default: return 0;
    }
}

}  // namespace

// Modes

DBError TFWindowModel::SetUserMode(UserMode mode, bool haltPausedScript, bool fireEnterTriggers) {
    // Asking for the present mode does no more than honour a step's pause. Find is let through:
    // entering it again sets up the requests and reloads the layout, but fires no mode triggers,
    // since the mode does not change.
    if (mode == mMode && mode != UserMode::kFind) {
        PauseIfStepAsks();
        return {};
    }
    const DBError error = LeaveMode(mode);
    if (error == Error::kDeferredByTrigger) {
        GetScriptRuntime().CaptureTriggerAction(std::make_unique<SetUserModeTrigger>(mode), nullptr, true);
    }
    if (error) return error;
    // Going into or out of printing swaps mMode and nothing else. The layout is not reloaded, no
    // mode triggers fire, and mDataMode stays as SwitchMode last set it.
    if (mode == UserMode::kPrinting || mMode == UserMode::kPrinting) {
        mMode = mode;
    } else {
        SwitchMode(mode, haltPausedScript, fireEnterTriggers);
    }
    return {};
}

// Works outwards: the active object first, then the OnModeExit trigger, then ExitMode, and in
// layout mode the popover last. The first failure stops the rest, and a trigger script that has
// started counts as one.
DBError TFWindowModel::LeaveMode(UserMode next) {
    const bool designing = IsInMode(UserMode::kLayout);
    if (DBError error = designing ? DBError(GetActive().Exit(false)) : LeaveActiveObject(false)) return error;
    if (mMode != UserMode::kPrinting && next != UserMode::kPrinting) {
        if (next != mMode && CallScriptTrigger(TriggerEvent::kOnModeExit, TriggerFlag::kModeExit)) {
            return Error::kDeferredByTrigger;
        }
        if (DBError error = ExitMode()) return error;
    }
    return designing ? DBError(GetActive().ExitPopover(false)) : DBError();
}

void TFWindowModel::SwitchMode(UserMode mode, bool haltPausedScript, bool fireEnterTriggers) {
    const UserMode previous = std::exchange(mMode, mode);
    const bool changed = mode != previous;
    const bool finding = mode == UserMode::kFind;
    // Holds back OnLayoutSizeChange until this method returns, since
    // ReportLayoutSizeChangeIfNeeded queues nothing while the flag is set.
    const ScopedTriggerFlag quiet(*this, changed ? TriggerFlag::kLayoutSizeChange : TriggerFlag::kNone);
    mDataMode = mode;
    EnterMode();
    LoadLayout(true);
    // Halting has to come before PauseIfStepAsks. The other way round, a pause that the current
    // step asks for would be taken for the old one and halted.
    if (ScriptRuntimeBase& runtime = GetScriptRuntime(); haltPausedScript && changed && runtime.IsPaused()) {
        runtime.HaltScript();
    }
    PauseIfStepAsks();
    mDataEntryModel->SetMode(finding);
    if (changed) {
        // With kRecordLoad set, CallScriptTrigger refuses OnRecordLoad while the nearest row is
        // being found. The flags are then removed, or the same check would refuse the two triggers
        // queued below.
        AddTriggerFlags(TriggerFlag::kRecordLoad);
        mDataEntryModel->GotoNearestRow(finding);
        RemoveTriggerFlags(TriggerFlag::kModeEnter | TriggerFlag::kModeExit | TriggerFlag::kRecordLoad);
        if (fireEnterTriggers) {
            QueueScriptTrigger(TriggerEvent::kOnModeEnter, TriggerFlag::kModeEnter);
            QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
        }
        mPreviousMode = previous;
    }
    OnModeChange(previous);
}

// Also called when the mode does not change, so a step with the pause flag pauses even if the
// window is already in the right mode.
void TFWindowModel::PauseIfStepAsks() {
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (runtime.IsScript() && runtime.GetCurrentStep().Has(StepFlag::kPause))
        runtime.PauseScript(false, ScriptRuntimeBase::kIndefinitePause);
}

// Depends on mMode being the new mode already, whereas ExitMode depends on it still being the old
// one.
void TFWindowModel::EnterMode() {
    if (IsInMode(UserMode::kFind)) mDataEntryModel->SetupRequestSet(false, false);
}

DBError TFWindowModel::ExitMode() {
    if (IsInMode(UserMode::kFind)) mDataEntryModel->SetupRequestSet(false, false);
    return {};
}

void TFWindowModel::OnModeChange(UserMode previous) {
    DataEntryView::OnModeChange();
    if (mWebViewers) mWebViewers->OnModeChange(previous);
}

// Looks for the object to enter while the old one is still active, unless that is a portal, then
// switches to Find and goes there. After a deferral at any step, the runtime is given the state
// from before the call.
DBError TFWindowModel::EnterFindMode(bool newRequests) {
    const ActiveObjectState before(*this);
    // GotoObject gets at most row 1: a search that gives row 5 ends up in row 1, and row 0 stays
    // 0.
    int64_t row = 0;
    HBAbstractKey object = LayoutObject::kNoObjectKey;
    int16_t repetition = 1;
    if (GetActive().GetKind() != ActiveObjectBase::Kind::kPortal) {
        mDataEntryModel->GetObjectByTabOrder(before, row, object, repetition, false, false, NavigationFlag::kDefault);
    }

    DBError error = newRequests ? StartNewRequests() : DBError();
    if (!error) error = SetUserMode(UserMode::kFind, true, true);
    if (!error) {
        if (object == LayoutObject::kNoObjectKey) {
            constexpr uint32_t kAsUser = NavigationFlag::kDefault & ~NavigationFlag::kScriptOverride;
            mDataEntryModel->GetObjectByTabOrder(before, row, object, repetition, true, true, kAsUser);
        }
        // The mode has been entered, whether or not the object can be.
        const DBError entering = mDataEntryModel->GotoObject(object, repetition, std::min<int64_t>(row, 1));
        if (entering == Error::kDeferredByTrigger) error = entering;
    }
    if (error == Error::kDeferredByTrigger) GetScriptRuntime().CaptureActiveState(before);
    return error;
}

// Clears the old requests before a step's stored ones are read into mFindRequests, as the other
// order would wipe them. A failed abort or exit returns before anything is cleared.
DBError TFWindowModel::StartNewRequests() {
    if (DBError error = IsInMode(UserMode::kFind) ? mDataEntryModel->Abort(false) : DBError()) return error;
    if (DBError error = GetActive().Exit(false)) return error;
    ClearAllRequestSets();
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (const auto list = runtime.GetCurrentListPtr(); list && runtime.GetCurrentStep().Has(StepFlag::kRestore)) {
        runtime.GetCurrentStep().GetFindRequestSet(*list, *mFindRequests);
    }
    mDataEntryModel->SetupRequestSet(true, true);
    return {};
}

// Stops at the first exit that fails or starts a script, so OnLayoutExit is not tried in a call
// where OnModeExit has started one. A repeated call gets past OnModeExit when CallScriptTrigger
// declines it, as it does while kModeExit is set.
DBError TFWindowModel::OnCloseWindow() {
    if (DBError error = GetActive().Exit(true)) return error;
    const DocumentPrefs& prefs = mFile->GetPreferences();
    const bool hasCloseScript = !prefs.lastWindowCloseScript.empty() || !prefs.windowCloseScript.empty();
    if (hasCloseScript && mFile->NoMoreWindow(this) && !GetScriptRuntime().CorrectUserMode(this)) {
        return Error::kUserCanceled;
    }
    if (CallScriptTrigger(TriggerEvent::kOnModeExit, TriggerFlag::kModeExit)) return Error::kDeferredByTrigger;
    if (DBError error = ExitMode()) return error;
    return CallScriptTrigger(TriggerEvent::kOnLayoutExit, TriggerFlag::kLayoutExit) ? Error::kDeferredByTrigger
                                                                                    : Error::kNone;
}

// Triggers

bool TFWindowModel::TriggerAllowedInCurrentMode(const ScriptTrigger* trigger) const {
    return trigger && trigger->HasFlag(GetTriggerModeFlag(mMode));
}

const ScriptTrigger* TFWindowModel::GetScriptTrigger(const LayoutObject* object, uint16_t event) const {
    const ScriptTrigger* trigger = object ? object->GetScriptTrigger(event) : GetLayout().GetScriptTrigger(event);
    return TriggerAllowedInCurrentMode(trigger) && GetScriptRuntime().AllowTriggers(*mFile, true) ? trigger : nullptr;
}

// True means that a script was started, which LeaveMode and OnCloseWindow take as the sign to
// stop. A flag already set, no trigger, a wrong mode and a failed start all give false, so the
// caller carries on.
bool TFWindowModel::CallScriptTrigger(uint16_t event, TriggerFlags flags, const LayoutObject* object) {
    const ScriptTrigger* trigger = HasTriggerFlags(flags) ? nullptr : GetScriptTrigger(object, event);
    if (!trigger) return false;
    // Opening the script's file may reload the layout, and the trigger with it.
    const HBAbstractKey fileReference = trigger->GetFileRefKey();
    const HBAbstractKey script = trigger->GetScriptKey();
    const DBCalcFormulaPtr parameter = trigger->GetParamFormula();

    ScriptRuntimeBase& runtime = GetScriptRuntime();
    const DBError error = StartTriggerScript(*this, event, flags, [&](std::unique_ptr<TriggerState> state) {
        return runtime.ResolveScriptFileAndCallScript(*this, fileReference, script, parameter.get(), std::move(state));
    });
    mSession.HandleError(error);
    runtime.SetLastError({}, false, false);
    return !error;
}

// Nothing waits in a queue here: the trigger goes to CallScriptTrigger before this returns.
bool TFWindowModel::QueueScriptTrigger(uint16_t event, TriggerFlags flags, const LayoutObject* object) {
    return CallScriptTrigger(event, flags, object);
}

// Tries the active object, then the open popover, then the layout. `flag` tells which level
// answered and has a meaning only beside a non-null result. With kObjectKeystroke set, the objects
// are skipped and the layout gets its turn; with kLayoutKeystroke set, nothing is left to try.
const ScriptTrigger* TFWindowModel::GetKeystrokeScriptTrigger(TriggerFlags& flag) const {
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (IsInMode(UserMode::kLayout) || HasTriggerFlags(TriggerFlag::kLayoutKeystroke) || runtime.IsRunning() ||
        runtime.IsStartPending() || (runtime.IsPausedByDebugger() && runtime.IsTriggerOnStack())) {
        return nullptr;
    }
    if (!HasTriggerFlags(TriggerFlag::kObjectKeystroke)) {
        const ActiveObjectBase& active = GetActive();
        const bool isEntered = !HasTriggerFlags(TriggerFlag::kObjectKeystrokeBlocked) &&
                               active.GetOwner() == ActiveObjectBase::Owner::kDataEntry;
        const LayoutObject* const candidates[] = {isEntered ? active.GetOriginalLayoutObj() : nullptr,
                                                  GetLayout().GetObjectStore().GetActivePopover()};
        for (const LayoutObject* object : candidates) {
            // A null candidate must not reach GetScriptTrigger, which would look up the layout's
            // trigger and have it reported as an object's.
            if (const auto* trigger = object ? GetScriptTrigger(object, TriggerEvent::kOnObjectKeystroke) : nullptr) {
                flag = TriggerFlag::kObjectKeystroke;
                return trigger;
            }
        }
    }
    flag = TriggerFlag::kLayoutKeystroke;
    return GetScriptTrigger(nullptr, TriggerEvent::kOnLayoutKeystroke);
}

TriggerState* TFWindowModel::GetActiveTriggerState() const {
    TriggerState* state = GetScriptRuntime().GetActiveTriggerState(true);
    return state && state->GetTriggerWindow() == this ? state : nullptr;
}

TFWindowModel::SizeSnapshot TFWindowModel::TakeSizeSnapshot() const {
    CoordRect frame, content;
    GetWindowRects(frame, content, true);
    return {content.width.AsInt(),
            content.height.AsInt(),
            IsStatusAreaVisible(),
            IsFormattingBarVisible(),
            GetLayout().HasLayoutFlag(LayoutFlag::kShowTextRuler),
            GetLayout().GetKey()};
}

void TFWindowModel::RememberStateForChangeTriggers() { mSizeSnapshot = TakeSizeSnapshot(); }

// A new content size counts on any layout, but changed bars count only on the same one. If the
// ruler appears because another layout was loaded and the content stays 800 by 600, nothing is
// queued.
void TFWindowModel::ReportLayoutSizeChangeIfNeeded() {
    const SizeSnapshot now = TakeSizeSnapshot();
    const SizeSnapshot& then = mSizeSnapshot;
    const bool resized = now.width != then.width || now.height != then.height;
    const bool barsChanged =
        now.statusArea != then.statusArea || now.formattingBar != then.formattingBar || now.ruler != then.ruler;
    bool remember = true;
    if (ValidateLayoutSizeChange(now, remember) && (resized || (barsChanged && now.layout == then.layout)) &&
        !HasTriggerFlags(TriggerFlag::kLayoutSizeChange) &&
        GetScriptTrigger(nullptr, TriggerEvent::kOnLayoutSizeChange)) {
        QueueScriptTrigger(TriggerEvent::kOnLayoutSizeChange, TriggerFlag::kLayoutSizeChange);
    }
    // The snapshot moves on even if the trigger was held back, so a resize during a mode switch is
    // not reported later. It is taken afresh, as a script may have changed the window since `now`.
    if (remember) RememberStateForChangeTriggers();
}

}  // namespace Zelto
