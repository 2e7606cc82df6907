#include "datacore/store/SqlTransaction.h"

#include <sqlite3.h>

#include <utility>

#include "basekit/io/SyncGroup.h"
#include "datacore/store/StoppableCommits.h"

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
    if (!mOutermost && sqlite3_get_autocommit(mDatabase.mHandle)) return mDatabase.GetRolledBackError();
    if (mOutermost) {
        if (Error error = mDatabase.WritePendingMark()) return error;
        mLogSize = mDatabase.GetLogSize();
    }
    if (Error error = mDatabase.Prepare(mOutermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested").Run()) return error;
    if (mOutermost) {
        mDatabase.mTransactionNeedsSync = false;
        mDatabase.mWritesStopped = false;
        mDatabase.mRollbackCause = Error::kIOFailed;
    }
    ++mDatabase.mTransactionDepth;
    mActive = true;
    mOuter = std::exchange(mDatabase.mInnermost, this);
    mDatabase.GateLog(false);
    return {};
}

void SqlTransaction::SetStoppable(bool on) {
    mStoppable = on;
    if (mActive && mDatabase.mInnermost == this) mDatabase.GateLog(IsStoppableNow());
}

void SqlTransaction::Close() {
    mActive = false;
    --mDatabase.mTransactionDepth;
    if (mDatabase.mInnermost == this) mDatabase.mInnermost = mOuter;
}

void SqlTransaction::GateOuter() { mDatabase.GateLog(mOuter && mOuter->IsStoppableNow()); }

Error SqlTransaction::Commit() {
    if (!mActive) return mError;
    // A commit shows only once all its frames are in the log: a write that a stop refuses before that fails it whole,
    // and SQLite rolls it back. Any other commit's frames are all written, since it may be one of several that are
    // kept together.
    const bool refusable = mOutermost && mCommitStoppable && IsStoppableNow();
    mDatabase.GateLog(refusable);
    if (!mDatabase.IsHealthy()) {
        mError = mDatabase.GetFailure();
    } else if (!mDatabase.mHandle || sqlite3_get_autocommit(mDatabase.mHandle)) {
        mError = mDatabase.GetRolledBackError();
    } else {
        mDatabase.mCheckpointDeferred = mOutermost && mStoppable;
        mDatabase.mCommitRefusable = refusable;
        mError = mDatabase.Prepare(mOutermost ? "COMMIT" : "RELEASE nested").Run();
        mDatabase.mCommitRefusable = false;
        mDatabase.mCheckpointDeferred = false;
    }
    if (mError) {
        Rollback();
        return mError;
    }
    Close();
    mCommitted = true;
    GateOuter();
    if (mDurability == Durability::kSynced) mDatabase.mTransactionNeedsSync = true;
    if (!mOutermost) {
        SqlTransaction* held =
            mStoppable && mDatabase.mTransactionDepth == 1 ? mDatabase.mCommittedWithNextInner : nullptr;
        if (!held) return {};
        held->mStoppable = true;
        held->mCommitStoppable = mCommitStoppable;
        const Error error = held->Commit();
        // A failed commit of the one around it took its rows back too.
        mCommitted = held->IsCommitted();
        return error;
    }
    if (mDatabase.mCommittedWithNextInner == this) mDatabase.mCommittedWithNextInner = nullptr;
    mDatabase.mSyncOwed = true;
    mDatabase.RunOwedCheckpoint();
    if (!mDatabase.mTransactionNeedsSync) {
        mDatabase.StartLogForDisk();
    } else if (!SyncGroup::Defer(mDatabase.weak_from_this())) {
        mError = mDatabase.Sync();
    }
    if (!mError) mDatabase.WriteMarkAfterFold();
    return mError;
}

void SqlTransaction::CommitWithNextInner() {
    if (mActive && mOutermost) mDatabase.mCommittedWithNextInner = this;
}

void SqlTransaction::Rollback() {
    if (mDatabase.mCommittedWithNextInner == this) mDatabase.mCommittedWithNextInner = nullptr;
    Close();
    ++mDatabase.mRollbacks;
    // Undoing writes nothing that a stop should refuse.
    mDatabase.GateLog(false);
    if (mDatabase.mHandle) Undo();
    GateOuter();
}

void SqlTransaction::Undo() {
    // A long transaction spills its pages into the log as it goes.
    const auto cutLog = [this] {
        if (mOutermost && sqlite3_get_autocommit(mDatabase.mHandle)) mDatabase.CutLog(mLogSize);
    };
    // SQLite rolls the whole transaction back by itself after some failures, a stopped write among them.
    if (sqlite3_get_autocommit(mDatabase.mHandle)) return cutLog();
    // The stop drops the outermost one whole, and need not wait while this one is undone first.
    if (IsDroppedWithOutermost()) {
        mDatabase.mWritesStopped = true;
        mDatabase.Prepare("ROLLBACK").Run();
        return;
    }
    if (mOutermost || mDatabase.Prepare("ROLLBACK TO nested").Run() || mDatabase.Prepare("RELEASE nested").Run()) {
        mDatabase.Prepare("ROLLBACK").Run();
        cutLog();
    }
}

bool SqlTransaction::IsDroppedWithOutermost() const {
    if (mOutermost || !StoppableCommits::IsStopAsked()) return false;
    const SqlTransaction* outermost = this;
    while (outermost->mOuter) outermost = outermost->mOuter;
    return outermost->mDroppedWholeByStop;
}

}  // namespace Zelto
