#include "basekit/io/SyncGroup.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/store/SqlTransaction.h"
#include "datacore/store/StoppableCommits.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/LogWriteWatch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zelto::Test {
namespace {

const bool kLogWatched = LogWriteWatch::Install();

// The frames that a rolled-back transaction spilled stay past the last commit until the log is next written, which cuts
// them first.
TEST(SqlTransactionTest, ARolledBackTransactionsFramesAreCutBeforeTheNextWrite) {
    const TempFolder folder;
    const std::filesystem::path path = folder / "db";
    std::ofstream(path).close();
    const auto logSize = [&] { return std::filesystem::file_size(path.string() + "-wal"); };
    {
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'01')"));
        const auto before = logSize();
        {
            // More than the cache holds, so that its pages go to the log before the commit.
            SqlTransaction transaction(database);
            ASSERT_FALSE(transaction.GetError());
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (zeroblob(64 << 20))"));
            ASSERT_GT(logSize(), before + (16 << 20));
        }
        EXPECT_GT(logSize(), before + (16 << 20));
        SqlTransaction transaction(database);
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'02')"));
        ASSERT_FALSE(transaction.Commit());
        EXPECT_LT(logSize(), before + (1 << 20));
    }
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
    SqlStatement rows = database.Prepare("SELECT group_concat(hex(v), ' ') FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetBlob(0).AsStringView(), "01 02");
}

// The commits of a thread with a SyncGroup wait for no disk: the group syncs the log once for them, when it is flushed
// or ends, and another thread's commit syncs for itself. A sync that fails fails the flush, and every sync after it,
// since the disk may have dropped what it was to write, which no later sync brings back.
TEST(SqlTransactionTest, ASyncGroupSyncsTheCommitsOfItsThreadOnceAndAFailedSyncStaysFailed) {
    const TempFolder folder;
    const std::filesystem::path path = folder / "db";
    std::ofstream(path).close();
    const auto database = std::make_shared<SqlDatabase>();
    ASSERT_FALSE(database->Open(path.string(), SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database->Execute("CREATE TABLE t (v INTEGER)"));
    const auto commit = [&](int value) {
        SqlTransaction transaction(*database);
        if (transaction.GetError()) return transaction.GetError();
        EXPECT_FALSE(database->Prepare("INSERT INTO t VALUES (?)").Bind(1, value).Run());
        return transaction.Commit();
    };
    const auto syncsSince = [start = LogWriteWatch::GetLogSyncCount()] {
        return LogWriteWatch::GetLogSyncCount() - start;
    };
    ASSERT_FALSE(commit(1));
    EXPECT_EQ(syncsSince(), 1);
    {
        SyncGroup group;
        for (int value = 2; value <= 10; ++value) ASSERT_FALSE(commit(value));
        EXPECT_EQ(syncsSince(), 1);
        std::thread([&] { EXPECT_FALSE(commit(100)); }).join();
        EXPECT_EQ(syncsSince(), 2);
        {
            // One inside it leaves its syncs to it.
            const SyncGroup inner;
            ASSERT_FALSE(commit(11));
        }
        EXPECT_EQ(syncsSince(), 2);
        EXPECT_FALSE(group.Flush());
        EXPECT_EQ(syncsSince(), 3);
        EXPECT_FALSE(group.Flush());
        EXPECT_EQ(syncsSince(), 3);

        ASSERT_FALSE(commit(12));
        LogWriteWatch::FailNextLogSync();
        EXPECT_EQ(group.Flush(), Error::kWriteFailed);
    }
    EXPECT_EQ(database->Sync(), Error::kWriteFailed);
    EXPECT_FALSE(database->IsHealthy());
    EXPECT_EQ(commit(13), database->GetFailure());
}

// A fold that empties the log has the writer mark the file with a new state before the log begins again. A write while
// a statement of the same connection reads cannot fold that mark in first, so the mark comes at the end of the commit
// that folded, and the write succeeds on the new state.
TEST(SqlTransactionTest, AWriteWhileAStatementReadsAfterAFoldThatEmptiedTheLogIsOnANewState) {
    const TempFolder folder;
    const std::filesystem::path path = folder / "db";
    std::ofstream(path).close();
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
    struct stat status {};
    ASSERT_EQ(0, stat(path.c_str(), &status));
    database.MarkLogBeforeWriting(status.st_ino, path.string() + "-wal");
    const auto row = [&](int file) {
        SqlStatement select = database.Prepare("SELECT log FROM log_mark WHERE file = ?");
        select.Bind(1, file);
        return select.Step() ? std::string(select.GetText(0)) : std::string();
    };
    ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'01')"));
    const std::string first = row(-1);
    ASSERT_TRUE(first.starts_with("state ") && row(-2) == first);
    // Enough pages that its commit folds the log.
    ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (zeroblob(32 << 20))"));

    SqlStatement rows = database.Prepare("SELECT length(v) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_FALSE(database.Execute("INSERT INTO t VALUES (x'02')"));
    {
        SqlTransaction transaction(database);
        ASSERT_FALSE(transaction.GetError());
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'03')"));
        EXPECT_FALSE(transaction.Commit());
    }
    rows.Reset();
    EXPECT_NE(row(-1), first);
    EXPECT_EQ(row(-2), row(-1));
    SqlStatement count = database.Prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.GetInteger(0), 4);
}

// The kinds of the stored tables are kept between changes of the tables; each change, and each undoing of one, shows.
TEST(SqlTransactionTest, TheKindsOfTablesFollowEachChangeAndRollback) {
    const TempFolder folder;
    const std::filesystem::path path = folder / "db";
    std::ofstream(path).close();
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
    using Kind = SqlDatabase::TableKind;
    EXPECT_EQ(database.GetTableKind("t"), Kind::kMissing);
    ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
    EXPECT_EQ(database.GetTableKind("T"), Kind::kOrdinary);
    {
        SqlTransaction transaction(database);
        ASSERT_FALSE(database.Execute("CREATE TABLE u (v BLOB)"));
        EXPECT_EQ(database.GetTableKind("u"), Kind::kOrdinary);
    }
    // The tables' version after this creation is the one that the undone creation had.
    {
        SqlTransaction transaction(database);
        ASSERT_FALSE(database.Execute("CREATE TABLE w (v BLOB)"));
        ASSERT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(database.GetTableKind("w"), Kind::kOrdinary);
    EXPECT_EQ(database.GetTableKind("u"), Kind::kMissing);
    // An undone savepoint, and a creation after it in the same transaction, which again has the undone one's version.
    {
        SqlTransaction outer(database);
        {
            SqlTransaction inner(database);
            ASSERT_FALSE(database.Execute("CREATE TABLE x (v BLOB)"));
            EXPECT_EQ(database.GetTableKind("x"), Kind::kOrdinary);
        }
        EXPECT_EQ(database.GetTableKind("x"), Kind::kMissing);
        ASSERT_FALSE(database.Execute("CREATE TABLE y (v BLOB)"));
        EXPECT_EQ(database.GetTableKind("x"), Kind::kMissing);
        EXPECT_EQ(database.GetTableKind("y"), Kind::kOrdinary);
        ASSERT_FALSE(outer.Commit());
    }
    ASSERT_FALSE(database.Execute("DROP TABLE t"));
    ASSERT_FALSE(database.Execute("CREATE VIEW t AS SELECT 1"));
    EXPECT_EQ(database.GetTableKind("t"), Kind::kOther);
}

TEST(SqlTransactionTest, AStoppedCommitLeavesItsLogUnfoldedUntilTheThreadGoesOnOrTheFileCloses) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    const auto fileSize = [&] { return std::filesystem::file_size(path); };
    std::uintmax_t before = 0;
    {
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
        const auto commit = [&](const char* sql, bool stoppable) {
            SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
            transaction.SetStoppable(stoppable);
            ASSERT_FALSE(transaction.GetError());
            // The stop comes once the statements have written: the commit is still written whole.
            const bool stopped = handler.IsCancelled();
            handler.SetCancelled(false);
            ASSERT_FALSE(database.Execute(sql));
            handler.SetCancelled(stopped);
            ASSERT_FALSE(transaction.Commit());
        };
        before = fileSize();
        // Past the frames at which a commit folds the log.
        handler.SetCancelled(true);
        commit("INSERT INTO t VALUES (zeroblob(32 << 20))", true);
        EXPECT_TRUE(database.IsCheckpointStopped());
        commit("INSERT INTO t VALUES (x'01')", false);
        EXPECT_EQ(fileSize(), before);
        // A thread that goes on folds the log with its next long commit.
        handler.SetCancelled(false);
        commit("INSERT INTO t VALUES (x'02')", false);
        EXPECT_FALSE(database.IsCheckpointStopped());
        EXPECT_GT(fileSize(), before + (32 << 20));
        handler.SetCancelled(true);
        commit("INSERT INTO t VALUES (zeroblob(32 << 20))", true);
        EXPECT_TRUE(database.IsCheckpointStopped());
        EXPECT_LT(fileSize(), before + std::uintmax_t{2} * (32 << 20));
        ASSERT_FALSE(database.Close());
    }
    // The close folded the log in whole, though the thread is still stopped, and removed it.
    EXPECT_FALSE(SqlDatabase::HasLog(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_GT(fileSize(), before + std::uintmax_t{2} * (32 << 20));
    handler.SetCancelled(false);
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadOnly));
    SqlStatement rows = database.Prepare("SELECT count(*), sum(length(v)) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetInteger(0), 4);
    EXPECT_EQ(rows.GetInteger(1), int64_t{2} * (32 << 20) + 2);
}

/// The rows of t as "n:length" and the integrity check, read from the file opened afresh.
std::string ReadRowsAfresh(const std::string& path, SqlDatabase::Access access = SqlDatabase::Access::kReadWrite) {
    SqlDatabase database;
    if (database.Open(path, access)) return "cannot open";
    SqlStatement rows = database.Prepare("SELECT coalesce(group_concat(n || ':' || length(v), ' '), '') FROM t");
    SqlStatement check = database.Prepare("PRAGMA integrity_check");
    if (!rows.Step() || !check.Step()) return "cannot read";
    return std::string(rows.GetBlob(0).AsStringView()) + " " + std::string(check.GetBlob(0).AsStringView());
}

// A stop while a stoppable transaction writes one long row ends the statement at once, however it is nested: the
// transaction is rolled back, those around it with it, the log is as it was, and the file is as healthy as before.
TEST(SqlTransactionTest, AStopEndsTheLongStatementOfAStoppableTransaction) {
    enum class Around { kNothing, kHeld, kPlain };
    struct Case {
        const char* name;
        Around around;
        bool stopMidway;
    };
    const Case cases[] = {
        {"outermost, stopped before", Around::kNothing, false},
        {"outermost, stopped midway", Around::kNothing, true},
        {"inside a held transaction", Around::kHeld, false},
        {"inside one that is not stoppable", Around::kPlain, true},
    };
    for (const auto& [name, around, stopMidway] : cases) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        std::ofstream(path).close();
        const auto logSize = [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(path + "-wal", error);
            return error ? 0 : size;
        };
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        {
            SqlDatabase database;
            ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
            ASSERT_FALSE(database.Execute("CREATE TABLE t (n INTEGER, v BLOB)"));
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (1, x'01')"));
            const auto before = logSize();
            std::optional<SqlTransaction> outer;
            if (around != Around::kNothing) {
                outer.emplace(database);
                ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (2, x'02')"));
                if (around == Around::kHeld) {
                    outer->SetStoppable(true);
                    outer->CommitWithNextInner();
                }
            }
            std::thread stopper;
            if (stopMidway) {
                stopper = std::thread([&] {
                    while (logSize() < before + (8 << 20)) std::this_thread::yield();
                    handler.SetCancelled(true);
                });
            } else {
                handler.SetCancelled(true);
            }
            {
                SqlTransaction transaction(database);
                transaction.SetStoppable(true);
                ASSERT_FALSE(transaction.GetError());
                // Far more than the cache holds, so that its pages go to the log while it is written.
                EXPECT_EQ(database.Execute("INSERT INTO t VALUES (3, zeroblob(256 << 20))"), Error::kUserCanceled);
                EXPECT_LT(logSize(), before + (128 << 20));
                EXPECT_EQ(database.Execute("INSERT INTO t VALUES (4, x'04')"), Error::kUserCanceled);
                EXPECT_EQ(transaction.Commit(), Error::kUserCanceled);
            }
            if (stopper.joinable()) stopper.join();
            if (outer) {
                EXPECT_EQ(outer->Commit(), Error::kUserCanceled);
            }
            outer.reset();
            EXPECT_TRUE(database.IsHealthy());
            // What is not stoppable is written under the stop as before, after the stopped frames are cut.
            SqlTransaction transaction(database);
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (5, x'05')"));
            ASSERT_FALSE(transaction.Commit());
            EXPECT_LT(logSize(), before + (1 << 20));
            ASSERT_FALSE(database.Close());
        }
        EXPECT_EQ(ReadRowsAfresh(path), "1:1 5:1 ok");
    }
}

// A read that has to make room in a cache full of the transaction's pages writes some of them to the log: a stop fails
// it not, nor the file, only the next statement that writes.
TEST(SqlTransactionTest, AStopFailsNoReadOfAStoppableTransaction) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database.Execute("CREATE TABLE t (n INTEGER, v BLOB)"));
    ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (1, randomblob(64 << 20))"));
    SqlTransaction transaction(database);
    transaction.SetStoppable(true);
    ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (2, zeroblob(64 << 20))"));
    handler.SetCancelled(true);
    // The end of the long value lies past all its pages, which fill the cache anew.
    SqlStatement read = database.Prepare("SELECT length(hex(substr(v, 60000000, 16))) FROM t WHERE n = 1");
    ASSERT_TRUE(read.Step()) << read.GetError().GetNumber();
    EXPECT_EQ(read.GetInteger(0), 32);
    read.Reset();
    EXPECT_EQ(database.Execute("INSERT INTO t VALUES (3, zeroblob(64 << 20))"), Error::kUserCanceled);
    EXPECT_EQ(transaction.Commit(), Error::kUserCanceled);
    EXPECT_TRUE(database.IsHealthy());
}

// A process killed after a stopped statement, with no close, leaves what was committed before and after it.
TEST(SqlTransactionTest, AStoppedStatementKeepsTheCommitsAroundItThroughAKill) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    const pid_t child = fork();
    if (child == 0) {
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        SqlDatabase database;
        bool ok = !database.Open(path, SqlDatabase::Access::kReadWrite) &&
                  !database.Execute("CREATE TABLE t (n INTEGER, v BLOB)") &&
                  !database.Execute("INSERT INTO t VALUES (1, zeroblob(1 << 20))");
        if (ok) {
            SqlTransaction transaction(database);
            transaction.SetStoppable(true);
            ok = !database.Execute("INSERT INTO t VALUES (2, zeroblob(8 << 20))");
            handler.SetCancelled(true);
            ok = ok && database.Execute("INSERT INTO t VALUES (3, zeroblob(64 << 20))") == Error::kUserCanceled;
        }
        if (ok) {
            SqlTransaction transaction(database);
            ok = !database.Execute("INSERT INTO t VALUES (4, x'04')") && !transaction.Commit();
        }
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadRowsAfresh(path), "1:1048576 4:1 ok");
}

// A stop that comes while the commit of a stoppable transaction folds the log into the file fails nothing: the commit
// is kept, folded or left whole in the log.
TEST(SqlTransactionTest, AStopDuringTheFoldOfAStoppableCommitKeepsIt) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    {
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (n INTEGER, v BLOB)"));
        const auto fileSize = [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            return error ? 0 : size;
        };
        const auto before = fileSize();
        std::thread stopper([&] {
            while (fileSize() < before + (4 << 20)) std::this_thread::yield();
            handler.SetCancelled(true);
        });
        SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
        transaction.SetStoppable(true);
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (1, zeroblob(64 << 20))"));
        EXPECT_FALSE(transaction.Commit());
        stopper.join();
        EXPECT_TRUE(database.IsHealthy());
        ASSERT_FALSE(database.Close());
    }
    EXPECT_EQ(ReadRowsAfresh(path), "1:67108864 ok");
}

/// A file of two tables and one row, and a transaction that may be stopped whose commit is long: it writes a row of
/// 64 MiB, more than the cache holds, after a row of the other table whose page then goes to the log, and changes that
/// row again afterwards, so that its commit rewrites the log's checksums from there on.
class LongCommit {
public:
    static constexpr int64_t kLongRowBytes = int64_t{64} << 20;

    explicit LongCommit(const std::string& path) : mPath(path) {
        std::ofstream(path).close();
        EXPECT_FALSE(mDatabase.Open(path, SqlDatabase::Access::kReadWrite));
        EXPECT_FALSE(mDatabase.Execute("CREATE TABLE t (n INTEGER, v BLOB)"));
        EXPECT_FALSE(mDatabase.Execute("CREATE TABLE u (n INTEGER)"));
        EXPECT_FALSE(mDatabase.Execute("INSERT INTO t VALUES (1, x'01')"));
        mLogBefore = LogSize();
    }

    SqlDatabase& Database() { return mDatabase; }
    /// How the row of `u` is changed after the long row: again, so that the commit writes its page a second time; in a
    /// transaction inside that is rolled back, so that the commit writes that page again as the log already has it; or
    /// not, so that the commit writes no page twice.
    enum class Change { kAgain, kUndone, kNone };
    /// Writes the rows, whose commit is then to come.
    void Write(SqlTransaction& transaction, bool commitStoppable, Change change = Change::kAgain) {
        transaction.SetStoppable(true);
        transaction.SetCommitStoppable(commitStoppable);
        for (const char* sql : {"INSERT INTO u VALUES (1)", "INSERT INTO t VALUES (3, zeroblob(64 << 20))"}) {
            EXPECT_FALSE(mDatabase.Execute(sql)) << sql;
        }
        if (change == Change::kNone) return;
        std::optional<SqlTransaction> undone;
        if (change == Change::kUndone) undone.emplace(mDatabase);
        EXPECT_FALSE(mDatabase.Execute("UPDATE u SET n = 2"));
    }
    uintmax_t LogSize() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(mPath + "-wal", error);
        return error ? 0 : size;
    }
    uintmax_t LogBefore() const { return mLogBefore; }

private:
    std::string mPath;
    SqlDatabase mDatabase;
    uintmax_t mLogBefore = 0;
};

// A stop while a commit that may be refused writes the log rolls it back whole, what it keeps as well, before it shows;
// the log is as before it, and the file is as healthy. Any other commit is written whole.
TEST(SqlTransactionTest, AStopWhileARefusableCommitWritesRollsItBackWhole) {
    ASSERT_TRUE(kLogWatched);
    enum class Stop { kBeforeCommit, kOnceItsFramesAreWritten };
    struct Case {
        const char* name;
        bool held;
        bool commitStoppable;
        Stop stop;
    };
    const Case cases[] = {
        {"stopped as it begins", false, true, Stop::kBeforeCommit},
        {"stopped once its frames are written", false, true, Stop::kOnceItsFramesAreWritten},
        {"keeping a held one", true, true, Stop::kOnceItsFramesAreWritten},
        {"one that may not be refused", false, false, Stop::kOnceItsFramesAreWritten},
        {"keeping a held one that may not be refused", true, false, Stop::kOnceItsFramesAreWritten},
    };
    for (const auto& [name, held, commitStoppable, stop] : cases) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        {
            LongCommit commit(path);
            SqlDatabase& database = commit.Database();
            std::optional<SqlTransaction> outer;
            if (held) {
                outer.emplace(database, SqlTransaction::Durability::kDeferred);
                outer->CommitWithNextInner();
            }
            SqlTransaction transaction(database);
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (2, x'02')"));
            commit.Write(transaction, commitStoppable);
            if (stop == Stop::kBeforeCommit) {
                handler.SetCancelled(true);
            } else {
                LogWriteWatch::AtCommitFrame(LongCommit::kLongRowBytes / 2, [&] { handler.SetCancelled(true); });
            }
            EXPECT_EQ(transaction.Commit().GetCode(), commitStoppable ? Error::kUserCanceled : Error::kNone);
            EXPECT_TRUE(handler.IsCancelled());
            EXPECT_TRUE(sqlite3_get_autocommit(database.GetHandle()));
            // Whether the rows are kept, whichever of the two is asked.
            EXPECT_EQ(transaction.IsCommitted(), !commitStoppable);
            if (outer) {
                EXPECT_FALSE(outer->IsOpen());
                EXPECT_EQ(outer->IsCommitted(), !commitStoppable);
            }
            EXPECT_TRUE(database.IsHealthy());
            // The next commit is written as before, after the refused frames are cut.
            handler.SetCancelled(false);
            SqlTransaction next(database);
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (4, x'04')"));
            ASSERT_FALSE(next.Commit());
            if (commitStoppable) {
                EXPECT_LT(commit.LogSize(), commit.LogBefore() + (1 << 20));
            }
            ASSERT_FALSE(database.Close());
        }
        LogWriteWatch::Clear();
        EXPECT_EQ(ReadRowsAfresh(path), commitStoppable ? "1:1 4:1 ok" : "1:1 2:1 3:67108864 4:1 ok");
    }
}

// A process killed right after a stop refused its commit, with the refused frames still in the log, leaves the file as
// it was.
TEST(SqlTransactionTest, ACommitThatAStopRefusedStaysRefusedThroughAKill) {
    ASSERT_TRUE(kLogWatched);
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    const pid_t child = fork();
    if (child == 0) {
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        LongCommit commit(path);
        SqlTransaction transaction(commit.Database());
        commit.Write(transaction, true);
        LogWriteWatch::AtCommitFrame(LongCommit::kLongRowBytes / 2, [&] { handler.SetCancelled(true); });
        LogWriteWatch::AtNextCut([] { _exit(1); });
        (void)transaction.Commit();
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    EXPECT_TRUE(SqlDatabase::HasLog(path));
    EXPECT_EQ(ReadRowsAfresh(path), "1:1 ok");
}

// Whatever write of its commit a stop comes after, a process killed right after it, or a second one that opens the file
// then, finds what the commit answered: the file as it was after a refusal, the rows after a commit. The commit writes
// its frames, the one that ends it among them, then, if it wrote the page of `u` twice, sets the checksums of the
// frames from there on, which it wrote without any; with the change of that page undone, the page reads as its first
// frame's checksum says, and only those frames without a checksum keep the commit from showing.
TEST(SqlTransactionTest, AKillAfterAStopAtAnyMomentOfACommitFindsWhatTheCommitAnswered) {
    ASSERT_TRUE(kLogWatched);
    enum Outcome { kRefused = 10, kCommitted, kFailedOtherwise, kNotStopped };
    using Change = LongCommit::Change;
    struct Moment {
        Change change;
        bool afterCommitFrame;
        /// The writes to the log after its start or after the frame that ends it.
        int64_t writes;
    };
    // Among its first frames, once the frame that ends it is written and its page too, as the checksums are set again
    // and right before and after the last of them.
    const Moment moments[] = {
        {Change::kAgain, false, 1},     {Change::kAgain, false, 9000}, {Change::kAgain, true, 0},
        {Change::kAgain, true, 1},      {Change::kAgain, true, 8000},  {Change::kAgain, true, 16403},
        {Change::kAgain, true, 16404},  {Change::kUndone, true, 1},    {Change::kUndone, true, 16403},
        {Change::kUndone, true, 16404}, {Change::kNone, false, 9000},  {Change::kNone, true, 0},
    };
    const char* const changeNames[] = {"changed again", "change undone", "no page twice"};
    int outcomes[kNotStopped + 1] = {};
    for (const auto& [change, afterCommitFrame, writes] : moments) {
        SCOPED_TRACE(std::string(changeNames[static_cast<int>(change)]) + ", stopped " + std::to_string(writes) +
                     " writes after " + (afterCommitFrame ? "the commit frame" : "the commit began"));
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        const pid_t child = fork();
        if (child == 0) {
            TaskHandler handler;
            const ScopedTaskHandler scope(&handler);
            LongCommit commit(path);
            SqlTransaction transaction(commit.Database());
            if (commit.Database().Execute("INSERT INTO t VALUES (2, x'02')")) _exit(kFailedOtherwise);
            commit.Write(transaction, true, change);
            const auto stop = [&] { handler.SetCancelled(true); };
            if (!afterCommitFrame) {
                LogWriteWatch::AtLogWrite(writes, stop);
            } else if (writes == 0) {
                LogWriteWatch::AtCommitFrame(0, stop);
            } else {
                LogWriteWatch::AtCommitFrame(0, [&] { LogWriteWatch::AtLogWrite(writes, stop); });
            }
            // Killed right after the commit answers, the frames of a refused one still in the log, which nothing cuts.
            LogWriteWatch::AtNextCut([] { _exit(kFailedOtherwise); });
            const Error error = transaction.Commit();
            if (!handler.IsCancelled()) _exit(kNotStopped);
            _exit(error == Error::kUserCanceled ? kRefused : error ? kFailedOtherwise : kCommitted);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        const int outcome = WEXITSTATUS(status);
        ASSERT_TRUE(outcome == kRefused || outcome == kCommitted || outcome == kNotStopped) << "exit " << outcome;
        ++outcomes[outcome];
        if (outcome == kNotStopped) continue;
        const char* expected = outcome == kRefused ? "1:1 ok" : "1:1 2:1 3:67108864 ok";
        EXPECT_EQ(ReadRowsAfresh(path, SqlDatabase::Access::kReadOnly), expected);
        EXPECT_EQ(ReadRowsAfresh(path), expected);
    }
    // Both answers were met.
    EXPECT_GT(outcomes[kRefused], 0);
    EXPECT_GT(outcomes[kCommitted], 0);
}

// A held transaction goes with the next stoppable commit inside it, and with nothing before that: a rollback before
// it takes back all that the commits inside it wrote.
TEST(SqlTransactionTest, AHeldTransactionIsKeptByTheNextStoppableCommitInsideIt) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database.Execute("CREATE TABLE t (v INTEGER)"));
    const auto commitInside = [&](int value, bool stoppable) {
        SqlTransaction inner(database);
        inner.SetStoppable(stoppable);
        EXPECT_FALSE(database.Execute("INSERT INTO t VALUES (" + std::to_string(value) + ")"));
        return inner.Commit();
    };
    const auto values = [&] {
        SqlStatement rows = database.Prepare("SELECT coalesce(group_concat(v, ' '), '') FROM t");
        EXPECT_TRUE(rows.Step());
        return std::string(rows.GetBlob(0).AsStringView());
    };
    {
        SqlTransaction held(database, SqlTransaction::Durability::kDeferred);
        ASSERT_FALSE(held.GetError());
        ASSERT_FALSE(commitInside(1, false));
        held.CommitWithNextInner();
        // A commit that may not be stopped, as a catalog member's, leaves it open.
        ASSERT_FALSE(commitInside(2, false));
        EXPECT_TRUE(held.IsOpen());
    }
    EXPECT_EQ(values(), "");
    {
        SqlTransaction held(database, SqlTransaction::Durability::kDeferred);
        ASSERT_FALSE(commitInside(1, false));
        held.CommitWithNextInner();
        ASSERT_FALSE(commitInside(2, true));
        EXPECT_FALSE(held.IsOpen());
        EXPECT_TRUE(sqlite3_get_autocommit(database.GetHandle()));
        // What comes after is a transaction of its own.
        ASSERT_FALSE(commitInside(3, true));
        EXPECT_FALSE(held.Commit());
    }
    EXPECT_EQ(values(), "1 2 3");
    ASSERT_FALSE(database.Close());
    SqlDatabase reopened;
    ASSERT_FALSE(reopened.Open(path, SqlDatabase::Access::kReadOnly));
    SqlStatement rows = reopened.Prepare("SELECT group_concat(v, ' ') FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetBlob(0).AsStringView(), "1 2 3");
}

TEST(SqlTransactionTest, AStopThatDropsTheOutermostTransactionWholeRollsItBackWithTheFirstInnerRollback) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database.Execute("CREATE TABLE t (v INTEGER)"));
    const auto values = [&] {
        SqlStatement rows = database.Prepare("SELECT coalesce(group_concat(v, ' '), '') FROM t");
        EXPECT_TRUE(rows.Step());
        return std::string(rows.GetBlob(0).AsStringView());
    };
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    const struct {
        bool droppedWhole;
        bool stopped;
        const char* afterInner;
        Error::Code outerCommit;
    } cases[] = {
        {true, true, "", Error::kUserCanceled},
        {true, false, "1", Error::kNone},
        {false, true, "1", Error::kNone},
    };
    for (const auto& [droppedWhole, stopped, afterInner, outerCommit] : cases) {
        ASSERT_FALSE(database.Execute("DELETE FROM t"));
        handler.SetCancelled(false);
        SqlTransaction outer(database, SqlTransaction::Durability::kDeferred);
        ASSERT_FALSE(outer.GetError());
        outer.SetDroppedWholeByStop(droppedWhole);
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (1)"));
        {
            const StoppableCommits stoppable;
            SqlTransaction middle(database);
            {
                SqlTransaction inner(database);
                ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (2)"));
                handler.SetCancelled(stopped);
            }
            EXPECT_EQ(values(), afterInner) << droppedWhole << stopped;
            EXPECT_EQ(middle.Commit(), outerCommit) << droppedWhole << stopped;
        }
        handler.SetCancelled(false);
        EXPECT_EQ(outer.Commit(), outerCommit) << droppedWhole << stopped;
        EXPECT_EQ(values(), afterInner) << droppedWhole << stopped;
    }
}

// A stop heard only as the fold ends interrupts nothing after it: the next statements run, and their commits are kept.
TEST(SqlTransactionTest, AStopAsTheFoldEndsStopsNoLaterStatement) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    {
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
        for (const char* row : {"(zeroblob(32 << 20))", "(x'01')"}) {
            SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
            transaction.SetStoppable(true);
            ASSERT_FALSE(database.Execute(std::string("INSERT INTO t VALUES ") + row));
            ASSERT_FALSE(transaction.Commit());
            EXPECT_FALSE(database.IsCheckpointStopped());
            // What the watcher of the fold does when the stop comes after the last page.
            sqlite3_interrupt(database.GetHandle());
        }
        SqlStatement rows = database.Prepare("SELECT count(*) FROM t");
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.GetInteger(0), 2);
    }
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadOnly));
    SqlStatement rows = database.Prepare("SELECT count(*), sum(length(v)) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetInteger(0), 2);
    EXPECT_EQ(rows.GetInteger(1), (32 << 20) + 1);
}

// A fold that is killed leaves every commit in the log or the file, for the next opening to read.
TEST(SqlTransactionTest, AFoldThatIsKilledKeepsEveryCommit) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    const pid_t child = fork();
    if (child == 0) {
        // Killed as soon as the fold has put some of the long row into the file.
        std::thread([&] {
            std::error_code error;
            while (std::filesystem::file_size(path, error) < (4 << 20)) std::this_thread::yield();
            kill(getpid(), SIGKILL);
        }).detach();
        SqlDatabase database;
        bool ok = !database.Open(path, SqlDatabase::Access::kReadWrite) &&
                  !database.Execute("CREATE TABLE t (n INTEGER, v BLOB)");
        // The second commit passes the frames at which a commit folds the log.
        for (const char* row : {"(1, x'01')", "(2, zeroblob(32 << 20))"}) {
            SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
            transaction.SetStoppable(true);
            ok = ok && !transaction.GetError() && !database.Execute(std::string("INSERT INTO t VALUES ") + row) &&
                 !transaction.Commit();
        }
        _exit(ok ? 2 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_TRUE(SqlDatabase::HasLog(path));
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
    SqlStatement rows = database.Prepare("SELECT group_concat(n, ' '), sum(length(v)) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetBlob(0).AsStringView(), "1 2");
    EXPECT_EQ(rows.GetInteger(1), (32 << 20) + 1);
    SqlStatement check = database.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.GetBlob(0).AsStringView(), "ok");
}

// Each case commits rows that stay in the log, maybe checkpoints them, rolls back a transaction that spilled, commits
// one more row, and is killed: what was committed must all be there when the file is opened again.
TEST(SqlTransactionTest, ARolledBackTransactionKeepsTheCommitsAroundItThroughAKill) {
    struct Case {
        const char* name;
        const char* beforeRollback;
    };
    const Case cases[] = {
        {"frames not yet checkpointed", ""},
        {"a log checkpointed and begun afresh", "PRAGMA wal_checkpoint(PASSIVE)"},
    };
    for (const auto& [name, beforeRollback] : cases) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        std::ofstream(path).close();
        const pid_t child = fork();
        if (child == 0) {
            SqlDatabase database;
            bool ok = !database.Open(path, SqlDatabase::Access::kReadWrite) &&
                      !database.Execute("CREATE TABLE t (n INTEGER, v BLOB)");
            for (int n = 1; ok && n <= 4; ++n) {
                SqlTransaction transaction(database);
                ok = !database.Execute("INSERT INTO t VALUES (" + std::to_string(n) + ", zeroblob(1 << 20))") &&
                     !transaction.Commit();
            }
            ok = ok && (!*beforeRollback || !database.Execute(beforeRollback));
            if (ok) {
                SqlTransaction transaction(database);
                ok = !database.Execute("INSERT INTO t VALUES (0, zeroblob(64 << 20))");
            }
            if (ok) {
                SqlTransaction transaction(database);
                ok = !database.Execute("INSERT INTO t VALUES (5, x'05')") && !transaction.Commit();
            }
            // Killed, with no checkpoint on the way out.
            _exit(ok ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
        SqlStatement rows = database.Prepare("SELECT group_concat(n, ' '), sum(length(v)) FROM t");
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.GetBlob(0).AsStringView(), "1 2 3 4 5");
        EXPECT_EQ(rows.GetInteger(1), (4 << 20) + 1);
    }
}

// A process killed after a rollback, before the log is written again, leaves the rolled-back frames past the last
// commit: the next opening reads past them, whether the log was folded before or not, and writes after them.
TEST(SqlTransactionTest, FramesLeftByARollbackAreReadPastByTheNextOpening) {
    for (const char* beforeRollback : {"", "PRAGMA wal_checkpoint(PASSIVE)"}) {
        SCOPED_TRACE(beforeRollback);
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        std::ofstream(path).close();
        const pid_t child = fork();
        if (child == 0) {
            SqlDatabase database;
            bool ok = !database.Open(path, SqlDatabase::Access::kReadWrite) &&
                      !database.Execute("CREATE TABLE t (n INTEGER, v BLOB)") &&
                      !database.Execute("INSERT INTO t VALUES (1, x'01')") &&
                      (!*beforeRollback || !database.Execute(beforeRollback));
            if (ok) {
                SqlTransaction transaction(database);
                ok = !database.Execute("INSERT INTO t VALUES (2, zeroblob(64 << 20))");
            }
            _exit(ok ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_GT(std::filesystem::file_size(path + "-wal"), uintmax_t{16} << 20);
        EXPECT_EQ(ReadRowsAfresh(path), "1:1 ok");
        {
            SqlDatabase database;
            ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
            SqlTransaction transaction(database);
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (3, x'03')"));
            ASSERT_FALSE(transaction.Commit());
        }
        EXPECT_EQ(ReadRowsAfresh(path), "1:1 3:1 ok");
    }
}

// A close after a rollback removes the log, whether what it held was folded before or the close folds it: the
// rolled-back frames are never folded, and a second process that opens the file at once finds every commit.
TEST(SqlTransactionTest, ACloseAfterARollbackRemovesTheLogAndKeepsEveryCommit) {
    for (const bool foldedBefore : {false, true}) {
        SCOPED_TRACE(foldedBefore);
        const TempFolder folder;
        const std::string path = (folder / "db").string();
        std::ofstream(path).close();
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (n INTEGER, v BLOB)"));
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (1, zeroblob(1 << 20))"));
        if (foldedBefore) {
            ASSERT_FALSE(database.Execute("PRAGMA wal_checkpoint(PASSIVE)"));
        }
        {
            SqlTransaction transaction(database);
            transaction.SetStoppable(true);
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (2, zeroblob(64 << 20))"));
            handler.SetCancelled(true);
            EXPECT_EQ(database.Execute("INSERT INTO t VALUES (3, zeroblob(64 << 20))"), Error::kUserCanceled);
        }
        ASSERT_FALSE(database.Close());
        EXPECT_FALSE(SqlDatabase::HasLog(path));
        const pid_t child = fork();
        if (child == 0) _exit(ReadRowsAfresh(path) == "1:1048576 ok" ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The log is cut while the file's lock is held: nobody else can write the file between the rollback and the cut.
TEST(SqlTransactionTest, NoOtherConnectionWritesWhileATransactionIsRolledBack) {
    const TempFolder folder;
    const std::string path = (folder / "db").string();
    std::ofstream(path).close();
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path, SqlDatabase::Access::kReadWrite));
    ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
    {
        SqlTransaction transaction(database);
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (zeroblob(64 << 20))"));
        SqlDatabase other;
        EXPECT_TRUE(other.Open(path, SqlDatabase::Access::kReadWrite));
    }
    SqlDatabase other;
    EXPECT_TRUE(other.Open(path, SqlDatabase::Access::kReadWrite));
    SqlStatement rows = database.Prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetInteger(0), 0);
}

}  // namespace
}  // namespace Zelto::Test
