#include "datacore/file/DBFile.h"

#include "basekit/io/File.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/LockTable.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/FileTree.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace Zelto {
namespace {

/// The SQL table of the key tree.
constexpr std::string_view kTreeTable = "tree";
/// The pages that a file written through by one change keeps in memory (KeepFewerPages).
constexpr size_t kChangedCopyPageCache = size_t{8} << 20;
/// The most of the key tree that a walk through the whole file keeps in the tree's cache (FitWholeTree).
constexpr size_t kMostCachedTree = size_t{256} << 20;

/// The files that the process has open. The mutex is held for the whole of an Open or a Create.
struct Registry {
    std::mutex mutex;
    std::map<FileHandle::Identity, std::weak_ptr<DBFile>> files;

    void Add(const FileHandle::Identity& identity, const std::shared_ptr<DBFile>& file) {
        std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
        files[identity] = file;
    }
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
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
    if (!error) error = transaction.Commit();
    // The header is judged without the log, so it has to be in the file itself.
    return error ? error : database.Execute("PRAGMA wal_checkpoint");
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
        if (name != kTreeTable && TableStore::GetOwnDefinition(name).empty()) continue;
        // SQLite matches names without regard to case, so a second of the name is no table that it made.
        const bool isOrdinary =
            SqlDatabase::KindOf(select.GetText(0), select.GetText(2)) == SqlDatabase::TableKind::kOrdinary;
        if (!isOrdinary || !ours.insert(std::move(name)).second) return Error::kFileDamaged;
    }
    return select.GetError();
}

Error CheckFormat(const UniversalPath& path) {
    FileHandle handle;
    if (Error error = handle.Open(path)) return error;
    const Error error = FileFormat::CheckHeader(handle.GetDescriptor());
    return error ? DBFileError(error.GetCode(), path) : Error();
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

Error DBFile::Open(const UniversalPath& path, bool readOnly, std::shared_ptr<DBFile>& file,
                   std::optional<std::chrono::milliseconds> wait) {
    file = nullptr;
    if (path.IsNetwork()) return DBFileError(Error::kCannotOpenFile, Error::kHostUnreachable, path);
    Registry& registry = GetRegistry();
    const std::scoped_lock guard(registry.mutex);
    auto handle = std::make_unique<FileHandle>();
    if (Error error = handle->Open(path)) return error;
    if (auto shared = registry.files[handle->GetIdentity()].lock()) {
        if (shared->mReadOnly && !readOnly) return DBFileError(Error::kFileInUse, Error::kFileReadOnly, path);
        file = std::move(shared);
        return {};
    }

    // A reader shares the file with other readers: none of them writes it or its log, and a writer, which has it to
    // itself, finds none of them there.
    const auto access = readOnly ? FileHandle::Access::kReading : FileHandle::Access::kWriting;
    if (Error error = handle->OpenLocked(path, access, wait.value_or(FileHandle::DefaultWait(access)))) return error;
    const FileHandle::Identity identity = handle->GetIdentity();
    if (Error error = FileFormat::CheckHeader(handle->GetDescriptor())) return DBFileError(error.GetCode(), path);
    if (!readOnly && !FileHandle::CanWrite(path)) return DBFileError(Error::kFileReadOnly, path);

    const std::shared_ptr<DBFile> opened(new DBFile(path, readOnly, std::move(handle)));
    Error error = opened->mDatabase->Open(path.GetPosixPath(),
                                          readOnly ? SqlDatabase::Access::kReadOnly : SqlDatabase::Access::kReadWrite);
    if (!error) error = CheckStoredTables(*opened->mDatabase);
    if (!error) error = opened->mTree->Check();
    if (error) return DBFileError(error == Error::kIOFailed ? Error::kCannotOpenFile : error.GetCode(), error, path);
    registry.Add(identity, opened);
    file = opened;
    return {};
}

Error DBFile::Create(const UniversalPath& path, std::shared_ptr<DBFile>& file, uint32_t permissions) {
    file = nullptr;
    Registry& registry = GetRegistry();
    const std::scoped_lock guard(registry.mutex);
    auto handle = std::make_unique<FileHandle>();
    if (Error error = handle->Create(path, permissions)) return error;

    std::shared_ptr<DBFile> made(new DBFile(path, false, std::move(handle)));
    Error error = made->mDatabase->Open(path.GetPosixPath(), SqlDatabase::Access::kReadWrite);
    if (!error) error = WriteSkeleton(*made->mDatabase, *made->mTree);
    if (error) {
        made = nullptr;
        FileHandle::Remove(path);
        return DBFileError::CannotCreate(error, path);
    }
    registry.Add(made->mHandle->GetIdentity(), made);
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
    if (!SqlDatabase::HasLog(path.GetPosixPath())) return {};
    // As in an opening, nothing but a file of ours reaches SQLite.
    if (Error error = CheckFormat(path)) return error;
    Error error;
    {
        SqlDatabase database;
        // The log is read as the file is opened; the checkpoint writes its pages into the file, which may have to grow.
        error = database.Open(path.GetPosixPath(), SqlDatabase::Access::kReadWrite);
        if (!error) error = database.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        error.KeepFirst(database.Close());
    }
    if (!error && SqlDatabase::HasLog(path.GetPosixPath())) error = Error::kFilesStillOpen;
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
