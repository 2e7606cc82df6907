#pragma once

#include "basekit/thread/Tick.h"
#include "datacore/store/DBError.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Zelto {

class DBTransaction;
class HLSession;
struct HLResultSetSpec;

/// The record transaction of one data service session: outside a client transaction every operation commits at once
/// (commitOrAbort); between beginTransaction and commitTransaction or abortTransaction the changes collect in the
/// window's transaction, and the first failed operation rolls them all back and marks the transaction failed. A global
/// value is not pending in a transaction: what a record operation or a client transaction writes into one is kept as
/// it was and put back by each abort.
///
/// The marks and the tick are atomic, so that another thread may ask isTransactionTimeOut while a request runs; every
/// other operation belongs to the thread of the request.
class HLTransactionMgr {
public:
    /// `transaction` is the window's, which every commit and abort acts on; not owned. Idle, with no tick.
    explicit HLTransactionMgr(DBTransaction* transaction);
    ~HLTransactionMgr();
    HLTransactionMgr(const HLTransactionMgr&) = delete;
    HLTransactionMgr& operator=(const HLTransactionMgr&) = delete;

    /// False, changing nothing, while a client transaction is open (or failed); else opens one and starts its clock.
    bool beginTransaction();
    /// Ends the client transaction and commits; a failed commit is rolled back. Answers the commit's error.
    DBError commitTransaction();
    /// Rolls back and stops the clock; with `clear` also ends the client transaction. Always 0.
    DBError abortTransaction(bool clear);
    /// Whether an open client transaction has been idle for more than 300 whole seconds.
    bool isTransactionTimeOut() const;
    /// The same, as at the moment `now`.
    bool isTransactionTimeOut(Tick now) const;
    /// The last activity of the open client transaction; unset when there is none, or it failed.
    Tick getLastActivityTick() const { return mStartTick.load(); }
    DBTransaction* getTransaction() const { return mTransaction; }

    /// Ends one record operation whose outcome is `error`. Inside a client transaction it notes the activity, and on an
    /// error rolls everything back and marks the transaction failed; outside one it commits (validating in user entry
    /// mode), or aborts on an error. Answers the operation's error, or else the commit's.
    DBError commitOrAbort(const HLResultSetSpec& spec, const DBError& error, HLSession* session = nullptr);

    bool isInTransaction() const { return mInTransaction.load() != 0; }
    bool isAborted() const { return mAborted.load() != 0; }

    /// Seconds of idleness after which an open client transaction has timed out.
    static constexpr uint32_t kTransactionTimeOutSecs = 301;

private:
    /// Rolls the transaction back, global values included.
    void Abort();

    /// Made and kept for the host; not otherwise used.
    std::unique_ptr<DBTransaction> mOwnTransaction;
    DBTransaction* mTransaction;
    std::atomic<uint8_t> mInTransaction = 0;
    std::atomic<uint8_t> mAborted = 0;
    std::atomic<Tick> mStartTick{};
};

}  // namespace Zelto
