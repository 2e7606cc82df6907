#pragma once

#include <atomic>
#include <cassert>
#include <mutex>

namespace Zelto {

/// A lock that its owner may take again. It needs no start-up, so it can be a static object.
///
/// It is taken around every read and write of a variable, so an untaken lock is taken with one atomic exchange, with
/// no call to the system's lock; a thread waits in the system only while another holds it.
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Grab() {
        if (!IsOwnedByMe()) {
            if (int state = kFree; !mState.compare_exchange_strong(state, kTaken, std::memory_order_acquire)) Wait();
            mOwner.store(ThisThread(), std::memory_order_relaxed);
        }
        ++mDepth;
    }
    bool TryGrab();
    /// Once for each successful grab, on the same thread.
    void Release() {
        assert(IsOwnedByMe());
        if (--mDepth > 0) return;
        mOwner.store(nullptr, std::memory_order_relaxed);
        if (mState.exchange(kFree, std::memory_order_release) == kAwaited) WakeOne();
    }
    bool IsOwnedByMe() const { return mOwner.load(std::memory_order_relaxed) == ThisThread(); }

    // For the standard library's lock holders and `std::condition_variable_any`.
    void lock() { Grab(); }
    bool try_lock() { return TryGrab(); }
    void unlock() { Release(); }

private:
    enum State : int { kFree, kTaken, kAwaited };

    /// The thread's control block, which no other live thread shares; read without a call.
    static const void* ThisThread() { return __builtin_thread_pointer(); }
    /// Takes the lock that another thread holds, once it is free.
    void Wait();
    void WakeOne();

    std::atomic<int> mState{kFree};
    std::atomic<const void*> mOwner{nullptr};
    unsigned mDepth = 0;
};

/// Holds a `Mutex` for a scope.
using MutexHolder = std::lock_guard<Mutex>;

}  // namespace Zelto
