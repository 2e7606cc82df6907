// The windows of an open file.

#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {
namespace {

// Goes down one level: a card on the card is not looked for. Null stays null.
TFWindowModel* CardOrSelf(TFWindowModel* window) {
    return window && window->GetChildCardWindow() ? window->GetChildCardWindow() : window;
}

bool HasOpenPopover(const TFWindowModel& window) {
    return !window.IsInMode(UserMode::kLayout) && window.GetLayout().GetObjectStore(true).GetActivePopover();
}

/// A window of `file` that edits something, or one of any file whose transaction holds records of `file`.
WindowFindIfFunctor FindWindowNeedingCommit(const TFFileUser& file, bool includeTransactions) {
    // The functor keeps a reference to the file and must not outlive it. The flag concerns the
    // file's own windows: an idle one gives false without it, while with it the transaction
    // decides. Windows of other files are judged by their transaction in both cases.
    return [&file, includeTransactions](TFWindowModel& window) {
        if (&window.GetFileUser() == &file) {
            if (window.GetActive().IsActive() || HasOpenPopover(window)) return true;
            if (!includeTransactions) return false;
        }
        return window.GetTransaction().IsHeld(file);
    };
}

// The active object is left first, then an open popover, and the layout is saved last. The first
// error ends the sequence, so no layout is saved while an edit is still pending.
DBError CommitWindow(TFWindowModel& window, bool saveLayout) {
    ActiveObjectBase& active = window.GetActive();
    if (DBError error = active.IsActive() ? active.Exit(false) : Error()) return error;
    if (DBError error = window.IsInMode(UserMode::kLayout) ? Error() : active.ExitPopover(false)) return error;
    return saveLayout ? window.SaveLayout() : DBError();
}

void UpdateWindowTitleFunc(TFWindowModel& window) {
    if (window.GetDisplayName() != window.GetWindowName()) window.SetDisplayName(window.GetNameWithHost());
}

}  // namespace

// A visible window moves to the front, and erasing it first keeps it from being listed twice. A
// hidden one takes its place from the session's order instead. That call comes before the lock,
// because RebuildWindowList takes the same lock itself.
void TFFileUser::AddWindow(TFWindowModel& window) {
    if (window.IsHidden()) return RebuildWindowList();
    const ExclusiveLockHolder lock(mWindowLock);
    std::erase(mWindows, &window);
    mWindows.push_front(&window);
}

void TFFileUser::RemoveWindow(TFWindowModel& window) {
    const ExclusiveLockHolder lock(mWindowLock);
    std::erase(mWindows, &window);
}

// The session's order becomes the order of this list, so a window must be known to the session
// beforehand or it drops out here. Without a session the list ends up empty.
void TFFileUser::RebuildWindowList() {
    const ExclusiveLockHolder lock(mWindowLock);
    mWindows.clear();
    const TFSession* session = GetEngineSession();
    if (!session) return;
    session->ForEachWindowDo([this](TFWindowModel& window) {
        if (&window.GetFileUser() == this) mWindows.push_back(&window);
    });
}

// Hands out a copy, so the caller can walk it without the lock. The pointers in it may be outdated
// once a window has closed.
std::vector<TFWindowModel*> TFFileUser::GetWindows() const {
    const SharedLockHolder lock(mWindowLock);
    return {mWindows.begin(), mWindows.end()};
}

size_t TFFileUser::GetWindowCount() const {
    const SharedLockHolder lock(mWindowLock);
    return mWindows.size();
}

size_t TFFileUser::GetVisibleWindowCount() const {
    const SharedLockHolder lock(mWindowLock);
    return mWindows.size() - std::ranges::count_if(mWindows, &TFWindowModel::IsHidden);
}

TFWindowModel* TFFileUser::GetWindowByIndex(size_t index) const {
    const SharedLockHolder lock(mWindowLock);
    return index < mWindows.size() ? mWindows[index] : nullptr;
}

TFWindowModel* TFFileUser::GetWindowByName(const unistring& name) const { return FindWindowIf(WindowMatchName(name)); }

TFWindowModel* TFFileUser::GetWindowByUUID(const unistring& uuid) const { return FindWindowIf(WindowMatchUUID(uuid)); }

TFWindowModel* TFFileUser::GetWindowByID(uint32_t id) const { return FindWindowIf(WindowMatchByID(id)); }

// Gives the first match from the front, or null. The test runs under the shared lock, so it must
// not add or remove windows.
TFWindowModel* TFFileUser::FindWindowIf(const WindowFindIfFunctor& matches) const {
    const SharedLockHolder lock(mWindowLock);
    const auto found = std::ranges::find_if(mWindows, [&](TFWindowModel* window) { return matches(*window); });
    return found == mWindows.end() ? nullptr : *found;
}

// The action runs on a copy of the list and without the lock, so it may open or close windows. For
// that reason each pointer is looked up again before use: if the action closes the second of three
// windows while handling the first, the second is skipped.
void TFFileUser::ForEachWindowDo(const WindowForEachFunctor& action) const {
    for (TFWindowModel* window : GetWindows()) {
        if (FindWindowIf(WindowValid(window))) action(*window);
    }
}

// Asks whether the file would be without windows once `window` is gone. With A alone in the list
// the answer for A is true; with A and B it is false.
bool TFFileUser::NoMoreWindow(const TFWindowModel* window) const {
    const SharedLockHolder lock(mWindowLock);
    return mWindows.empty() || (mWindows.size() == 1 && mWindows.front() == window);
}

TFWindowModel* TFFileUser::GetOwnModalWindow() const {
    const TFSession* session = GetEngineSession();
    TFWindowModel* modal = session ? CardOrSelf(session->GetLastModalDocWnd()) : nullptr;
    return modal && &modal->GetFileUser() == this ? modal : nullptr;
}

// With the flag, a candidate or its card wins over a modal window of this file, and the front of
// the list is the last resort. Without it, the front of the list is returned as it is, hidden or
// not.
TFWindowModel* TFFileUser::GetTopWindow(bool preferActive) const {
    if (preferActive) {
        if (TFWindowModel* candidate = FindWindowIf(&TFWindowModel::IsTopWindowCandidate)) return CardOrSelf(candidate);
        if (TFWindowModel* modal = GetOwnModalWindow()) return modal;
    }
    return GetWindowByIndex(0);
}

// The result can belong to another file, because the session's data access window is taken without
// a look at its file. GetDefaultWindow adds that test.
TFWindowModel* TFFileUser::GetContextWindow() const {
    const TFSession* session = GetEngineSession();
    if (!session) return nullptr;
    if (TFWindowModel* filtered = session->GetDataAccessWindow()) return filtered;
    TFWindowModel* modal = GetOwnModalWindow();
    return modal ? modal : GetTopWindow(true);
}

TFWindowModel* TFFileUser::GetDefaultWindow() const {
    TFWindowModel* window = GetContextWindow();
    return !window || &window->GetFileUser() == this ? window : GetTopWindow(true);
}

// `locale` is reset to a default one in both cases; the result tells whether system formats apply,
// which they also do when there is no window.
bool TFFileUser::GetSystemLocale(Locale& locale) const {
    locale = Locale();
    const TFWindowModel* window = GetContextWindow();
    return !window || window->HasFlag(WindowFlag::kUseSystemFormats);
}

Locale TFFileUser::GetDefaultWindowLocale() const {
    const TFWindowModel* window = GetDefaultWindow();
    return window ? window->GetLocale() : GetLocale();
}

void TFFileUser::UpdateWindowsTitle() {
    if (!IsHosted()) return;
    ForEachWindowDo(UpdateWindowTitleFunc);
}

// Without `force`, windows lacking the close style stay open. The first window that cannot be
// closed ends the loop with its error, and the rest remain.
DBError TFFileUser::CloseAllWindows(bool force) {
    const auto mayClose = [force](TFWindowModel& window) {
        return !window.IsReallyClosing() && (force || window.HasWindowStyle(WindowStyle::kClose));
    };
    // Closing the last window may release the last other reference to this file, while the loop
    // still needs it.
    const std::shared_ptr<DBFileUser> keepAlive = GetSharedPtr();
    // The search starts afresh each time, since closing one window can change the list.
    while (TFWindowModel* window = FindWindowIf(mayClose)) {
        // Cards close from the innermost outwards: if A shows card B and B shows card C, C closes
        // first, and B and A are found again in later rounds.
        while (window->GetChildCardWindow() && !window->GetChildCardWindow()->IsReallyClosing()) {
            window = window->GetChildCardWindow();
        }
        if (DBError error = window->GetSession().CloseWindow(*window, false)) return error;
    }
    return {};
}

// The script's open transaction is committed first, and if that fails no window is touched. The
// walk covers the session's windows rather than this file's list, because a window of another file
// may hold records of this one. The flag also decides whether layouts are saved.
DBError TFFileUser::CommitAllWindows(bool includeTransactions) {
    const TFSession* session = GetEngineSession();
    if (!session) return {};
    ScriptRuntimeBase& runtime = session->GetScriptRuntime();
    DBError result = runtime.IsTransactionOpen() ? runtime.ForceCommitTransaction() : DBError();
    // Each window is asked once: one that still holds records afterwards will not give them up for being asked again.
    const WindowFindIfFunctor needsCommit = FindWindowNeedingCommit(*this, includeTransactions);
    session->ForEachWindowDo([&](TFWindowModel& window) {
        if (!result && needsCommit(window)) result = CommitWindow(window, includeTransactions);
    });
    return result;
}

}  // namespace Zelto
