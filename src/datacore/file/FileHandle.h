#pragma once

#include "basekit/core/Error.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace Zelto {

class UniversalPath;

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
    /// False when other processes keep the file through the wait: any other for a writer, a writer for a reader.
    bool Lock(Access access = Access::kWriting, std::chrono::milliseconds wait = kWriterWait);
    /// Opens the file at the path and locks it. A file that took the path's place during the wait is opened in turn,
    /// since the lock of the one it replaced keeps nobody from it. kFileInUse when other processes keep the file
    /// through the wait.
    Error OpenLocked(const UniversalPath& path, Access access = Access::kWriting,
                     std::chrono::milliseconds wait = kWriterWait);
    /// Whether the path still names the open file.
    bool IsAt(const UniversalPath& path) const;

    int GetDescriptor() const { return mDescriptor; }
    Identity GetIdentity() const;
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

    int mDescriptor = -1;
};

}  // namespace Zelto
