/*
 * Grants read and write holds from one list, mHolds, where a thread's entries stand in the order
 * it took them. A writer waits until the holds of other threads are all gone or suspended, and
 * marks its own as suspended meanwhile. Release drops the thread's newest hold and wakes all
 * waiters to check again.
 */
#include "basekit/thread/SharingLock.h"

#include <algorithm>
#include <cassert>

namespace Zelto {

void SharingLock::GrabShared() {
    std::unique_lock lock(mMutex);
    // A thread that already holds the lock does not wait: behind a waiting writer it would wait
    // for one that waits for its earlier hold.
    if (LatestHold() == mHolds.end()) {
        mChanged.wait(lock, [this] { return mWaitingWriters == 0 && std::ranges::none_of(mHolds, &Hold::exclusive); });
    }
    mHolds.push_back({std::this_thread::get_id()});
}

void SharingLock::GrabExclusive() {
    std::unique_lock lock(mMutex);
    WaitToWrite(lock);
    mHolds.push_back({std::this_thread::get_id(), true});
}

void SharingLock::Upgrade() {
    std::unique_lock lock(mMutex);
    assert(LatestHold() != mHolds.end());
    WaitToWrite(lock);
    // Looked up again, since the list may have changed during the wait.
    LatestHold()->exclusive = true;
}

void SharingLock::Release() {
    const std::lock_guard lock(mMutex);
    assert(LatestHold() != mHolds.end());
    mHolds.erase(LatestHold());
    mChanged.notify_all();
}

bool SharingLock::IsExclusivelyOwnedByMe() const {
    const std::lock_guard lock(mMutex);
    const auto me = std::this_thread::get_id();
    return std::ranges::any_of(mHolds, [me](const Hold& hold) { return hold.exclusive && hold.thread == me; });
}

void SharingLock::WaitToWrite(std::unique_lock<std::mutex>& lock) {
    const auto me = std::this_thread::get_id();
    const auto isAlone = [&] {
        return std::ranges::all_of(mHolds, [me](const Hold& hold) { return hold.thread == me || hold.suspended; });
    };
    const auto suspend = [&](bool suspended) {
        for (Hold& hold : mHolds) {
            if (hold.thread == me) hold.suspended = suspended;
        }
    };
    if (isAlone()) return;

    ++mWaitingWriters;
    // If A and B both read and A asks to write, A suspends its hold and waits. When B asks too, it
    // finds A suspended and writes at once; A goes on after B has let go.
    suspend(true);
    mChanged.notify_all();
    mChanged.wait(lock, isAlone);
    suspend(false);
    --mWaitingWriters;
}

std::vector<SharingLock::Hold>::iterator SharingLock::LatestHold() {
    const auto latest = std::ranges::find(mHolds.rbegin(), mHolds.rend(), std::this_thread::get_id(), &Hold::thread);
    // The base of a reverse iterator is one past the element it refers to, hence the step back.
    return latest == mHolds.rend() ? mHolds.end() : std::prev(latest.base());
}

}  // namespace Zelto
