#include "basekit/thread/Mutex.h"

#include <cassert>

namespace Zelto {
namespace {

/// The address of a byte of the thread's own. Every program loads this library as it starts, so the byte lies in the
/// thread's initial block and is reached directly, without asking the dynamic linker on every lock.
const void* ThisThread() {
    [[gnu::tls_model("initial-exec")]] static thread_local const char sMark = 0;
    return &sMark;
}

}  // namespace

void Mutex::Lock() {
    int state = kFree;
    if (mState.compare_exchange_strong(state, kTaken, std::memory_order_acquire)) return;
    // Whoever takes the lock from here on marks it awaited, so that its release wakes the next waiter; a waiter that
    // finds it free has taken it, still marked, which at worst costs one wake-up that finds no one.
    if (state != kAwaited) state = mState.exchange(kAwaited, std::memory_order_acquire);
    while (state != kFree) {
        mState.wait(kAwaited, std::memory_order_relaxed);
        state = mState.exchange(kAwaited, std::memory_order_acquire);
    }
}

void Mutex::Unlock() {
    if (mState.exchange(kFree, std::memory_order_release) == kAwaited) mState.notify_one();
}

void Mutex::Grab() {
    if (!IsOwnedByMe()) {
        Lock();
        mOwner.store(ThisThread(), std::memory_order_relaxed);
    }
    ++mDepth;
}

bool Mutex::TryGrab() {
    if (!IsOwnedByMe()) {
        int state = kFree;
        if (!mState.compare_exchange_strong(state, kTaken, std::memory_order_acquire)) return false;
        mOwner.store(ThisThread(), std::memory_order_relaxed);
    }
    ++mDepth;
    return true;
}

void Mutex::Release() {
    assert(IsOwnedByMe());
    if (--mDepth > 0) return;
    mOwner.store(nullptr, std::memory_order_relaxed);
    Unlock();
}

bool Mutex::IsOwnedByMe() const { return mOwner.load(std::memory_order_relaxed) == ThisThread(); }

}  // namespace Zelto
