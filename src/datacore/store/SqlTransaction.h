#pragma once

#include "datacore/store/SqlDatabase.h"

namespace Zelto {

/// One short write transaction, which holds the connection's mutex and is rolled back unless it is committed. Every
/// write goes inside one. They nest, and an inner one is undone alone, but for a failure after which SQLite rolls back
/// all that it holds, as a full disk or a failed write of the file, which fails those around it as well; catalog
/// members that commit inside one are part of it.
///
///     SqlTransaction transaction(database);
///     if (Error error = transaction.GetError()) return error;
///     ...
///     return transaction.Commit();
class SqlTransaction {
public:
    enum class Durability {
        /// On the disk when the outermost Commit returns, or, in a file whose sync is left to its publishing, once that
        /// has synced it (SqlDatabase::DeferSyncToPublish), or, on a thread with a SyncGroup, once that is flushed.
        kSynced,
        kDeferred,  ///< Survives a killed process at once, and a power cut after the next synced commit, Sync or Close.
    };

    explicit SqlTransaction(SqlDatabase& database, Durability durability = Durability::kSynced);
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    /// Why the transaction could not begin, or why its commit failed.
    const Error& GetError() const { return mError; }
    [[nodiscard]] Error Commit();
    /// For work that a stop should not hold up. A stop of the thread's task while its own statements write ends the
    /// one that is writing, with kUserCanceled, and rolls back the outermost transaction, this one with it, which then
    /// fail with kUserCanceled too; its commit is written whole. The outermost commit then also folds a long log into
    /// the file itself, where a stop ends the fold at once and leaves the rest in the log.
    void SetStoppable(bool on);
    /// For a stoppable one whose commit alone decides what is kept, as that of a batch of records for one file: a
    /// stop while the outermost commit writes the log refuses those writes too, before the commit shows, and SQLite
    /// fails it and rolls it back whole; the log is cut back, and the commit fails with kUserCanceled. Passed on to
    /// the transaction that its commit keeps as well (CommitWithNextInner). Never for one of several commits that are
    /// kept together, since a stop could end the second once the first was kept.
    void SetCommitStoppable(bool on) { mCommitStoppable = on; }
    /// For the outermost one: from now on the next commit directly inside it of a stoppable transaction, as an
    /// import's batch of records is, commits it as well, and its own Commit then has nothing left to do. For what is
    /// made ahead of such work and is to be kept with it alone, as the table that an import makes goes with its first
    /// batch; until then a rollback of it costs no more than that of a short one.
    void CommitWithNextInner();
    /// For the outermost one, while a stop of the thread's commits is to drop it whole, as it drops what an import
    /// makes ahead of its records: a transaction inside it that is rolled back while a stop is asked then rolls it back
    /// whole at once, rather than first undo its own changes, which takes a while after many rows. It and those around
    /// it then fail with kUserCanceled.
    void SetDroppedWholeByStop(bool on) { mDroppedWholeByStop = on; }
    /// Whether it is still to be committed or rolled back.
    bool IsOpen() const { return mActive; }
    /// Whether its commit succeeded, its own or that of the transaction inside it that kept it: false while it is open
    /// and once it was rolled back, as after a commit that failed, its own or that of the held one that it kept.
    bool IsCommitted() const { return mCommitted; }

private:
    Error Begin();
    void Rollback();
    /// Whether a stop may end the statements that run now.
    bool IsStoppableNow() const { return mActive && mStoppable && mDatabase.mInnermost == this; }
    /// No longer open: the transaction around it, if any, is the innermost again.
    void Close();
    /// Lets a stop end the statements of the transaction around it again, if it is stoppable.
    void GateOuter();
    /// Has SQLite drop the changes, and cuts the log back after the outermost one.
    void Undo();
    /// Whether the stop that its rollback comes with drops the outermost transaction whole.
    bool IsDroppedWithOutermost() const;

    std::unique_lock<std::recursive_mutex> mGuard;
    SqlDatabase& mDatabase;
    Durability mDurability;
    bool mOutermost;
    bool mActive = false;
    bool mStoppable = false;
    bool mCommitStoppable = false;
    bool mCommitted = false;
    bool mDroppedWholeByStop = false;
    SqlTransaction* mOuter = nullptr;
    /// The bytes of the log when the outermost transaction began.
    int64_t mLogSize = -1;
    Error mError;
};

}  // namespace Zelto
