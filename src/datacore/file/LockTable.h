#pragma once

#include "basekit/core/Error.h"
#include "datacore/store/HBAbstractKey.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace Zelto {

class DBSession;

/// The locks of one open file; DBLockMgr gives the rules. Thread-safe.
class LockTable {
public:
    /// A file user's id in the high half, and a transaction's in the low one.
    using Owner = uint64_t;

    /// A user takes locks from here until it is removed, which frees them.
    void AddUser(uint32_t userID, const DBSession& session);
    void RemoveUser(uint32_t userID);

    Error Lock(Owner owner, const HBAbstractKey& path, uint32_t waitMilliseconds);
    void Unlock(Owner owner, const HBAbstractKey& path);
    void UnlockAll(Owner owner);
    bool IsLocked(const HBAbstractKey& path) const;

private:
    struct Hold {
        Owner owner = 0;
        uint32_t count = 0;
    };

    const Hold* FindConflict(Owner owner, const HBAbstractKey& path) const;

    mutable std::mutex mMutex;
    std::condition_variable mFreed;
    std::map<HBAbstractKey, Hold> mHolds;
    std::map<uint32_t, const DBSession*> mSessions;
};

}  // namespace Zelto
