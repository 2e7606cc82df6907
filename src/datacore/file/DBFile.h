#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/MutexedMap.h"
#include "datacore/file/PartSet.h"
#include "datacore/store/FileFormat.h"
#include "datacore/store/Keys.h"

#include <atomic>
#include <memory>
#include <optional>

namespace Zelto {

class DBFileUser;
class FileHandle;
class FileTree;
class KeyTree;
class LockTable;
class RCConnection;
class SqlDatabase;

/// One database file that this process has open, shared by the users that all its sessions have of it. The file closes
/// with the last pointer to it. Thread-safe.
class DBFile : public std::enable_shared_from_this<DBFile> {
public:
    static constexpr const char16_t* kExtension = u".tfp12";

    enum class StorageKind { kHosted = 3, kLocal = 4, kLocalShared = 5 };
    enum Flags : uint32_t {
        kNoSavedFoundSets = 0x8,       ///< Windows do not restore their found sets.
        kStateWritable = 0x10,         ///< The user's state is saved into the file when it closes.
        kSkipScriptIndexCheck = 0x20,  ///< Set during recovery.
        kDataSource = 0x40,            ///< Opened as the data source of another file.
        /// Set while recovery repairs the file's members, which then mend what of theirs does not read rather than
        /// take it as damage of the file.
        kRecovering = 0x80,
        kNoStoredPasswords = 0x400000,
    };

    /// Opens a file, or joins it when this process has it open already. Each error carries a DBFileError and leaves
    /// the file as it was: kFileMissing, kNotADatabaseFile, kFileDamaged, kFileVersionUnsupported, kFileVersionTooOld,
    /// kFileInUse after a wait for another process (with a FileInUseError), kUserCanceled when the thread's task stops
    /// during the wait, kFileReadOnly when it cannot be opened for writing, or has more than one name, else
    /// kCannotOpenFile, which names a log beside it that may not be read or, for a writer, written, or the log that the
    /// file marks as holding commits that it lacks and that is not there (LogMark). A writer marks the file with its
    /// own log before its first commit. A file opened read-only is shared with other processes that read it; one opened
    /// for writing is kept from every other. The wait is the default of the access (FileHandle::DefaultWait) unless
    /// `wait` is given, and bounds the opening in all.
    static Error Open(const UniversalPath& path, bool readOnly, std::shared_ptr<DBFile>& file,
                      std::optional<std::chrono::milliseconds> wait = std::nullopt);
    /// Makes a file with an empty key tree, with no permission bits beyond `permissions` (its log files take the
    /// file's). Never overwrites: kCannotCreateFile tells its cause.
    /// Whether this process has the file of that identity open, under any name.
    static bool IsOpenHere(const FileHandle::Identity& identity);
    static Error Create(const UniversalPath& path, std::shared_ptr<DBFile>& file,
                        uint32_t permissions = FileHandle::kNewFilePermissions);
    /// Brings the log that a process left beside a file that it did not close, a killed one or one whose closing could
    /// not write the log into the file, into the file and removes it. For a file that no process has open, which the
    /// caller keeps so (FileHandle::OpenLocked). kDiskFull when the disk cannot take the log's pages: the file and its
    /// log then still hold the same, and a later fold may succeed.
    static Error FoldLog(const UniversalPath& path);
    /// "12.0" for 1200; empty for 0.
    static unistring ProductVersionToString(uint16_t version);

    /// Lets go of `file`, which is null after; where it held the file's last reference, the file is closed here, and
    /// the error is that of the close, such as the failed sync of its last fold, which a destructor could tell nobody.
    static Error Release(std::shared_ptr<DBFile>& file);

    ~DBFile();

    const UniversalPath& GetPath() const { return mPath; }
    /// Never 0, and differs between all files that this process opens.
    uint32_t GetID() const { return mID; }
    StorageKind GetStorageKind() const;
    bool IsHosted() const { return GetStorageKind() == StorageKind::kHosted; }
    bool IsLocal() const { return !IsHosted(); }
    bool IsReadOnly() const { return mReadOnly; }
    /// The version of the format that the file is read and written in (FileFormat::Version).
    uint32_t GetFormatVersion() const { return mFormatVersion; }
    /// False once damage was met or a read has failed; nothing more is written then.
    bool IsHealthy() const;
    /// Why the file is not healthy: kFileDamaged, or the error of the read that failed. None while it is healthy.
    Error GetFailure() const;
    /// Whether a write has failed for want of space on the disk since the file was opened, even one whose failure the
    /// writer passed over.
    bool HasRunOutOfSpace() const;
    /// The last write since the file was opened that failed, for want of space (kDiskFull), past the size that the
    /// process may write (kFileTooLarge) or as the disk failed it or its sync (kWriteFailed), even one whose failure
    /// the writer passed over; none while every write has succeeded.
    Error GetWriteFailure() const;
    /// How many writes have failed so since the file was opened.
    uint64_t GetFailedWriteCount() const;
    bool HasFlag(Flags flag) const { return (mFlags & flag) != 0; }
    void SetFlag(Flags flag, bool on) { on ? mFlags |= flag : mFlags &= ~flag; }

    /// A host application makes a file count as hosted by giving it the connection to its host.
    std::shared_ptr<RCConnection> GetConnection() const;
    void SetConnection(std::shared_ptr<RCConnection> connection);

    /// Puts every write so far on the disk.
    Error Flush();
    /// For a file that is removed once it is closed, such as a copy whose change was given up: from now on nothing is
    /// put on the disk for it, no user's state is saved into it, and closing it waits for no disk.
    void GiveUp();
    /// For a file that is made or changed apart and takes another's place only once whoever moves it there has synced
    /// it whole, as a staged copy does (StagedDatabaseFile): from now on no commit waits for the disk.
    void DeferSyncToPublish();
    /// For a file that one change writes through, as a staged copy is: the key tree's own cache keeps the rows that the
    /// change reads again, and the pages that it writes are on the disk once each commit ends, so the file keeps fewer
    /// pages in memory than one that is read at length.
    void KeepFewerPages();
    /// For work that walks every member of the file several times over, as a save of the file as a document does: the
    /// key tree's cache may hold the whole tree, where it is less than 256 MiB, so that the walks after the first find
    /// its rows there.
    Error FitWholeTree();
    /// Writes what is committed to a new, compact file, which lets nobody read or write it whom this one does not.
    /// Never overwrites.
    Error SaveCopy(const UniversalPath& path);

    const MutexedMap<DBFileUser>& GetUsers() const { return mUsers; }
    /// Goes up whenever anything changes below the first sub-key of `path`, such as KFieldDefs. Takes no lock, so that
    /// a cache can compare it on every use.
    uint64_t GetVersion(const HBAbstractKey& path) const;

    // For the storage engine

    SqlDatabase& GetDatabase() const { return *mDatabase; }
    std::shared_ptr<KeyTree> GetTree() const;
    /// State that all users of the file share, made from the DBFile on first use and destroyed before it closes.
    template <class Part>
    Part& GetPart() {
        return mParts.Get<Part>(*this);
    }

private:
    friend class DBFileUser;

    DBFile(const UniversalPath& path, bool readOnly, std::unique_ptr<FileHandle> handle);

    UniversalPath mPath;
    uint32_t mID;
    bool mReadOnly;
    uint32_t mFormatVersion = FileFormat::kVersion;
    std::atomic<uint32_t> mFlags;
    std::unique_ptr<FileHandle> mHandle;
    std::shared_ptr<SqlDatabase> mDatabase;
    std::shared_ptr<FileTree> mTree;
    std::shared_ptr<LockTable> mLocks;
    std::atomic<std::shared_ptr<RCConnection>> mConnection;
    MutexedMap<DBFileUser> mUsers;
    PartSet mParts;
};

}  // namespace Zelto
