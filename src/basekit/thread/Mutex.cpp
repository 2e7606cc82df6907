#include "basekit/thread/Mutex.h"

namespace Zelto {

void Mutex::Wait() {
    // Whoever takes the lock from here on marks it awaited, so that its release wakes the next waiter; a waiter that
    // finds it free has taken it, still marked, which at worst costs one wake-up that finds no one.
    int state = mState.exchange(kAwaited, std::memory_order_acquire);
    while (state != kFree) {
        mState.wait(kAwaited, std::memory_order_relaxed);
        state = mState.exchange(kAwaited, std::memory_order_acquire);
    }
}

void Mutex::WakeOne() { mState.notify_one(); }

bool Mutex::TryGrab() {
    if (!IsOwnedByMe()) {
        int state = kFree;
        if (!mState.compare_exchange_strong(state, kTaken, std::memory_order_acquire)) return false;
        mOwner.store(ThisThread(), std::memory_order_relaxed);
    }
    ++mDepth;
    return true;
}

}  // namespace Zelto
