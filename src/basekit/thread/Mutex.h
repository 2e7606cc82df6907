#pragma once

#include <atomic>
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

    void Grab();
    bool TryGrab();
    /// Once for each successful grab, on the same thread.
    void Release();
    bool IsOwnedByMe() const;

    // For the standard library's lock holders and `std::condition_variable_any`.
    void lock() { Grab(); }
    bool try_lock() { return TryGrab(); }
    void unlock() { Release(); }

private:
    enum State : int { kFree, kTaken, kAwaited };

    void Lock();
    void Unlock();

    std::atomic<int> mState{kFree};
    std::atomic<const void*> mOwner{nullptr};
    unsigned mDepth = 0;
};

/// Holds a `Mutex` for a scope.
using MutexHolder = std::lock_guard<Mutex>;

}  // namespace Zelto
