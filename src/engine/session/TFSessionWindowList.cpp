// The session's lists of windows.

#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {
namespace {

using WindowList = std::deque<TFWindowModel*>;

// Takes no lock itself, so the caller must hold mWindowLock, as AddWindow does. Windows are
// compared by address.
bool Contains(const WindowList& windows, const TFWindowModel* window) {
    return std::ranges::find(windows, window) != windows.end();
}

// Keeps the order of the list, which FindWrongOrder depends on when it compares two results place
// by place.
std::vector<TFWindowModel*> OfStyle(const WindowList& windows, DocWndAdvancedStyle style) {
    std::vector<TFWindowModel*> chosen;
    std::ranges::copy_if(windows, std::back_inserter(chosen),
                         [style](const TFWindowModel* window) { return window->HasWindowStyle(style); });
    return chosen;
}

}  // namespace

// Adding a window that is already in either list does nothing, so a window never stands in both or
// twice in one, and its file user is told of it once.
void TFSession::AddWindow(TFWindowModel& window) {
    {
        const ExclusiveLockHolder lock(mWindowLock);
        if (Contains(mVisibleWindows, &window) || Contains(mHiddenWindows, &window)) return;
        // The visible list runs from front to back. With A shown and B minimized, the list is [A,
        // B]; adding a shown C gives [C, A, B], while adding a minimized C gives [A, B, C].
        if (window.GetVisibleState() == VisibleState::kMinimized) {
            mVisibleWindows.push_back(&window);
        } else if (window.IsHidden()) {
            mHiddenWindows.push_back(&window);
        } else {
            mVisibleWindows.push_front(&window);
        }
    }
    // The file user is told after the lock has been released, so its code does not run under
    // mWindowLock.
    window.GetFileUser().AddWindow(window);
}

// False means that the window was in neither list; its file user is then not told either.
bool TFSession::RemoveWindow(TFWindowModel& window) {
    {
        const ExclusiveLockHolder lock(mWindowLock);
        if (std::erase(mVisibleWindows, &window) + std::erase(mHiddenWindows, &window) == 0) return false;
    }
    window.GetFileUser().RemoveWindow(window);
    return true;
}

// Visible windows come first, then hidden ones. GetWindowByIndex counts in the same order, so an
// index from GetWindowIndex fits it as long as the lists do not change in between.
std::vector<TFWindowModel*> TFSession::CopyWindowList() const {
    const SharedLockHolder lock(mWindowLock);
    std::vector<TFWindowModel*> windows(mVisibleWindows.begin(), mVisibleWindows.end());
    windows.insert(windows.end(), mHiddenWindows.begin(), mHiddenWindows.end());
    return windows;
}

size_t TFSession::GetWindowCount() const {
    const SharedLockHolder lock(mWindowLock);
    return mVisibleWindows.size() + mHiddenWindows.size();
}

TFWindowModel* TFSession::GetWindowByIndex(size_t index) const {
    const SharedLockHolder lock(mWindowLock);
    if (index < mVisibleWindows.size()) return mVisibleWindows[index];
    // Cannot wrap below zero, since index is at least the visible count here. With 3 visible and 2
    // hidden windows, index 4 becomes hidden place 1, and index 5 becomes 2, which gives null.
    index -= mVisibleWindows.size();
    return index < mHiddenWindows.size() ? mHiddenWindows[index] : nullptr;
}

uint32_t TFSession::GetWindowIndex(const TFWindowModel& window) const {
    const std::vector<TFWindowModel*> windows = CopyWindowList();
    const auto found = std::ranges::find(windows, &window);
    return found == windows.end() ? kNoWindowIndex : static_cast<uint32_t>(found - windows.begin());
}

// The functor runs while the shared lock is held, so it must not add or remove windows, which
// needs the lock exclusively. Visible windows are tried first, front to back.
TFWindowModel* TFSession::FindWindowIf(const WindowFindIfFunctor& matches) const {
    const SharedLockHolder lock(mWindowLock);
    for (const WindowList* windows : {&mVisibleWindows, &mHiddenWindows}) {
        for (TFWindowModel* window : *windows) {
            if (matches(*window)) return window;
        }
    }
    return nullptr;
}

void TFSession::ForEachWindowDo(const WindowForEachFunctor& action) const {
    for (TFWindowModel* window : CopyWindowList()) {
        // An earlier action may have removed a window that is still in the copy, so each pointer
        // is looked up in the current lists before it is used. The action itself runs without the
        // lock and may change the lists; windows added meanwhile are not visited.
        if (FindWindowIf(WindowValid(window))) action(*window);
    }
}

TFWindowModel* TFSession::GetWindowByName(const unistring& name) const { return FindWindowIf(WindowMatchName(name)); }

TFWindowModel* TFSession::GetWindowByUUID(const unistring& uuid) const { return FindWindowIf(WindowMatchUUID(uuid)); }

TFWindowModel* TFSession::GetWindowByFile(const UniversalPath& path) const {
    return FindWindowIf(WindowMatchFile(path));
}

TFWindowModel* TFSession::FindWindowByID(uint32_t id) const { return FindWindowIf(WindowMatchByID(id)); }

TFWindowModel* TFSession::FindWindowAsCardParent() const {
    // Minimized windows stand behind all other visible ones.
    const SharedLockHolder lock(mWindowLock);
    if (mVisibleWindows.empty()) return nullptr;
    TFWindowModel* front = mVisibleWindows.front();
    return front->GetVisibleState() == VisibleState::kMinimized ? nullptr : front;
}

size_t TFSession::GetModalDocWndCount() const {
    const SharedLockHolder lock(mWindowLock);
    return mModalWindowIDs.size();
}

TFWindowModel* TFSession::GetLastModalDocWnd() const {
    const SharedLockHolder lock(mWindowLock);
    return mModalWindowIDs.empty() ? nullptr : FindWindowByID(mModalWindowIDs.back());
}

// Keeps the id and not the pointer, so once the window has left the lists GetLastActiveDocWnd
// finds nothing. No window has the id 0, which therefore stands for none.
void TFSession::SetLastActiveDocWnd(const TFWindowModel* window) {
    mLastActiveWindowID = window ? window->GetWindowID() : 0;
}

TFWindowModel* TFSession::GetLastActiveDocWnd() const { return FindWindowByID(mLastActiveWindowID); }

void TFSession::TakeWindowsOrderSnapshot() {
    {
        const ExclusiveLockHolder lock(mWindowLock);
        mWindowOrderSnapshot.clear();
    }
    // Called between the two locked steps, with no lock held. The snapshot is empty at this point,
    // so FindWrongOrder reports nothing until the new order is stored below.
    OnWindowListChanged();
    const ExclusiveLockHolder lock(mWindowLock);
    mWindowOrderSnapshot = mVisibleWindows;
}

// Compares the snapshot with the present order separately for each style, and reports the first
// window found to have come forward. The two output pointers are set only when the result is true.
bool TFSession::FindWrongOrder(TFWindowModel*& moved, TFWindowModel*& stoodBehind, bool skipDialogs) const {
    const SharedLockHolder lock(mWindowLock);
    for (const DocWndAdvancedStyle style : {WindowStyle::kFloating, WindowStyle::kDocument, WindowStyle::kDialog}) {
        if (skipDialogs && style == WindowStyle::kDialog) break;
        const std::vector<TFWindowModel*> before = OfStyle(mWindowOrderSnapshot, style);
        const std::vector<TFWindowModel*> now = OfStyle(mVisibleWindows, style);
        // Example: before is [A, B, C] and now is [C, A, B]. The first difference is A against C;
        // C stood at place 2, so moved is C and stoodBehind is B.
        const auto [displaced, intruder] = std::ranges::mismatch(before, now);
        if (displaced == before.end() || intruder == now.end()) continue;
        const auto oldPlace = std::find(displaced, before.end(), *intruder);
        // A window that the snapshot does not hold has no old place to compare with, so this style
        // is passed over.
        if (oldPlace == before.end()) continue;
        moved = *intruder;
        // There is always a predecessor: the lists differ at displaced, so the old place lies
        // beyond it.
        stoodBehind = *std::prev(oldPlace);
        return true;
    }
    return false;
}

}  // namespace Zelto
