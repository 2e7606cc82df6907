/*
 * Keeps the lock as an owner and a depth, guarded by mMutex, which is held only briefly. Those
 * that wait stand in line by ticket, and only the front of the line that goes first may take a
 * free lock. Freeing the lock wakes all waiters, since a single wake-up could reach one whose turn
 * it is not.
 */
#include "basekit/thread/LongWaitMutex.h"

#include <algorithm>
#include <utility>

namespace Zelto {

void LongWaitMutex::Grab() {
    Grab([] { return false; });
}

bool LongWaitMutex::Grab(const std::function<bool()>& stopped, std::optional<std::chrono::milliseconds> wait) {
    constexpr std::chrono::milliseconds kStopCheck{20};
    std::unique_lock lock(mMutex);
    if (TakeIfAvailable(0)) return true;
    const auto deadline =
        wait ? std::chrono::steady_clock::now() + *wait : std::chrono::steady_clock::time_point::max();
    const uint64_t ticket = ++mLastTicket;
    mWaiting.push_back(ticket);
    bool taken = false;
    // The lock is tried at each wake-up and timeout before `stopped` is asked, so a turn that has
    // come wins over a stop.
    while (!(taken = mFreed.wait_for(lock, kStopCheck, [&] { return TakeIfAvailable(ticket); }))) {
        if (stopped() || std::chrono::steady_clock::now() >= deadline) break;
    }
    std::erase(mWaiting, ticket);
    // The next in line may be free to take it now.
    if (!taken) mFreed.notify_all();
    return taken;
}

bool LongWaitMutex::TryGrab() {
    const std::lock_guard lock(mMutex);
    return TakeIfAvailable(0);
}

void LongWaitMutex::Release() {
    const std::lock_guard lock(mMutex);
    if (mDepth > 0 && --mDepth == 0) mFreed.notify_all();
}

bool LongWaitMutex::IsOwnedByMe() const {
    const std::lock_guard lock(mMutex);
    return mDepth > 0 && mOwner == std::this_thread::get_id();
}

unsigned LongWaitMutex::LetGoOfAll() {
    const std::lock_guard lock(mMutex);
    if (mDepth == 0 || mOwner != std::this_thread::get_id()) return 0;
    // Woken waiters cannot look at the depth until mMutex is released, and by then it is 0.
    mFreed.notify_all();
    return std::exchange(mDepth, 0);
}

void LongWaitMutex::TakeBack(unsigned levels) {
    if (levels == 0) return;
    std::unique_lock lock(mMutex);
    const std::thread::id me = std::this_thread::get_id();
    // The thread has taken the lock again meanwhile, and waiting for depth 0 would be waiting for
    // itself. With 1 level held, taking back 2 makes 3.
    if (mDepth > 0 && mOwner == me) {
        mDepth += levels;
        return;
    }
    const uint64_t ticket = ++mLastTicket;
    mReturning.push_back(ticket);
    mFreed.wait(lock, [&] { return mDepth == 0 && mReturning.front() == ticket; });
    mReturning.pop_front();
    mOwner = me;
    mDepth = levels;
}

bool LongWaitMutex::TakeIfAvailable(uint64_t ticket) {
    if (mDepth > 0 && mOwner != std::this_thread::get_id()) return false;
    // Tickets start at 1, so 0 matches no waiter and gets a free lock only when both lines are
    // empty. With 5 and 6 waiting, only 5 gets in.
    if (mDepth == 0 && !FirstLine().empty() && FirstLine().front() != ticket) return false;
    mOwner = std::this_thread::get_id();
    ++mDepth;
    return true;
}

}  // namespace Zelto
