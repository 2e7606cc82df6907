#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Zelto {

class UniversalPath;

/// A descriptor on a database file, beside SQLite's own, whose lock keeps other processes out.
class FileHandle {
public:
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
    /// False when another process keeps the file through a short wait.
    bool Lock();
    /// Opens the file at the path and locks it. A file that took the path's place during the wait is opened in turn,
    /// since the lock of the one it replaced keeps nobody from it. kFileInUse when another process keeps the file
    /// through a short wait.
    Error OpenLocked(const UniversalPath& path);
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

    int mDescriptor = -1;
};

}  // namespace Zelto
