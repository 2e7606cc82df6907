#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Zelto {

/// A lock that is held across calls and waited for without limit. The thread that took it may take it again, and any
/// thread may give it back.
class LongWaitMutex {
public:
    void Grab();
    /// Grab, but a wait that `stopped` ends, which it asks at least every 20 milliseconds: false then, and the lock is
    /// not taken.
    bool Grab(const std::function<bool()>& stopped);
    bool TryGrab();
    /// Does nothing when the lock is free.
    void Release();
    bool IsOwnedByMe() const;

    void lock() { Grab(); }
    void unlock() { Release(); }

private:
    bool TakeIfAvailable();

    mutable std::mutex mMutex;
    std::condition_variable mFreed;
    std::thread::id mOwner;
    unsigned mDepth = 0;
};

}  // namespace Zelto
