#pragma once

#include <atomic>
#include <mutex>

namespace Zelto {

/// A lock that its owner may take again. It needs no start-up, so it can be a static object.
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
    std::mutex mMutex;
    std::atomic<const void*> mOwner{nullptr};
    unsigned mDepth = 0;
};

/// Holds a `Mutex` for a scope.
using MutexHolder = std::lock_guard<Mutex>;

}  // namespace Zelto
