#include "datacore/store/SqlDatabase.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/LogMark.h"
#include "datacore/store/SqlBlob.h"
#include "datacore/store/StoppableLog.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <span>
#include <thread>

namespace Zelto {
namespace {

/// The frames in the log past which a commit folds it into the file.
constexpr int kCheckpointFrames = 4000;
/// How often a fold that may be stopped looks at its task.
constexpr auto kStopPollInterval = std::chrono::milliseconds(20);

bool IsStopped(const TaskHandler& handler) { return handler.IsCancelled() || handler.IsTerminated(); }

bool IsThreadStopped() {
    const TaskHandler* handler = Task().GetHandler();
    return handler && IsStopped(*handler);
}

/// The platform's file system that takes no locks, for a reader when the library's own is missing.
constexpr const char* kUnlockedPlatformName = "unix-none";

/// Every byte is escaped, so that no path can add a parameter.
std::string MakeURI(const std::string& path) {
    std::string uri = "file:";
    for (const unsigned char byte : path) uri += {'%', "0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 0xF]};
    return uri;
}

}  // namespace

bool SqlDatabase::HasLog(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(GetLogPath(path), error);
    return !error && size > 0;
}

std::string SqlDatabase::GetLogPath(const std::string& path) {
    std::error_code error;
    return std::filesystem::canonical(path, error) += "-wal";
}

Error SqlDatabase::Open(const std::string& path, Access access) {
    const auto guard = Lock();
    std::string uri = MakeURI(path);
    // A reader must make no log and can take no write lock. It does read the log that a crash has left.
    if (access != Access::kReadWrite && access != Access::kFileAlone && access != Access::kReadOnlyFileAlone &&
        HasLog(path)) {
        const char* unlocked = StoppableLog::GetUnlockedFileSystemName();
        uri += "?vfs=" + std::string(unlocked ? unlocked : kUnlockedPlatformName);
    } else if (access != Access::kReadWrite) {
        uri += "?immutable=1";
    }
    const int mode = access == Access::kReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int flags = mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    // The library's own file system lets a stop end a writer's long statement, and lets go of temporary files as the
    // library does. Without it the connection opens on the platform's own, and a stop waits for the statement's end.
    Error error = Translate(sqlite3_open_v2(uri.c_str(), &mHandle, flags, StoppableLog::GetFileSystemName()));
    if (!error) error = Configure(access);
    if (error) Close();
    return error;
}

Error SqlDatabase::Configure(Access access) {
    const bool isSalvage = access == Access::kSalvage || access == Access::kFileAlone;
    const std::pair<int, bool> switches[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, !isSalvage},
        {SQLITE_DBCONFIG_WRITABLE_SCHEMA, isSalvage},  // Passes over a bad schema and a short file.
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, false},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, false},
        {SQLITE_DBCONFIG_ENABLE_VIEW, false},
        {SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, access != Access::kReadWrite},
    };
    for (const auto& [option, on] : switches) sqlite3_db_config(mHandle, option, int{on}, nullptr);

    // The exclusive mode comes first: it keeps the log's index in memory and not in a third file.
    for (const char* pragma : {"PRAGMA locking_mode = EXCLUSIVE", "PRAGMA cell_size_check = ON",
                               "PRAGMA cache_size = -32768", "PRAGMA temp_store = FILE"}) {
        if (Error error = Execute(pragma)) return error;
    }
    if (access != Access::kReadWrite) return {};
    if (Error error = Execute("PRAGMA page_size = " + std::to_string(FileFormat::kPageSize))) return error;
    // Commits do not sync by themselves: SqlTransaction syncs the log after those that must.
    for (const char* pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA journal_mode = WAL",
                               "PRAGMA journal_size_limit = 67108864", "PRAGMA secure_delete = FAST"}) {
        if (Error error = Execute(pragma)) return error;
    }
    sqlite3_wal_hook(mHandle, &SqlDatabase::OnCommit, this);
    mWrites = true;
    return {};
}

int SqlDatabase::OnCommit(void* database, sqlite3* /*handle*/, const char* name, int frames) {
    auto& self = *static_cast<SqlDatabase*>(database);
    if (frames < kCheckpointFrames) return SQLITE_OK;
    if (self.mCheckpointDeferred) {
        self.mCheckpointOwed = true;
        return SQLITE_OK;
    }
    // What a stopped command commits after its fold was stopped adds little, and its close folds it all.
    if (self.mCheckpointStopped && IsThreadStopped()) return SQLITE_OK;
    // A fold that fails leaves the log as it is, for the next commit to fold.
    int left = -1;
    int folded = -1;
    if (self.FoldPassively(name, left, folded) == SQLITE_OK) {
        self.mCheckpointStopped = false;
        self.NoteFold(left, folded);
    }
    return SQLITE_OK;
}

int SqlDatabase::FoldPassively(const char* name, int& frames, int& folded) {
    const uint64_t failedSyncs = StoppableLog::GetFailedSyncCount();
    const int result = sqlite3_wal_checkpoint_v2(mHandle, name, SQLITE_CHECKPOINT_PASSIVE, &frames, &folded);
    // SQLite leaves a fold whose sync failed for a later one, but the disk may have dropped the pages that it was to
    // write, which no later sync brings back: it fails as a failed sync of a commit does.
    if (StoppableLog::GetFailedSyncCount() != failedSyncs) (void)Translate(SQLITE_IOERR_FSYNC);
    return result;
}

void SqlDatabase::NoteFold(int frames, int folded) {
    // The next write begins the log again, with what it writes on the file as it now stands.
    if (frames >= 0 && frames == folded && mMark) mMarkPending = mLogFolded = true;
}

void SqlDatabase::WriteMarkAfterFold() {
    if (!mLogFolded || !mMarkPending || mTransactionDepth > 0) return;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(mHandle, nullptr); statement;
         statement = sqlite3_next_stmt(mHandle, statement)) {
        if (sqlite3_stmt_busy(statement)) return;
    }
    // One that fails stays owed, for the next write.
    (void)WritePendingMark();
}

void SqlDatabase::RunOwedCheckpoint() {
    if (!mHandle || !std::exchange(mCheckpointOwed, false)) return;
    const TaskHandler* handler = Task().GetHandler();
    if (handler && IsStopped(*handler)) {
        mCheckpointStopped = true;
        return;
    }
    int frames = -1;
    int folded = -1;
    if (!handler) {
        if (FoldPassively("main", frames, folded) == SQLITE_OK) {
            mCheckpointStopped = false;
            NoteFold(frames, folded);
        }
        return;
    }
    // SQLite looks for an interruption between the pages that it copies; one that it heeds leaves the log valid, and
    // the pages that it copied are copied again by the next fold. One that comes as the fold ends is dropped by the
    // next statement.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    const auto watch = [&] {
        std::unique_lock lock(mutex);
        while (!done && !IsStopped(*handler)) wake.wait_for(lock, kStopPollInterval);
        if (!done) sqlite3_interrupt(mHandle);
    };
    std::thread watcher;
    try {
        watcher = std::thread(watch);
    } catch (const std::exception&) {
        // Without a thread of its own the fold cannot be stopped, and runs whole.
    }
    const int result = FoldPassively("main", frames, folded);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    if (watcher.joinable()) watcher.join();
    if (result == SQLITE_INTERRUPT || result == SQLITE_OK) mCheckpointStopped = result == SQLITE_INTERRUPT;
    if (result == SQLITE_OK) NoteFold(frames, folded);
}

Error SqlDatabase::Close() {
    const auto guard = Lock();
    if (!mHandle) return {};
    sqlite3_file* log = GetLog();
    // A close that ends work cleanly leaves one file, though a stop ended a fold of the log on the way: what the log
    // holds is folded in whole now, and the log goes as after any fold.
    if (mCheckpointStopped && !mGivenUp && IsHealthy() && FoldsWhole()) mCheckpointStopped = false;
    // Frames that a rollback left past the last commit are not written out for a log that the close removes: once all
    // that the log holds is folded into the file, the log needs no sync, and it goes uncut.
    if (StoppableLog::IsCutOwed(log) && !mGivenUp && !mCheckpointStopped && FoldsWhole()) mSyncOwed = false;
    // The close's own commit needs no new state: it writes no more than the marks, once the log is folded in.
    mMarkPending = false;
    // A sync that fails in the fold that takes the mark away fails the close as one in the close's own fold does.
    const uint64_t failedSyncs = StoppableLog::GetFailedSyncCount();
    if (std::exchange(mWrites, false) && LogMark::IsMarked(*this)) {
        if (!mGivenUp && !mCheckpointStopped && IsHealthy() && LogMark::Clear(*this)) {
            // All that came before the mark's removal is in the file and on the disk, and the fold of the close puts
            // the removal there before the log goes.
            mSyncOwed = false;
        } else {
            sqlite3_db_config(mHandle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
    }
    Error error = Sync();
    // A stopped fold leaves the log synced beside the file, for the next opening to read.
    if (mCheckpointStopped) sqlite3_db_config(mHandle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A descriptor of the log outlives SQLite's, so that a log that the close removes is freed by the last of them.
    // SQLite holds no lock on the log, which closing another descriptor of it would drop.
    int logDescriptor = std::exchange(mLogForDisk, -1);
    if (logDescriptor < 0 && log) logDescriptor = OpenLogForReading();
    for (auto& [sql, statements] : mIdleStatements) {
        for (sqlite3_stmt* statement : std::exchange(statements, {})) sqlite3_finalize(statement);
    }
    sqlite3_close_v2(std::exchange(mHandle, nullptr));
    // SQLite passes over a sync that fails in the fold of its close, which may leave the file without what it said
    // was there: the close fails as the disk failed it.
    if (!error && StoppableLog::GetFailedSyncCount() != failedSyncs) {
        error = Error::kWriteFailed;
        mWriteFailure = Error::kWriteFailed;
        ++mFailedWrites;
    }
    // A read-only descriptor of a log that is folded or removed loses nothing when its close fails.
    (void)File::CloseRemoved(std::span(&logDescriptor, 1), IsThreadStopped());
    ++mRollbacks;
    return error;
}

bool SqlDatabase::FoldsWhole() {
    int frames = -1;
    int folded = -1;
    const int result = sqlite3_wal_checkpoint_v2(mHandle, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &folded);
    return result == SQLITE_OK && frames == folded;
}

int SqlDatabase::OpenLogForReading() const {
    const char* log = sqlite3_filename_wal(sqlite3_db_filename(mHandle, "main"));
    return log && *log ? ::open(log, O_RDONLY | O_CLOEXEC) : -1;
}

SqlStatement SqlDatabase::Prepare(std::string_view sql) { return {*this, sql, true}; }

Error SqlDatabase::Execute(std::string_view sql) { return SqlStatement(*this, sql, false).Run(); }

bool SqlDatabase::HasTable(std::string_view name) {
    return Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?").BindText(1, name).Step();
}

SqlDatabase::TableKind SqlDatabase::KindOf(std::string_view type, std::string_view sql) {
    // SQLite writes the definition of each ordinary table that it makes with this beginning, and no other definition
    // starts so; the list of tables that its pragma gives would connect each virtual table to find its columns.
    constexpr std::string_view kOrdinaryDefinition = "CREATE TABLE ";
    if (type != "table" && type != "view") return TableKind::kMissing;
    return type == "table" && sql.starts_with(kOrdinaryDefinition) ? TableKind::kOrdinary : TableKind::kOther;
}

SqlDatabase::TableKind SqlDatabase::GetTableKind(std::string_view name) {
    // SQLite matches names without regard to the case of ASCII letters alone.
    const auto lowered = [](std::string_view text) {
        std::string lower(text);
        for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return lower;
    };
    SqlStatement version = Prepare("PRAGMA schema_version");
    if (!version.Step()) return TableKind::kOther;
    const int64_t schemaVersion = version.GetInteger(0);
    const std::scoped_lock guard(mKindsMutex);
    if (mKinds.schemaVersion != schemaVersion || mKinds.rollbacks != mRollbacks) {
        mKinds = {};
        SqlStatement select = Prepare("SELECT type, name, sql FROM sqlite_schema");
        while (select.Step()) {
            const TableKind found = KindOf(select.GetText(0), select.GetText(2));
            if (found == TableKind::kMissing) continue;
            const auto [entry, isNew] = mKinds.byName.try_emplace(lowered(select.GetText(1)), found);
            // A second table or view of the name is no definition that SQLite wrote.
            if (!isNew) entry->second = TableKind::kOther;
        }
        if (select.GetError()) {
            mKinds = {};
            return TableKind::kOther;
        }
        mKinds.schemaVersion = schemaVersion;
        mKinds.rollbacks = mRollbacks;
    }
    const auto found = mKinds.byName.find(lowered(name));
    return found == mKinds.byName.end() ? TableKind::kMissing : found->second;
}

std::vector<SqlDatabase::Column> SqlDatabase::GetColumns(std::string_view table) {
    std::vector<Column> columns;
    if (GetTableKind(table) != TableKind::kOrdinary) return columns;
    SqlStatement select = Prepare("SELECT name, type, pk, hidden FROM pragma_table_xinfo(?)");
    for (select.BindText(1, table); select.Step();) {
        columns.push_back({std::string(select.GetText(0)), std::string(select.GetText(1)),
                           static_cast<int>(select.GetInteger(2)), select.GetInteger(3) != 0});
    }
    if (select.GetError()) columns.clear();
    return columns;
}

Error SqlDatabase::CopyBlob(SqlDatabase& source, const std::string& table, const std::string& column, int64_t sourceRow,
                            int64_t targetRow, Task& task) {
    // The target is locked before the source, as every lock of the two is taken.
    SqlBlob to(*this, table, column, targetRow, SqlBlob::Access::kReadWrite);
    SqlBlob from(source, table, column, sourceRow, SqlBlob::Access::kRead);
    if (from.GetError()) return from.GetError();
    if (to.GetError()) return to.GetError();
    return SqlBlob::Copy(from, to, task);
}

int64_t SqlDatabase::GetChangedRows() const {
    const auto guard = Lock();
    return mHandle ? sqlite3_changes64(mHandle) : 0;
}

int64_t SqlDatabase::GetLastInsertedRow() const {
    const auto guard = Lock();
    return mHandle ? sqlite3_last_insert_rowid(mHandle) : 0;
}

Error SqlDatabase::Sync() {
    const auto guard = Lock();
    if (!mHandle || mGivenUp || mSyncDeferred) return {};
    // After a sync that failed, no later one vouches for what the disk was to hold.
    if (mSyncFailed) return Error::kWriteFailed;
    if (!mSyncOwed) return {};
    sqlite3_file* log = GetLog();
    const int result = log ? log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) : SQLITE_OK;
    mSyncOwed = result != SQLITE_OK;
    return Translate(result);
}

void SqlDatabase::StartLogForDisk() {
#ifdef __linux__
    if (!mHandle || mGivenUp || mSyncDeferred) return;
    if (mLogForDisk < 0) mLogForDisk = OpenLogForReading();
    if (mLogForDisk < 0) return;
    // Only starts the writing, and waits for none of it.
    (void)sync_file_range(mLogForDisk, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

sqlite3_file* SqlDatabase::GetLog() const {
    sqlite3_file* log = nullptr;
    if (!mHandle || sqlite3_file_control(mHandle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        return nullptr;
    return log && log->pMethods ? log : nullptr;
}

int64_t SqlDatabase::GetLogSize() const {
    sqlite3_file* log = GetLog();
    sqlite3_int64 size = -1;
    if (log && log->pMethods->xFileSize(log, &size) != SQLITE_OK) size = -1;
    return size;
}

void SqlDatabase::CutLog(int64_t size) {
    // Only the connection itself uses the log, since it holds the file's lock for itself alone, and it reads no frame
    // past the last commit. The cut waits for those of the pages that have gone to the disk, long on a busy one, so it
    // is left for the next write or sync, which a close that removes the log never makes.
    sqlite3_file* log = GetLog();
    if (size < 0 || !log || GetLogSize() <= size) return;
    if (!StoppableLog::LeaveCut(log, size)) (void)log->pMethods->xTruncate(log, size);
}

void SqlDatabase::GateLog(bool stoppable) {
    sqlite3_file* log = GetLog();
    const TaskHandler* handler = stoppable ? Task().GetHandler() : nullptr;
    mLogGated = handler && log;
    if (mLogGated) {
        StoppableLog::Arm(log, handler);
    } else {
        StoppableLog::Disarm(log);
    }
}

void SqlDatabase::GiveUp() {
    const auto guard = Lock();
    if (!mHandle) return;
    mGivenUp = true;
    (void)Execute("PRAGMA synchronous = OFF");
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void SqlDatabase::DeferSyncToPublish() {
    const auto guard = Lock();
    if (!mHandle) return;
    mSyncDeferred = true;
    // Folds into the file, the one at the close too, then write its pages without waiting for them.
    (void)Execute("PRAGMA synchronous = OFF");
}

void SqlDatabase::MarkLogBeforeWriting(uint64_t inode, std::string log) {
    const auto guard = Lock();
    mMark.emplace(inode, std::move(log));
    mMarkPending = true;
}

Error SqlDatabase::MarkLog(uint64_t inode, std::string log) {
    const auto guard = Lock();
    mMark.emplace(inode, std::move(log));
    mMarkPending = false;
    const Error error = LogMark::Set(*this, mMark->first, mMark->second);
    if (error) mMarkPending = true;
    return error;
}

Error SqlDatabase::WritePendingMark() {
    if (!mMarkPending || !mMark || mGivenUp) return {};
    // The mark's own transactions find none pending. After a fold that left nothing in the log that the file lacks,
    // the mark begins the log again, and a second fold would only cut it to nothing first.
    mMarkPending = false;
    Error error = std::exchange(mLogFolded, false) ? Error() : LogMark::FoldWhole(*this);
    if (!error) error = LogMark::Set(*this, mMark->first, mMark->second);
    if (error) mMarkPending = true;
    return error;
}

void SqlDatabase::LimitPageCache(size_t bytes) {
    const auto guard = Lock();
    // A negative size counts kibibytes rather than pages.
    if (mHandle) (void)Execute("PRAGMA cache_size = -" + std::to_string(std::max<size_t>(bytes >> 10, 1)));
}

void SqlDatabase::NoteFailure(Error::Code code) {
    Error::Code none = Error::kNone;
    mFailure.compare_exchange_strong(none, code);
}

Error SqlDatabase::Translate(int result) {
    const auto fatal = [this](Error::Code code) {
        NoteFailure(code);
        return code;
    };
    const auto failedWrite = [this](Error::Code code) {
        mWriteFailure = code;
        ++mFailedWrites;
        return code;
    };
    // A write that the disk had no room for, or that the process may not make, rolls the whole transaction back
    // unless SQLite could undo the one statement alone.
    const auto refused = [this, failedWrite](Error::Code code) {
        failedWrite(code);
        if (mTransactionDepth > 0 && mHandle && sqlite3_get_autocommit(mHandle)) mRollbackCause = code;
        return code;
    };
    const auto full = [this, refused] {
        mOutOfSpace = true;
        return refused(Error::kDiskFull);
    };
    switch (result & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return {};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return fatal(Error::kFileDamaged);
        case SQLITE_NOMEM: return fatal(Error::kOutOfMemory);
        case SQLITE_FULL: return full();
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Error::kFileInUse;
        case SQLITE_READONLY:
        case SQLITE_PERM: return Error::kFileReadOnly;
        case SQLITE_CANTOPEN: {
            // A limit of the process, such as its descriptors, is told as itself.
            const Error cause = File::ErrorFromErrno(mHandle ? sqlite3_system_errno(mHandle) : 0);
            return DBFileError::IsLimit(cause) ? cause.GetCode() : Error::kCannotOpenFile;
        }
        case SQLITE_TOOBIG: return Error::kValueTooLarge;
        // Only a stop of the thread's task interrupts a statement.
        case SQLITE_INTERRUPT: return Error::kUserCanceled;
        case SQLITE_CONSTRAINT: return Error::kIDExists;
        case SQLITE_IOERR: {
            // Only the log of a stoppable transaction refuses a write, and SQLite has rolled that transaction back.
            if (result == SQLITE_IOERR_WRITE && StoppableLog::HasRefused(GetLog())) {
                mWritesStopped = true;
                ++mRollbacks;
                return Error::kUserCanceled;
            }
            // A failed write is rolled back. After a failed read or sync, what the file holds is not known; a sync
            // that failed is told as the failed write that it is.
            if (result == SQLITE_IOERR_FSYNC || result == SQLITE_IOERR_DIR_FSYNC) {
                mSyncFailed = true;
                return fatal(failedWrite(Error::kWriteFailed));
            }
            if (result != SQLITE_IOERR_WRITE) return fatal(Error::kIOFailed);
            const int cause = sqlite3_system_errno(mHandle) ? sqlite3_system_errno(mHandle) : errno;
            if (cause == ENOSPC || cause == EDQUOT) return full();
            if (cause == EFBIG) return refused(Error::kFileTooLarge);
            return failedWrite(Error::kWriteFailed);
        }
        // Our statements are sound, so one that does not compile misses a table or a column.
        case SQLITE_ERROR: return Error::kFileDamaged;
        default: return Error::kUnknown;
    }
}

}  // namespace Zelto
