#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

#include <cstdint>
#include <memory>

namespace Zelto {

class DBFileUser;
class LockTable;

/// Who holds a lock: one transaction of one file user. The id 0 is the user itself, which holds its catalog locks.
class DBLockUser {
public:
    explicit DBLockUser(const DBFileUser& file, uint32_t transactionId = 0)
        : mFile(&file), mTransactionId(transactionId) {}

    const DBFileUser& GetFileUser() const { return *mFile; }
    uint32_t GetTransactionId() const { return mTransactionId; }

private:
    const DBFileUser* mFile;
    uint32_t mTransactionId;
};

/// One lock, held until the object goes.
class DBLock {
public:
    DBLock() = default;
    DBLock(DBLock&& other) noexcept = default;
    DBLock& operator=(DBLock&& other) noexcept;
    ~DBLock() { Release(); }

    /// The path that locks a base table with all its records, or the file's status (KStatus).
    static HBAbstractKey MakePath(const HBAbstractKey& key) { return KRecords + key; }
    /// The path that locks one record.
    static HBAbstractKey MakePath(const HBAbstractKey& table, const HBAbstractKey& record) {
        return MakePath(table) + KItems + record;
    }

    /// As DBLockMgr::Lock, giving up what this object held before.
    [[nodiscard]] Error Acquire(const DBLockUser& user, const HBAbstractKey& path, uint32_t waitMilliseconds = 0);
    void Release();
    bool IsHeld() const { return mTable != nullptr; }

private:
    std::shared_ptr<LockTable> mTable;
    HBAbstractKey mPath;
    uint64_t mOwner = 0;
};

/// The locks of open files, which live in memory. A lock on a path excludes other holders from that path and from all
/// above and below it; its own holder may take it again, and must then give it up as often. Closing a file user frees
/// its locks. Thread-safe.
class DBLockMgr {
public:
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

    /// Never 0.
    static uint32_t NextTransactionId();
    /// kLockConflict, with a DBLockError, when somebody else is still in the way after the wait.
    [[nodiscard]] static Error Lock(const DBLockUser& user, const HBAbstractKey& path, uint32_t waitMilliseconds = 0);
    static void Unlock(const DBLockUser& user, const HBAbstractKey& path);
    static void KillAllLocks(const DBLockUser& user);
    /// Whether anybody holds exactly this path.
    static bool IsLocked(const DBFileUser& file, const HBAbstractKey& path);
};

/// Tells who holds the lock that was in the way.
class DBLockError : public ExtendedError {
public:
    DBLockError(Error::Code code, const unistring& holderName, bool sameSession, uint32_t transactionId)
        : ExtendedError(code), mHolderName(holderName), mSameSession(sameSession), mTransactionId(transactionId) {}

    /// The detail of `error`, or null.
    static const DBLockError* Retrieve(const Error& error) { return error.GetExtendedError<DBLockError>(); }
    /// `error` under another code, such as kRecordLocked, with the same holder.
    static Error WithCode(const Error& error, Error::Code code) { return {code, error.GetExtendedError()}; }

    /// Whether the holder belongs to the session that asked.
    bool IsSameSession() const { return mSameSession; }
    uint32_t GetTransactionId() const { return mTransactionId; }
    /// The name of the holder's session.
    unistring GetText() const override { return mHolderName; }

private:
    unistring mHolderName;
    bool mSameSession;
    uint32_t mTransactionId;
};

}  // namespace Zelto
