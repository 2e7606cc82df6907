/*
 * Gives transactions and file users their locks by passing requests to the lock table of the file
 * user. DBLock wraps one such lock and remembers table, path and owner, so it can release without
 * the user object.
 */
#include "datacore/file/DBLockMgr.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/file/LockTable.h"

namespace Zelto {
namespace {

LockTable::Owner GetOwner(const DBLockUser& user) {
    // Packs both ids into one number, the file user in the upper half: user 3 with transaction 5
    // gives 0x300000005.
    return uint64_t{user.GetFileUser().GetID()} << 32 | user.GetTransactionId();
}

}  // namespace

DBLock& DBLock::operator=(DBLock&& other) noexcept {
    if (this == &other) return *this;
    Release();
    mTable = std::move(other.mTable);
    mPath = std::move(other.mPath);
    mOwner = other.mOwner;
    return *this;
}

Error DBLock::Acquire(const DBLockUser& user, const HBAbstractKey& path, uint32_t waitMilliseconds) {
    Release();
    if (Error error = DBLockMgr::Lock(user, path, waitMilliseconds)) return error;
    // Set only after success, so a failed Acquire leaves the object holding nothing.
    mTable = user.GetFileUser().GetLockTable();
    mPath = path;
    mOwner = GetOwner(user);
    return {};
}

void DBLock::Release() {
    // Clearing the pointer first makes a second Release, or the destructor after it, do nothing.
    if (mTable) std::exchange(mTable, nullptr)->Unlock(mOwner, mPath);
}

uint32_t DBLockMgr::NextTransactionId() {
    static std::atomic<uint32_t> last = 0;
    const uint32_t id = ++last;
    // After 0xFFFFFFFF the counter wraps to 0, which stands for the user itself, so another number
    // is drawn.
    return id != 0 ? id : ++last;
}

Error DBLockMgr::Lock(const DBLockUser& user, const HBAbstractKey& path, uint32_t waitMilliseconds) {
    return user.GetFileUser().GetLockTable()->Lock(GetOwner(user), path, waitMilliseconds);
}

void DBLockMgr::Unlock(const DBLockUser& user, const HBAbstractKey& path) {
    user.GetFileUser().GetLockTable()->Unlock(GetOwner(user), path);
}

void DBLockMgr::KillAllLocks(const DBLockUser& user) { user.GetFileUser().GetLockTable()->UnlockAll(GetOwner(user)); }

bool DBLockMgr::IsLocked(const DBFileUser& file, const HBAbstractKey& path) {
    return file.GetLockTable()->IsLocked(path);
}

}  // namespace Zelto
