/*
 * Grants counted locks on key paths, where a lock conflicts with another owner's lock on the same
 * path, below it or above it. One mutex guards both maps, and FindConflict relies on its caller
 * holding it. A waiting Lock sleeps on mFreed, which the releasing methods signal, and then
 * searches for a conflict again.
 */
#include "datacore/file/LockTable.h"

#include "datacore/file/DBLockMgr.h"
#include "datacore/file/DBSession.h"

namespace Zelto {
namespace {

uint32_t GetUserID(LockTable::Owner owner) { return static_cast<uint32_t>(owner >> 32); }

}  // namespace

void LockTable::AddUser(uint32_t userID, const DBSession& session) {
    const std::scoped_lock guard(mMutex);
    mSessions[userID] = &session;
}

void LockTable::RemoveUser(uint32_t userID) {
    const std::scoped_lock guard(mMutex);
    mSessions.erase(userID);
    std::erase_if(mHolds, [&](const auto& entry) { return GetUserID(entry.second.owner) == userID; });
    mFreed.notify_all();
}

const LockTable::Hold* LockTable::FindConflict(Owner owner, const HBAbstractKey& path) const {
    // Keys that begin with `path` sort together from here on, `path` itself first, so the scan
    // ends at the first other key.
    for (auto below = mHolds.lower_bound(path); below != mHolds.end() && below->first.StartsWith(path); ++below) {
        if (below->second.owner != owner) return &below->second;
    }
    const std::string_view bytes = path.GetBytes();
    // For sub-keys a, b, c this looks up a, then a b; the scan above has covered the full path.
    for (size_t size = HBAbstractKey::MeasureSubKey(bytes); size < bytes.size();
         size += HBAbstractKey::MeasureSubKey(bytes.substr(size))) {
        const auto above = mHolds.find(HBAbstractKey::FromBytes(bytes.substr(0, size)));
        if (above != mHolds.end() && above->second.owner != owner) return &above->second;
    }
    return nullptr;
}

Error LockTable::Lock(Owner owner, const HBAbstractKey& path, uint32_t waitMilliseconds) {
    std::unique_lock guard(mMutex);
    const auto isFree = [&] { return !FindConflict(owner, path); };
    if (waitMilliseconds == DBLockMgr::kWaitForever) {
        mFreed.wait(guard, isFree);
    } else if (waitMilliseconds > 0) {
        mFreed.wait_for(guard, std::chrono::milliseconds(waitMilliseconds), isFree);
    }
    // The wait releases the mutex, so the user may have been removed meanwhile.
    const auto asking = mSessions.find(GetUserID(owner));
    if (asking == mSessions.end()) return Error::kFileNotOpen;
    if (const Hold* conflict = FindConflict(owner, path)) {
        // at() finds the holder: only listed users get holds, and RemoveUser erases both under one
        // lock.
        const DBSession* holder = mSessions.at(GetUserID(conflict->owner));
        return DBLockError(Error::kLockConflict, holder->GetShortSessionName(), holder == asking->second,
                           static_cast<uint32_t>(conflict->owner));
    }
    Hold& hold = mHolds[path];
    // A new entry goes from count 0 to 1; locking again makes 2, which takes two Unlock calls to
    // free.
    hold = {owner, hold.count + 1};
    return {};
}

void LockTable::Unlock(Owner owner, const HBAbstractKey& path) {
    const std::scoped_lock guard(mMutex);
    const auto entry = mHolds.find(path);
    // The owner is compared before the count drops, so another owner's call changes nothing.
    if (entry == mHolds.end() || entry->second.owner != owner || --entry->second.count > 0) return;
    mHolds.erase(entry);
    mFreed.notify_all();
}

void LockTable::UnlockAll(Owner owner) {
    const std::scoped_lock guard(mMutex);
    if (std::erase_if(mHolds, [&](const auto& entry) { return entry.second.owner == owner; })) mFreed.notify_all();
}

bool LockTable::IsLocked(const HBAbstractKey& path) const {
    const std::scoped_lock guard(mMutex);
    return mHolds.contains(path);
}

}  // namespace Zelto
