#include "datacore/store/SqlTransaction.h"

#include <sqlite3.h>

namespace Zelto {

SqlTransaction::SqlTransaction(SqlDatabase& database, Durability durability)
    : mGuard(database.Lock()),
      mDatabase(database),
      mDurability(durability),
      mOutermost(database.mTransactionDepth == 0) {
    mError = Begin();
}

SqlTransaction::~SqlTransaction() {
    if (mActive) Rollback();
}

Error SqlTransaction::Begin() {
    if (!mDatabase.mHandle) return Error::kFileNotOpen;
    if (!mDatabase.IsHealthy()) return mDatabase.GetFailure();
    if (!mOutermost && sqlite3_get_autocommit(mDatabase.mHandle)) return Error::kIOFailed;
    if (mOutermost) mLogSize = mDatabase.GetLogSize();
    if (Error error = mDatabase.Prepare(mOutermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested").Run()) return error;
    if (mOutermost) mDatabase.mTransactionNeedsSync = false;
    ++mDatabase.mTransactionDepth;
    mActive = true;
    return {};
}

Error SqlTransaction::Commit() {
    if (!mActive) return mError;
    if (!mDatabase.IsHealthy()) {
        mError = mDatabase.GetFailure();
    } else if (!mDatabase.mHandle || sqlite3_get_autocommit(mDatabase.mHandle)) {
        mError = Error::kIOFailed;
    } else {
        mDatabase.mCheckpointDeferred = mOutermost && mStoppable;
        mError = mDatabase.Prepare(mOutermost ? "COMMIT" : "RELEASE nested").Run();
        mDatabase.mCheckpointDeferred = false;
    }
    if (mError) {
        Rollback();
        return mError;
    }
    mActive = false;
    --mDatabase.mTransactionDepth;
    if (mDurability == Durability::kSynced) mDatabase.mTransactionNeedsSync = true;
    if (!mOutermost) {
        SqlTransaction* held =
            mStoppable && mDatabase.mTransactionDepth == 1 ? mDatabase.mCommittedWithNextInner : nullptr;
        if (!held) return {};
        held->mStoppable = true;
        return held->Commit();
    }
    if (mDatabase.mCommittedWithNextInner == this) mDatabase.mCommittedWithNextInner = nullptr;
    mDatabase.mSyncOwed = true;
    mDatabase.RunOwedCheckpoint();
    if (mDatabase.mTransactionNeedsSync) {
        mError = mDatabase.Sync();
    } else {
        mDatabase.StartLogForDisk();
    }
    return mError;
}

void SqlTransaction::CommitWithNextInner() {
    if (mActive && mOutermost) mDatabase.mCommittedWithNextInner = this;
}

void SqlTransaction::Rollback() {
    if (mDatabase.mCommittedWithNextInner == this) mDatabase.mCommittedWithNextInner = nullptr;
    mActive = false;
    --mDatabase.mTransactionDepth;
    ++mDatabase.mRollbacks;
    if (!mDatabase.mHandle || sqlite3_get_autocommit(mDatabase.mHandle)) return;
    if (mOutermost || mDatabase.Prepare("ROLLBACK TO nested").Run() || mDatabase.Prepare("RELEASE nested").Run()) {
        mDatabase.Prepare("ROLLBACK").Run();
        // A long transaction spills its pages into the log as it goes.
        if (mOutermost && sqlite3_get_autocommit(mDatabase.mHandle)) mDatabase.CutLog(mLogSize);
    }
}

}  // namespace Zelto
