#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Zelto {

/// A lock for many readers or one writer, in which a thread's holds nest in any order.
///
/// A reader that asks to write lets other writers in while it waits, so two such readers cannot block each other; it
/// must look again at what it read. New readers wait behind a waiting writer.
class SharingLock {
public:
    void GrabShared();
    void GrabExclusive();
    /// Turns the calling thread's latest hold into an exclusive one.
    void Upgrade();
    /// Gives back the calling thread's latest hold, of either kind.
    void Release();
    bool IsExclusivelyOwnedByMe() const;

    // For `std::shared_lock` and `std::lock_guard`.
    void lock() { GrabExclusive(); }
    void unlock() { Release(); }
    void lock_shared() { GrabShared(); }
    void unlock_shared() { Release(); }

private:
    struct Hold {
        std::thread::id thread;
        bool exclusive = false;
        bool suspended = false;  ///< Its thread is waiting to write.
    };

    void WaitToWrite(std::unique_lock<std::mutex>& lock);
    std::vector<Hold>::iterator LatestHold();

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Hold> mHolds;
    unsigned mWaitingWriters = 0;
};

/// Holds a `SharingLock` as a reader for a scope.
class SharedLockHolder {
public:
    explicit SharedLockHolder(SharingLock& lock) : mLock(lock) { mLock.GrabShared(); }
    ~SharedLockHolder() { mLock.Release(); }
    SharedLockHolder(const SharedLockHolder&) = delete;
    SharedLockHolder& operator=(const SharedLockHolder&) = delete;

private:
    SharingLock& mLock;
};

/// Holds a `SharingLock` as the writer for a scope.
using ExclusiveLockHolder = std::lock_guard<SharingLock>;

}  // namespace Zelto
