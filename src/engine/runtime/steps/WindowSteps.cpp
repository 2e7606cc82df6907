/*
 * Carries out the script steps that select, rename, close, zoom, undo in or redraw a window and
 * show or hide its bars. Steps that name their window look it up through GetLimitWindow and report
 * a missing one as an error; the others are handed a window that is already resolved. What to do
 * comes from the current step, mStep: its external ID gives the choice and its flags the options.
 * Selecting and closing also run between two hooks and move the runtime's target window.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <array>
#include "engine/layout/LayoutFlag.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/WindowTypes.h"

namespace Zelto {

// The steps that act on a window as a whole.

namespace {

namespace ShowHide = StepChoice::ShowHide;

// Must stay in ascending order: ZoomIn and ZoomOut stop at the first match, and DoZoomLevel
// indexes it by the distance of the step's choice from k25Percent, so the fixed choices have to
// follow the same order.
constexpr std::array<float, 8> kZoomFactors = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
constexpr int64_t kMinZoomPercent = 25;
constexpr int64_t kMaxZoomPercent = 400;

/// Show and hide set the state; every other choice switches it.
struct ShowHideChoice {
    bool toggle;
    bool visible;
};

// For a switching choice visible comes out false and means nothing, so callers pass both values on
// together.
ShowHideChoice ReadShowHide(int16_t choice) {
    return {choice != ShowHide::kShow && choice != ShowHide::kHide, choice == ShowHide::kShow};
}

// The comparison is strict, so 1.0 goes to 1.5 and an in-between 1.2 also goes to 1.5. At 4.0 or
// above nothing is larger and the result is 4.0.
float ZoomIn(float current) {
    for (const float factor : kZoomFactors) {
        if (factor > current) return factor;
    }
    return kZoomFactors.back();
}

// Walks from the largest factor down: 1.2 goes to 1.0, 1.0 to 0.75, and 0.25 or less ends at 0.25.
float ZoomOut(float current) {
    for (auto factor = kZoomFactors.rbegin(); factor != kZoomFactors.rend(); ++factor) {
        if (*factor < current) return *factor;
    }
    return kZoomFactors.front();
}

/// Between the two hooks with which an application hears of a step that selects, opens or closes a window.
template <typename Action>
auto AroundWindowChange(ScriptRuntimeBase& runtime, Action action) {
    runtime.OnBeforeWindowChange();
    auto result = action();
    runtime.OnAfterWindowChange();
    return result;
}

}  // namespace

// The name calculation is not evaluated when the step means the current window. Otherwise the text
// is tried as a window name first and as a UUID second, so a name wins over an equal UUID. With
// the file limit, a window of another file is not found, and having no current file gives null.
TFWindowModel* ScriptRuntimeBase::GetLimitWindow(int16_t slot) {
    if (mStep->GetExternalID() == StepChoice::Window::kCurrent) return GetWindow(true);
    DBData name;
    SolveCalculation(name, slot);
    const unistring text = name.GetAsUnistring();
    if (mStep->Has(StepFlag::kLimitToCurrentFile)) {
        const TFFileUser* file = GetFileUser();
        if (!file) return nullptr;
        TFWindowModel* window = file->GetWindowByName(text);
        return window ? window : file->GetWindowByUUID(text);
    }
    TFWindowModel* window = mSession.GetWindowByName(text);
    return window ? window : mSession.GetWindowByUUID(text);
}

DBError ScriptRuntimeBase::DoSelectWindow() {
    TFWindowModel* window = GetLimitWindow(StepSlot::Window::kName);
    if (!window) return Error::kWindowMissing;
    if (!window->IsConnected()) return Error::kCommandUnavailable;

    // While a document window is modal, no other window may be shown or made the target. The hooks
    // below still run in that case, but the window and the target are left as they are.
    const TFWindowModel* modal = mSession.GetLastModalDocWnd();
    DBError result;
    if (!window->IsValidActiveDocWindow()) {
        TFWindowModel* card = window->GetChildCardWindow();
        if (card && (!modal || modal == card)) window = card;
        result = Error::kCommandUnavailable;
    }
    AroundWindowChange(*this, [&] {
        if (!modal || modal == window) {
            window->ShowWindow();
            ResetTargetWindow(window);
        }
        // The value is not used; AroundWindowChange just needs something to hand back.
        return 0;
    });
    if (!CorrectUserMode(nullptr)) return Error::kCommandInvalid;
    return result;
}

DBError ScriptRuntimeBase::DoSetWindowTitle() {
    TFWindowModel* window = GetLimitWindow(StepSlot::Window::kName);
    // The title is worked out whether or not there is a window to take it.
    const unistring title = SolveText(StepSlot::Window::kNewTitle);
    if (!window) return Error::kWindowMissing;
    window->SetWindowName(title);
    return {};
}

DBError ScriptRuntimeBase::DoCloseWindow() {
    TFWindowModel* window = GetLimitWindow(StepSlot::Window::kName);
    if (!window) return Error::kWindowMissing;
    // With a modal window open, just that window or a card whose parent it is may be closed.
    if (const TFWindowModel* modal = mSession.GetLastModalDocWnd();
        modal && window != modal && window->GetCardWindowParent() != modal) {
        return Error::kCommandUnavailable;
    }
    return AroundWindowChange(*this, [&] {
        const DBError error = window->CloseWindow();
        SetFilesNeedIdle();
        // The target is given up once the window has really closed; after a failed close it stays
        // as it was.
        if (!error) ResetTargetWindow(nullptr);
        return error;
    });
}

void ScriptRuntimeBase::DoToggleWindowUI(TFWindowModel& window, bool statusArea) {
    if (statusArea) {
        const bool lock = mStep->Has(StepFlag::kLock);
        // A step without the lock flag unlocks the area. The view is told only when the lock
        // really changes, and this happens before the bar itself is shown, hidden or switched.
        if (window.HasFlag(WindowFlag::kStatusAreaLocked) != lock) {
            window.SetFlag(WindowFlag::kStatusAreaLocked, lock);
            window.OnViewChange();
        }
    }
    const ShowHideChoice choice = ReadShowHide(mStep->GetExternalID());
    window.SetWindowUI(choice.toggle, choice.visible, statusArea);
}

void ScriptRuntimeBase::DoToggleStatusArea(TFWindowModel& window) { DoToggleWindowUI(window, true); }

void ScriptRuntimeBase::DoToggleMenubar(TFWindowModel& window) { DoToggleWindowUI(window, false); }

DBError ScriptRuntimeBase::DoToggleTextRuler(TFWindowModel& window) {
    const ShowHideChoice choice = ReadShowHide(mStep->GetExternalID());
    return window.SetLayoutFlag(LayoutFlag::kShowTextRuler, choice.toggle, choice.visible);
}

// Starts from the present factor, so a choice that matches no branch keeps the zoom but still
// applies the lock flag.
DBError ScriptRuntimeBase::DoZoomLevel(TFWindowModel& window) {
    float factor = window.GetScaleFactor();
    const int16_t choice = mStep->GetExternalID();
    if (choice >= StepChoice::Zoom::k25Percent && choice <= StepChoice::Zoom::k400Percent) {
        factor = kZoomFactors[choice - StepChoice::Zoom::k25Percent];
    } else if (choice == StepChoice::Zoom::kIn) {
        factor = ZoomIn(factor);
    } else if (choice == StepChoice::Zoom::kOut) {
        factor = ZoomOut(factor);
    } else if (choice == StepChoice::Zoom::kByCalculation) {
        const int64_t percent = SolveNumber(StepSlot::kMain).AsLongLong();
        // Checked before anything is set, so a refused value leaves both lock and zoom alone: 150
        // becomes 1.5, while 20 or 500 ends in an error.
        if (percent < kMinZoomPercent || percent > kMaxZoomPercent) return Error::kCommandInvalid;
        factor = static_cast<float>(percent) / 100.0f;
    }
    window.SetZoomLock(mStep->Has(StepFlag::kLock));
    window.SetScaleFactor(factor);
    return {};
}

void ScriptRuntimeBase::DoUndoRedo(TFWindowModel& window) {
    switch (mStep->GetExternalID()) {
        case StepChoice::UndoRedo::kUndo: window.DoUndo(UndoManager::UndoDirection::kUndo); return;
        case StepChoice::UndoRedo::kRedo: window.DoRedo(); return;
        default:
            // Redo comes first, so after an undo the same step can bring the change back. With
            // nothing to redo it undoes, and with neither possible it does nothing.
            if (window.CanRedo()) {
                window.DoRedo();
            } else if (window.CanUndo()) {
                window.DoUndo(UndoManager::UndoDirection::kUndo);
            }
    }
}

void ScriptRuntimeBase::DoRefreshWindow(TFWindowModel& window) {
    window.RefreshWindow(mStep->Has(StepFlag::RefreshWindow::kFlushJoins),
                         mStep->Has(StepFlag::RefreshWindow::kFlushSQLData), true);
}

bool ScriptRuntimeBase::DoToggleTouchKeyboard(TFWindowModel& window) {
    switch (mStep->GetExternalID()) {
        case ShowHide::kShow: window.SetTouchKeyboard(true); break;
        case ShowHide::kHide: window.SetTouchKeyboard(false); break;
        case ShowHide::kToggle: window.SetTouchKeyboard(!window.HasTouchKeyboard()); break;
        default: break;
    }
    // Read back from the window, so the caller gets the actual state and not the requested one; an
    // unlisted choice changes nothing and just reports it.
    return window.HasTouchKeyboard();
}

DBError ScriptRuntimeBase::DoPageSetupForWindowModel(TFWindowModel& window) {
    // Without the restore flag there is nothing to apply, and the step succeeds without touching
    // the page format.
    if (mStep->Has(StepFlag::kRestore))
        mStep->GetPageFormatSpec(GetStepList(), window.GetFileUser().GetPageFormatCommon());
    return {};
}

}  // namespace Zelto
