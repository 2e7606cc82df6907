#include "datacore/file/DBFile.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/FileLog.h"
#include "datacore/file/LockTable.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/FileTree.h"
#include "datacore/store/LogMark.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"
#include "strings/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace Zelto {
namespace {

/// The SQL table of the key tree.
constexpr std::string_view kTreeTable = "tree";
/// The pages that a file written through by one change keeps in memory (KeepFewerPages).
constexpr size_t kChangedCopyPageCache = size_t{8} << 20;
/// The most of the key tree that a walk through the whole file keeps in the tree's cache (FitWholeTree).
constexpr size_t kMostCachedTree = size_t{256} << 20;

/// How often an opener looks again whether this process' own openers and readers of its file have let go of it.
constexpr std::chrono::milliseconds kHereRetry{20};

/// The files that the process has open, found by their identity. Its mutex is held only to find or add an entry,
/// never through a wait for another process: an opener that waits holds the entry of its own file alone, so that the
/// process' openers of other files go on meanwhile, and those of the same file wait for it, as long as they would wait
/// for another process, and then share what it opened.
class Registry {
public:
    struct Entry {
        std::timed_mutex opening;
        std::weak_ptr<DBFile> file;
    };

    /// The entry of the file, made where there is none.
    std::shared_ptr<Entry> EntryOf(const FileHandle::Identity& identity) {
        const std::scoped_lock guard(mMutex);
        ForgetParentsFiles();
        // An entry that only the registry holds is let go once its file is closed. Its file is read under its own
        // lock, which its last opener let go after writing it: a count alone does not order the two threads.
        std::erase_if(mEntries, [](const auto& entry) {
            if (entry.second.use_count() != 1) return false;
            const std::unique_lock opening(entry.second->opening, std::try_to_lock);
            return opening.owns_lock() && entry.second->file.expired();
        });
        std::shared_ptr<Entry>& entry = mEntries[identity];
        if (!entry) entry = std::make_shared<Entry>();
        return entry;
    }

    bool IsOpen(const FileHandle::Identity& identity) {
        const std::scoped_lock guard(mMutex);
        ForgetParentsFiles();
        const auto found = mEntries.find(identity);
        return found != mEntries.end() && !found->second->file.expired();
    }

private:
    /// A child forked without a new program has a copy of its parent's registry, whose files are the parent's: their
    /// connections, locks and pending changes are not the child's to use.
    void ForgetParentsFiles() {
        if (mOwner == getpid()) return;
        mEntries.clear();
        mOwner = getpid();
    }

    std::mutex mMutex;
    pid_t mOwner = getpid();
    std::map<FileHandle::Identity, std::shared_ptr<Entry>> mEntries;
};

Registry& GetRegistry() {
    // Never destroyed: a host may close its last files from its own static objects as the process exits, after a
    // function-local registry would be gone.
    static Registry* const registry = new Registry;
    return *registry;
}

/// Waits, as an opener waits for other processes, until `ready` holds: kFileInUse when it does not within the bound,
/// kUserCanceled as soon as the thread's task is stopped.
template <typename Ready>
Error::Code WaitHere(const Ready& ready, const FileHandle::WaitBound& bound) {
    while (!ready()) {
        if (Task().IsAborted()) return Error::kUserCanceled;
        const auto now = std::chrono::steady_clock::now();
        if (now >= bound.deadline) return Error::kFileInUse;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kHereRetry, bound.deadline - now));
    }
    return Error::kNone;
}

/// The error of a wait for this process itself that did not end in time: kFileInUse, saying what of the process has
/// the file.
Error KeptHere(Error::Code code, const UniversalPath& path, ResourceId holder) {
    if (code == Error::kUserCanceled) return DBFileError(code, path);
    return DBFileError(code, path, FormatLocalized(holder, {}));
}

uint32_t NextFileID() {
    static std::atomic<uint32_t> last = 0;
    return ++last;
}

Error WriteSkeleton(SqlDatabase& database, FileTree& tree) {
    SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
    Error error = transaction.GetError();
    if (!error) error = database.Execute("PRAGMA application_id = " + std::to_string(FileFormat::kApplicationID));
    if (!error) error = database.Execute("PRAGMA user_version = " + std::to_string(FileFormat::kVersion));
    if (!error) error = tree.CreateTable();
    return error ? error : transaction.Commit();
}

/// A view or a virtual table in the place of one of the engine's tables is damage, and is never read: reading it would
/// run whatever module the file names. One pass over the list of stored objects judges them all, since a file may have
/// thousands of tables.
Error CheckStoredTables(SqlDatabase& database) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    SqlStatement select = database.Prepare("SELECT type, name, sql FROM sqlite_schema WHERE type IN ('table', 'view')");
    std::set<std::string> ours;
    while (select.Step()) {
        std::string name(select.GetText(1));
        std::ranges::transform(name, name.begin(), lower);
        if (name != kTreeTable && name != LogMark::kTable && TableStore::GetOwnDefinition(name).empty()) continue;
        // SQLite matches names without regard to case, so a second of the name is no table that it made.
        const bool isOrdinary =
            SqlDatabase::KindOf(select.GetText(0), select.GetText(2)) == SqlDatabase::TableKind::kOrdinary;
        if (!isOrdinary || !ours.insert(std::move(name)).second) return Error::kFileDamaged;
    }
    return select.GetError();
}

/// The version as the log has it, where that holds the file's first page.
Error ReadFormatVersion(SqlDatabase& database, uint32_t& version) {
    SqlStatement pragma = database.Prepare("PRAGMA user_version");
    if (!pragma.Step()) return pragma.GetError() ? pragma.GetError() : Error::kFileDamaged;
    version = static_cast<uint32_t>(pragma.GetInteger(0));
    return FileFormat::CheckVersion(version);
}

/// kCannotOpenFile, naming the log, where a log lies beside the file that the opener may not read, or, for a writer,
/// write: SQLite would say no more than that it cannot open the file. A reader reads no log that is empty.
Error CheckLogAccess(const UniversalPath& path, bool readOnly) {
    const std::string log = SqlDatabase::GetLogPath(path.GetPosixPath());
    if (readOnly && !SqlDatabase::HasLog(path.GetPosixPath())) return {};
    if (faccessat(AT_FDCWD, log.c_str(), readOnly ? R_OK : R_OK | W_OK, AT_EACCESS) == 0) return {};
    if (errno != EACCES && errno != EPERM) return {};
    const ResourceId denied = readOnly ? StringId::kLogNotReadable : StringId::kLogNotWritable;
    return DBFileError(Error::kCannotOpenFile, Error::kPermissionDenied, path,
                       FormatLocalized(denied, {UniversalPath::FromPosixPath(log).GetCommandLineFormat()}));
}

/// Removes, for a writer, which has the file to itself, a log beside the name that holds nothing of the file's. A
/// reader leaves it for the writer.
Error RemovePassedOverLog(const UniversalPath& path, const FileLog& log) {
    std::error_code failure;
    std::filesystem::remove(SqlDatabase::GetLogPath(log.GetName().GetPosixPath()), failure);
    if (failure) return DBFileError(Error::kCannotOpenFile, path);
    if (Error error = File::SyncFolderOf(log.GetName())) return DBFileError(error.GetCode(), path);
    return {};
}

}  // namespace

DBFile::DBFile(const UniversalPath& path, bool readOnly, std::unique_ptr<FileHandle> handle)
    : mPath(path),
      mID(NextFileID()),
      mReadOnly(readOnly),
      mFlags(readOnly ? 0 : uint32_t{kStateWritable}),
      mHandle(std::move(handle)),
      mDatabase(std::make_shared<SqlDatabase>()),
      mTree(std::make_shared<FileTree>(mDatabase)),
      mLocks(std::make_shared<LockTable>()) {}

DBFile::~DBFile() {
    mParts.Clear();
    mDatabase->Close();
}

Error DBFile::Release(std::shared_ptr<DBFile>& file) {
    if (!file) return {};
    // The entry's lock keeps another thread from taking the file up again meanwhile; where an opener holds it, the
    // file is still wanted, and whoever lets go of it last closes it.
    const std::shared_ptr<Registry::Entry> entry = GetRegistry().EntryOf(file->mHandle->GetIdentity());
    const std::unique_lock opening(entry->opening, std::try_to_lock);
    Error error;
    if (opening.owns_lock() && file.use_count() == 1) {
        file->mParts.Clear();
        error = file->mDatabase->Close();
    }
    file = nullptr;
    return error;
}

Error DBFile::Open(const UniversalPath& path, bool readOnly, std::shared_ptr<DBFile>& file,
                   std::optional<std::chrono::milliseconds> wait) {
    file = nullptr;
    if (path.IsNetwork()) return DBFileError(Error::kCannotOpenFile, Error::kHostUnreachable, path);
    if (Error error = readOnly ? Error() : FileHandle::CheckNameRoom(path, FileHandle::kLogNameRoom)) return error;
    auto handle = std::make_unique<FileHandle>();
    if (Error error = handle->Open(path)) return error;
    const auto access = readOnly ? FileHandle::Access::kReading : FileHandle::Access::kWriting;
    const std::chrono::milliseconds waited = wait.value_or(FileHandle::DefaultWait(access));

    const FileHandle::Identity identity = handle->GetIdentity();
    const std::shared_ptr<Registry::Entry> entry = GetRegistry().EntryOf(identity);
    // One wait bounds them all: for another thread that opens the file, for this process' readers and for others.
    const FileHandle::WaitBound bound(waited);
    // Another thread that opens the file, and may wait for another process meanwhile, keeps this one waiting no
    // longer than another process would, and a stop ends the wait.
    std::unique_lock opening(entry->opening, std::defer_lock);
    if (const Error::Code code = WaitHere([&] { return opening.try_lock(); }, bound)) {
        return KeptHere(code, path, StringId::kFileOpenedHere);
    }
    std::shared_ptr<DBFile> shared = entry->file.lock();
    if (shared && shared->mReadOnly && !readOnly) {
        // The process' own readers keep a writer out as other processes' do, and so do its new readers meanwhile,
        // since they wait for this entry.
        shared = nullptr;
        if (const Error::Code code = WaitHere([&] { return entry->file.expired(); }, bound)) {
            return KeptHere(code, path, StringId::kFileReadHere);
        }
    }
    if (shared) {
        file = std::move(shared);
        return {};
    }

    // A reader shares the file with other readers: none of them writes it or its log, and a writer, which has it to
    // itself, finds none of them there.
    if (Error error = handle->OpenLocked(path, access, bound)) return error;
    if (Error error = FileFormat::CheckHeader(handle->GetDescriptor())) return DBFileError(error.GetCode(), path);
    if (!readOnly && !FileHandle::CanWrite(path)) return DBFileError(Error::kFileReadOnly, path);
    if (Error error = readOnly ? Error() : handle->CheckSingleName()) return error;
    FileLog found;
    if (Error error = FileLog::Find(path, *handle, readOnly, found)) return error;
    if (Error error = found.GetRefusal(path)) return error;
    const UniversalPath& logged = found.GetName();
    const bool passOver = found.GetKind() == FileLog::Kind::kPassOver;
    if (Error error = CheckLogAccess(logged, readOnly)) return error;
    if (passOver && !readOnly) {
        if (Error error = RemovePassedOverLog(path, found)) return error;
    }

    const std::shared_ptr<DBFile> opened(new DBFile(path, readOnly, std::move(handle)));
    const auto reading = passOver ? SqlDatabase::Access::kReadOnlyFileAlone : SqlDatabase::Access::kReadOnly;
    Error error = opened->mDatabase->Open(logged.GetPosixPath(), readOnly ? reading : SqlDatabase::Access::kReadWrite);
    if (!error) error = CheckStoredTables(*opened->mDatabase);
    if (!error) error = ReadFormatVersion(*opened->mDatabase, opened->mFormatVersion);
    if (!error) error = opened->mTree->Check();
    // The file says where its writer's log lies before the writer commits anything, whatever name it was reached by,
    // and each writer begins its log on a state of its own.
    if (!error && !readOnly) {
        opened->mDatabase->MarkLogBeforeWriting(identity.second, SqlDatabase::GetLogPath(logged.GetPosixPath()));
    }
    // Only a program that takes no lock of the library's own holds a lock of SQLite's that keeps this one out.
    if (error == Error::kFileInUse) {
        return DBFileError(Error::kFileInUse, path, Localized(StringId::kFileLockedBySqlite));
    }
    if (error) return DBFileError(error == Error::kIOFailed ? Error::kCannotOpenFile : error.GetCode(), error, path);
    if (opened->mHandle->GetIdentity() == identity) {
        entry->file = opened;
        file = opened;
        return {};
    }
    // Another file took the path's place during the wait; it is found by its own entry, where another thread may have
    // opened it meanwhile.
    opening.unlock();
    const std::shared_ptr<Registry::Entry> replaced = GetRegistry().EntryOf(opened->mHandle->GetIdentity());
    const std::scoped_lock registering(replaced->opening);
    file = replaced->file.lock();
    if (!file) replaced->file = file = opened;
    return {};
}

bool DBFile::IsOpenHere(const FileHandle::Identity& identity) { return GetRegistry().IsOpen(identity); }

Error DBFile::Create(const UniversalPath& path, std::shared_ptr<DBFile>& file, uint32_t permissions) {
    file = nullptr;
    if (Error error = FileHandle::CheckNameRoom(path, FileHandle::kJournalNameRoom)) return error;
    auto handle = std::make_unique<FileHandle>();
    if (Error error = handle->Create(path, permissions)) return error;

    std::shared_ptr<DBFile> made(new DBFile(path, false, std::move(handle)));
    Error error = made->mDatabase->Open(path.GetPosixPath(), SqlDatabase::Access::kReadWrite);
    if (!error) error = WriteSkeleton(*made->mDatabase, *made->mTree);
    // The mark folds the skeleton into the file too, where the header is judged without the log: until then the file
    // is no database file, and a log beside it is never read.
    const std::string log = SqlDatabase::GetLogPath(path.GetPosixPath());
    if (!error) error = made->mDatabase->MarkLog(made->mHandle->GetIdentity().second, log);
    if (error) {
        made = nullptr;
        FileHandle::Remove(path);
        return DBFileError::CannotCreate(error, path);
    }
    const std::shared_ptr<Registry::Entry> entry = GetRegistry().EntryOf(made->mHandle->GetIdentity());
    {
        const std::scoped_lock opening(entry->opening);
        entry->file = made;
    }
    file = std::move(made);
    return {};
}

unistring DBFile::ProductVersionToString(uint16_t version) {
    if (version == 0) return {};
    return unistring::NumToString(version / 100) + u'.' + unistring::NumToString(version % 100 / 10);
}

DBFile::StorageKind DBFile::GetStorageKind() const {
    return mConnection.load() ? StorageKind::kHosted : StorageKind::kLocal;
}

bool DBFile::IsHealthy() const { return mDatabase->IsHealthy(); }

Error DBFile::GetFailure() const { return mDatabase->GetFailure(); }

bool DBFile::HasRunOutOfSpace() const { return mDatabase->HasRunOutOfSpace(); }

Error DBFile::GetWriteFailure() const { return mDatabase->GetWriteFailure(); }

uint64_t DBFile::GetFailedWriteCount() const { return mDatabase->GetFailedWriteCount(); }

std::shared_ptr<RCConnection> DBFile::GetConnection() const { return mConnection.load(); }

void DBFile::SetConnection(std::shared_ptr<RCConnection> connection) { mConnection.store(std::move(connection)); }

Error DBFile::Flush() { return mDatabase->Sync(); }

void DBFile::GiveUp() {
    SetFlag(kStateWritable, false);
    mDatabase->GiveUp();
}

void DBFile::DeferSyncToPublish() { mDatabase->DeferSyncToPublish(); }

void DBFile::KeepFewerPages() { mDatabase->LimitPageCache(kChangedCopyPageCache); }

Error DBFile::FitWholeTree() { return mTree->FitWholeTree(kMostCachedTree); }

Error DBFile::FoldLog(const UniversalPath& path) {
    FileHandle handle;
    if (Error error = handle.Open(path)) return SqlDatabase::HasLog(path.GetPosixPath()) ? error : Error();
    // As in an opening, nothing but a file of ours reaches SQLite.
    if (Error error = FileFormat::CheckHeader(handle.GetDescriptor())) {
        return SqlDatabase::HasLog(path.GetPosixPath()) ? DBFileError(error.GetCode(), path) : Error();
    }
    FileLog found;
    if (Error error = FileLog::Find(path, handle, false, found)) return error;
    if (Error error = found.GetRefusal(path)) return error;
    const UniversalPath& logged = found.GetName();
    std::string marked = found.GetMarked();
    // A log that holds nothing of the file's is never folded in: it could put back an older state.
    if (found.GetKind() == FileLog::Kind::kPassOver) {
        if (Error error = CheckLogAccess(logged, false)) return error;
        if (Error error = RemovePassedOverLog(path, found)) return error;
    }
    if (marked.empty() && !SqlDatabase::HasLog(logged.GetPosixPath())) return {};
    if (Error error = CheckLogAccess(logged, false)) return error;
    Error error;
    {
        SqlDatabase database;
        // The log is read as the file is opened; the checkpoint writes its pages into the file, which may have to grow.
        // The close then takes the mark away.
        error = database.Open(logged.GetPosixPath(), SqlDatabase::Access::kReadWrite);
        if (!error) error = database.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        error.KeepFirst(database.Close());
    }
    if (!error && SqlDatabase::HasLog(logged.GetPosixPath())) error = Error::kFilesStillOpen;
    if (!error && !marked.empty()) {
        error = LogMark::Read(path.GetPosixPath(), handle.GetIdentity().second, marked);
        if (!error && !marked.empty()) error = Error::kFilesStillOpen;
    }
    if (!error) return {};
    return DBFileError(error == Error::kIOFailed ? Error::kCannotOpenFile : error.GetCode(), error, path);
}

Error DBFile::SaveCopy(const UniversalPath& path) {
    FileHandle copy;
    // The copy holds all that this file does, with its accounts' password hashes.
    if (Error error = copy.Create(path, File::GetPermissionsOf(mPath))) return error;
    // An absolute path cannot be taken for a URI.
    const std::string target = std::filesystem::absolute(path.GetPosixPath());
    Error error = mDatabase->Prepare("VACUUM INTO ?").BindText(1, target).Run();
    if (!error) error = copy.Sync(path);
    if (!error) return {};
    FileHandle::Remove(path);
    return DBFileError::CannotCreate(error, path);
}

uint64_t DBFile::GetVersion(const HBAbstractKey& path) const { return mTree->GetVersion(path.GetBytes()); }

std::shared_ptr<KeyTree> DBFile::GetTree() const { return mTree; }

}  // namespace Zelto
