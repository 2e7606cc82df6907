#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBFileError.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace Zelto {

/// kFileInUse after a wait for other processes: who kept the opener out through the wait, and how long it was.
class FileInUseError : public DBFileError {
public:
    enum class Holder {
        kWriter,         ///< Another process writes the file.
        kReaders,        ///< Other processes read it.
        kWaitingWriter,  ///< A process that waits to write it keeps new readers out.
    };

    FileInUseError(const UniversalPath& path, Holder holder, std::chrono::milliseconds wait);

    Holder GetHolder() const { return mHolder; }

private:
    Holder mHolder;
};

/// A descriptor on a database file, beside SQLite's own, whose lock keeps other processes out: a writer's keeps out
/// every other, a reader's only writers, so that any number of processes may read a file at once. A writer that waits
/// for readers to finish keeps new ones from starting meanwhile, so that a steady stream of readers cannot keep it out.
class FileHandle {
public:
    /// What the holder of the lock does with the file.
    enum class Access { kReading, kWriting };
    /// How long an opener waits for the processes that keep it out by default: a writer for any other, a reader for a
    /// writer, whose work may take longer.
    static constexpr std::chrono::milliseconds kWriterWait{1'000};
    static constexpr std::chrono::milliseconds kReaderWait{10'000};
    static constexpr std::chrono::milliseconds DefaultWait(Access access) {
        return access == Access::kReading ? kReaderWait : kWriterWait;
    }

    /// The device and the inode: the same under every name of a file.
    using Identity = std::pair<uint64_t, uint64_t>;

    /// Those of a new database: anybody may read and write it whom the umask lets.
    static constexpr uint32_t kNewFilePermissions = 0666;

    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // These errors carry a DBFileError.
    Error Open(const UniversalPath& path);
    /// Makes an empty file where there is none, with no permission bits beyond `permissions` (and the umask's), and
    /// locks it.
    Error Create(const UniversalPath& path, uint32_t permissions = kNewFilePermissions);
    /// Locks the open file, waiting for other processes as long as `wait`: a writer for any other, a reader for a
    /// writer. kFileInUse, with a FileInUseError, when they keep it through the wait; kUserCanceled as soon as the
    /// thread's task is stopped.
    Error WaitForLock(Access access = Access::kWriting, std::chrono::milliseconds wait = kWriterWait);
    /// Opens the file at the path and locks it. A file that took the path's place during the wait is opened in turn,
    /// since the lock of the one it replaced keeps nobody from it. The errors of Open and WaitForLock.
    Error OpenLocked(const UniversalPath& path, Access access = Access::kWriting,
                     std::chrono::milliseconds wait = kWriterWait);
    /// Whether the path still names the open file.
    bool IsAt(const UniversalPath& path) const;

    int GetDescriptor() const { return mDescriptor; }
    Identity GetIdentity() const;
    /// kFileReadOnly, saying why, when the open file has more than one name (hard links): its log lies beside the name
    /// that a writer opened it by, and a writer through another name would not find it there, and would fold an older
    /// log over the commits that it made. Such a file is only read.
    Error CheckSingleName() const;
    /// Whether the file at the path has more than one name.
    static bool HasOtherNames(const UniversalPath& path);
    /// Whether the file and its folder, where the log goes, can be written.
    static bool CanWrite(const UniversalPath& path);
    /// Puts the file and its folder entry on the disk.
    Error Sync(const UniversalPath& path) const;
    /// Removes a database file that could not be finished, with its log. A large one, or any after a stop of the
    /// thread's task, is freed on the disk on the thread of `DiskWork`.
    static void Remove(const UniversalPath& path);

private:
    void Close();
    /// One try at the lock; a writer first keeps new readers out, and goes on doing so until it has the lock.
    bool TryLock(Access access, int& gate);
    /// Who keeps the file from an opener whose wait is over.
    FileInUseError::Holder FindHolder(Access access) const;

    int mDescriptor = -1;
    UniversalPath mPath;
};

}  // namespace Zelto
