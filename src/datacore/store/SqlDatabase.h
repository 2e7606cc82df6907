#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/SyncGroup.h"
#include "datacore/store/SqlStatement.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace Zelto {

class SqlTransaction;
class Task;

/// The one SQLite connection of an open database file. For the storage engine only.
///
/// Any thread may use it. Statements and transactions hold the connection's recursive mutex, which is also that of the
/// file's key tree, for as long as they live: keep them short, and call nothing under them that waits for another
/// thread. SQL text is never made from names or values; a table may be told apart by a number.
class SqlDatabase : public OwedSync, public std::enable_shared_from_this<SqlDatabase> {
public:
    enum class Access {
        kReadWrite,
        kReadOnly,  ///< Never changes a byte of the file or of its log.
        kSalvage,   ///< Read-only, and puts up with as much damage as it can.
        /// Read-only as kSalvage is, reading the file as it stands on the disk and passing over any log beside it: for
        /// what the file itself holds.
        kFileAlone,
        /// Read-only as kReadOnly is, of the file as it stands on the disk, passing over a log beside it that holds
        /// nothing of the file's (LogMark::Judge).
        kReadOnlyFileAlone,
    };

    SqlDatabase() = default;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;
    ~SqlDatabase() { Close(); }

    /// Opens a file that exists; an empty one becomes a database.
    Error Open(const std::string& path, Access access);
    /// Whether a log of commits that the file lacks lies beside it, as a killed process leaves one, or a close that
    /// could not fold the log into the file.
    static bool HasLog(const std::string& path);
    /// Where the log of the file at the path lies: beside the name that the path resolves to.
    static std::string GetLogPath(const std::string& path);
    /// Folds the log into the file and removes it, also after a stop ended an earlier fold. A file that marks where its
    /// log lies (LogMark) loses the mark first; where it cannot, as when the file was given up or met a failure, the
    /// log stays beside it with its mark, for the next opening to read. Afterwards every operation fails with
    /// kFileNotOpen.
    Error Close();

    /// A statement, compiled on its first use and kept. The same text may be in use several times at once. A failure
    /// to compile shows when it is run.
    SqlStatement Prepare(std::string_view sql);
    /// Runs one statement that is not worth keeping, such as a change to the tables.
    Error Execute(std::string_view sql);
    bool HasTable(std::string_view name);

    enum class TableKind {
        kMissing,
        /// A table that SQLite keeps itself, as the engine makes them.
        kOrdinary,
        /// A view, a virtual table, whose reading would run a module that the file names, or a definition that SQLite
        /// did not write. None is ever one of the engine's tables.
        kOther,
    };
    /// What the file holds under `name`, matched as SQLite matches names. Runs no module of the file's. The kinds of
    /// all names are read in one pass and kept until the tables change or a change is undone, so that loading each of
    /// many tables does not read the list of all of them.
    TableKind GetTableKind(std::string_view name);
    /// The kind of what a row of the list of stored objects holds, from its type and its definition; kMissing for an
    /// index or a trigger.
    static TableKind KindOf(std::string_view type, std::string_view sql);
    struct Column {
        std::string name;
        std::string type;
        /// Its place in the primary key, from 1; 0 outside it.
        int keyPosition = 0;
        /// A generated or hidden column, which takes no value of its own.
        bool isHidden = false;
    };
    /// The columns of an ordinary table, in their order; empty when it has none or they cannot be read.
    std::vector<Column> GetColumns(std::string_view table);
    /// Copies a blob of `source` into a row of this database that holds as many zero bytes, a piece at a time, so that
    /// a value of any size takes little memory. Both tables have row ids, and the task is asked between the pieces.
    /// kFileDamaged when the source cannot be read, or its value is not of that size.
    Error CopyBlob(SqlDatabase& source, const std::string& table, const std::string& column, int64_t sourceRow,
                   int64_t targetRow, Task& task);
    /// The rows that the last finished statement inserted, changed or deleted.
    int64_t GetChangedRows() const;
    /// The row id of the last row that a statement inserted on this connection; 0 before any.
    int64_t GetLastInsertedRow() const;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(*mMutex); }
    const std::shared_ptr<std::recursive_mutex>& GetMutex() const { return mMutex; }
    /// For registering functions and collations.
    sqlite3* GetHandle() const { return mHandle; }

    /// Puts all that was committed without waiting on the disk; nothing once the sync is left to the file's publishing
    /// (DeferSyncToPublish). A commit that would wait for the disk leaves that to the thread's SyncGroup, where it has
    /// one and the database is held by a shared pointer.
    Error Sync() override;
    /// Whether the last fold of the log into the file was stopped by a stop of its thread's task. The log then stays
    /// beside the file, whole, until the close folds it in.
    bool IsCheckpointStopped() const { return mCheckpointStopped; }
    /// For a file that is removed once it is closed: from now on nothing waits for the disk, and closing leaves the log
    /// beside the file rather than folding it in. What the file holds after a crash is then not known.
    void GiveUp();
    /// For a file that is made or changed apart and takes another's place only once whoever moves it there has synced
    /// it whole, as a staged copy does: from now on no commit, fold or close waits for the disk, nor starts it on the
    /// log. A killed process leaves the file as its last commit left it; what a power cut before that sync leaves is
    /// not known, and nothing reads it, since the file never took the other's place.
    void DeferSyncToPublish();
    /// For the writer of a file: marks the file with the path of its log and a new number of its state (LogMark) before
    /// the first write that reaches the log, so that a file that is only read stays as it was, and again before the
    /// first write after each fold that leaves nothing in the log, which then begins anew. The file is that of inode
    /// `inode`.
    void MarkLogBeforeWriting(uint64_t inode, std::string log);
    /// As MarkLogBeforeWriting, writing the mark at once, with all that the log holds before it: for a file that is
    /// no database file of ours until then, whose log is never read.
    Error MarkLog(uint64_t inode, std::string log);
    /// Bounds the pages that the connection keeps in memory, in place of the usual 32 MiB.
    void LimitPageCache(size_t bytes);

    /// False once damage was met or a read has failed. From then on nothing more is written.
    bool IsHealthy() const { return mFailure == Error::kNone; }
    /// Why nothing more is written: the first failure that made the file unhealthy, such as kFileDamaged, or the error
    /// of a read that failed. None while it is healthy.
    Error GetFailure() const { return mFailure.load(); }
    /// For a reader that finds rows which cannot be right.
    void NoteDamage() { NoteFailure(Error::kFileDamaged); }
    /// For a reader whose read has failed: what it found may lack rows, so nothing is written after it.
    void NoteFailedRead(const Error& error) { NoteFailure(error ? error.GetCode() : Error::kUnknown); }
    /// Whether a write has failed for want of space on the disk since the file was opened.
    bool HasRunOutOfSpace() const { return mOutOfSpace; }
    /// The last write since the file was opened that failed: kDiskFull for want of space, kFileTooLarge past the
    /// size that the process may write, kWriteFailed where the disk failed a write or a sync. SQLite rolls back what
    /// such a write was part of, so that work which went on past it lacks what it wrote. None while every write has
    /// succeeded.
    Error GetWriteFailure() const { return mWriteFailure.load(); }
    /// How many writes have failed so, for a caller that asks whether its own work met one.
    uint64_t GetFailedWriteCount() const { return mFailedWrites; }
    /// Goes up whenever written changes are undone: whoever caches what it wrote compares it.
    uint64_t GetRollbackCount() const { return mRollbacks; }
    /// The statements that have run, for tests and benchmarks.
    uint64_t GetStatementCount() const { return mStatements; }

private:
    friend class SqlBlob;
    friend class SqlStatement;
    friend class SqlTransaction;

    struct TextHash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    Error Configure(Access access);
    /// Heard after each commit with the frames in the log: folds the log into the file once it holds enough of them,
    /// unless the commit folds it itself afterwards.
    static int OnCommit(void* database, sqlite3* handle, const char* name, int frames);
    /// The fold owed by a commit that left it to its transaction; a stop of the thread's task ends it, leaving the
    /// rest in the log.
    void RunOwedCheckpoint();
    /// The log's file, or null when there is none.
    sqlite3_file* GetLog() const;
    /// A descriptor of the log that only reads, or -1.
    int OpenLogForReading() const;
    /// Folds all that the log holds into the file, unstopped; whether nothing is then left in the log that the file
    /// lacks.
    bool FoldsWhole();
    /// Has the disk start on what commits that did not wait for it have left in the log, so that the sync which the
    /// next fold or the end of the work makes then waits for little.
    void StartLogForDisk();
    /// The bytes of the log, or -1 when there is no log.
    int64_t GetLogSize() const;
    /// Cuts the log back to `size` when it is longer, before its next write or sync: for the frames past its last
    /// commit that a rollback left, which would otherwise be written out with the next sync.
    void CutLog(int64_t size);
    /// While `stoppable`, a write to the log fails once the thread's task stops, so that the statement that was writing
    /// ends and its transaction is rolled back; otherwise every write passes. For the statements of the innermost
    /// transaction, never for a commit or a fold.
    void GateLog(bool stoppable);
    /// The error for a statement that writes inside a transaction that SQLite has already rolled back: the cause of
    /// that rollback.
    Error GetRolledBackError() const { return mWritesStopped ? Error::kUserCanceled : mRollbackCause; }
    /// The error for an SQLite result code, noting damage.
    Error Translate(int result);
    /// Keeps the first failure after which nothing more is written.
    void NoteFailure(Error::Code code);
    /// Writes the mark that MarkLogBeforeWriting asked for, if it is still to be written; before a write transaction.
    Error WritePendingMark();
    /// After a fold that left the log with `frames`, of which `folded` are in the file: where that is all of them, the
    /// log begins again with the next write, which the mark comes before.
    void NoteFold(int frames, int folded);
    /// A passive fold of the log into the file; SQLite's result. A sync that fails in it fails the file's next Sync.
    int FoldPassively(const char* name, int& frames, int& folded);
    /// Writes the mark that such a fold asked for at once, at the end of the commit that folded, where no statement
    /// reads: a write that comes while one reads could not fold the mark in first, and would fail.
    void WriteMarkAfterFold();

    std::shared_ptr<std::recursive_mutex> mMutex = std::make_shared<std::recursive_mutex>();
    sqlite3* mHandle = nullptr;
    /// Whether the connection was opened, and set up, to write.
    bool mWrites = false;
    /// The mark of the writer: the file's inode and the path of its log; whether it is to be written before the next
    /// write; and whether all that the log holds is in the file since the last fold, so that the mark needs none first.
    std::optional<std::pair<uint64_t, std::string>> mMark;
    bool mMarkPending = false;
    bool mLogFolded = false;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> mIdleStatements;
    int mTransactionDepth = 0;
    /// The transaction that the next statements are part of, if any.
    SqlTransaction* mInnermost = nullptr;
    /// Whether a stop ended a write of the outermost transaction, which SQLite then rolled back.
    bool mWritesStopped = false;
    /// Why SQLite rolled the outermost transaction back by itself, other than for a stop: a full disk, or else a
    /// failed write.
    Error::Code mRollbackCause = Error::kIOFailed;
    /// Whether writes to the log fail once the thread's task stops.
    bool mLogGated = false;
    /// Whether the commit that runs now fails, rather than the writes alone, once the thread's task stops.
    bool mCommitRefusable = false;
    /// The outermost transaction that the next commit directly inside it commits too, if one is to be.
    SqlTransaction* mCommittedWithNextInner = nullptr;
    bool mSyncOwed = false;
    /// Whether a sync of the file or its log has failed since it was opened.
    bool mSyncFailed = false;
    bool mTransactionNeedsSync = false;
    bool mGivenUp = false;
    bool mSyncDeferred = false;
    bool mCheckpointDeferred = false;
    bool mCheckpointOwed = false;
    bool mCheckpointStopped = false;
    /// The log opened for reading, only to hand its pages to the disk early; -1 until then.
    int mLogForDisk = -1;
    std::atomic<Error::Code> mFailure = Error::kNone;
    std::atomic<bool> mOutOfSpace = false;
    std::atomic<Error::Code> mWriteFailure = Error::kNone;
    std::atomic<uint64_t> mFailedWrites = 0;
    std::atomic<uint64_t> mRollbacks = 0;
    std::atomic<uint64_t> mStatements = 0;

    /// The kinds of the stored objects by their names in lower case, as they were at a version of the tables and a
    /// count of rollbacks.
    struct TableKinds {
        int64_t schemaVersion = -1;
        uint64_t rollbacks = 0;
        std::unordered_map<std::string, TableKind> byName;
    };
    std::mutex mKindsMutex;
    TableKinds mKinds;
};

}  // namespace Zelto
