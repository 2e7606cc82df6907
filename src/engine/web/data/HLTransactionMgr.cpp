/*
 * Runs record work in one DBTransaction, either as a client transaction that spans requests or as
 * a single request that ends at once. After beginTransaction, commitOrAbort follows each request
 * without committing, until commitTransaction or abortTransaction ends it; otherwise commitOrAbort
 * itself commits or aborts. Failures go through Abort, which also puts global values back.
 */
#include "engine/web/data/HLTransactionMgr.h"

#include "datacore/records/edit/DBTransaction.h"
#include "engine/web/data/HLResultSetSpec.h"

namespace Zelto {

HLTransactionMgr::HLTransactionMgr(DBTransaction* transaction)
    : mOwnTransaction(std::make_unique<DBTransaction>(true)), mTransaction(transaction) {}

HLTransactionMgr::~HLTransactionMgr() = default;

bool HLTransactionMgr::beginTransaction() {
    uint8_t idle = 0;
    // A second begin returns false here, leaving the running transaction's start tick and kept
    // globals untouched.
    if (!mInTransaction.compare_exchange_strong(idle, 1)) return false;
    mAborted.store(0);
    mStartTick.store(Tick::Now());
    // What the client transaction writes into global values, which no abort takes back, is put back with the rest.
    mTransaction->KeepGlobals();
    return true;
}

DBError HLTransactionMgr::commitTransaction() {
    // Cleared before the commit, so that Abort after a failed one does not start keeping globals
    // again.
    mInTransaction.store(0);
    mAborted.store(0);
    mStartTick.store(Tick());
    const DBError error = mTransaction->Commit(nullptr, true, false);
    error ? Abort() : mTransaction->ForgetGlobals();
    return error;
}

DBError HLTransactionMgr::abortTransaction(bool clear) {
    // Without `clear` a client transaction stays open, but its unset tick stops it timing out
    // until a request succeeds.
    if (clear) {
        mInTransaction.store(0);
        mAborted.store(0);
    }
    mStartTick.store(Tick());
    Abort();
    return {};
}

bool HLTransactionMgr::isTransactionTimeOut() const { return isTransactionTimeOut(Tick::Now()); }

bool HLTransactionMgr::isTransactionTimeOut(Tick now) const {
    const Tick start = mStartTick.load();
    if (!start.IsSet() || !isInTransaction()) return false;
    return Tick::DiffSecs(now, start) >= kTransactionTimeOutSecs;
}

DBError HLTransactionMgr::commitOrAbort(const HLResultSetSpec& spec, const DBError& error, HLSession* /*session*/) {
    if (isInTransaction()) {
        // Each successful request restarts the time limit, and its changes stay uncommitted.
        mStartTick.store(Tick::Now());
        if (error) {
            uint8_t open = 0;
            mAborted.compare_exchange_strong(open, 1);
            mStartTick.store(Tick());
            Abort();
        }
        return error;
    }
    if (error) {
        Abort();
        return error;
    }
    const bool validate = spec.entryMode == HLResultSetSpec::kUserMode;
    const DBError commit = mTransaction->Commit(nullptr, validate, false);
    commit ? Abort() : mTransaction->ForgetGlobals();
    return commit;
}

void HLTransactionMgr::Abort() {
    mTransaction->Abort();
    mTransaction->RestoreGlobals();
    // A client transaction that failed goes on until the client ends it, and keeps what it writes from then on.
    if (isInTransaction()) mTransaction->KeepGlobals();
}

}  // namespace Zelto
