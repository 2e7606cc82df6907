#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBFileError.h"

#include <chrono>
#include <cstdint>
#include <optional>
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
        /// Whoever kept it through the wait let go of it only as the wait ended, and another took it at once.
        kLetGoAtEnd,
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

    /// The end of a wait, and its length, which its error tells: one bound serves all the waits of one opening.
    struct WaitBound {
        explicit WaitBound(std::chrono::milliseconds wait)
            : deadline(std::chrono::steady_clock::now() + wait), length(wait) {}
        std::chrono::steady_clock::time_point deadline;
        std::chrono::milliseconds length;
    };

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
    /// The same, within a wait that may have begun before.
    Error WaitForLock(Access access, const WaitBound& bound);
    /// Opens the file at the path and locks it. A file that took the path's place during the wait is opened in turn,
    /// since the lock of the one it replaced keeps nobody from it. The errors of Open and WaitForLock.
    Error OpenLocked(const UniversalPath& path, Access access = Access::kWriting,
                     std::chrono::milliseconds wait = kWriterWait);
    Error OpenLocked(const UniversalPath& path, Access access, const WaitBound& bound);
    /// Whether the path still names the open file.
    bool IsAt(const UniversalPath& path) const;

    int GetDescriptor() const { return mDescriptor; }
    Identity GetIdentity() const;
    /// kFileReadOnly, saying why, when the open file has more than one name (hard links): its log lies beside the name
    /// that a writer opened it by, and a writer through another name would not find it there, and would fold an older
    /// log over the commits that it made. Such a file is only read. The error says how to give it one name again, and
    /// names another of its names, where one lies in its folder or in a folder beside that.
    Error CheckSingleName() const;
    /// Whether the file at the path has more than one name.
    static bool HasOtherNames(const UniversalPath& path);
    /// The name, seen from this process, of the file of `identity` that the log at `log` lies beside; empty where the
    /// log is not there, or lies beside no name of that file.
    static UniversalPath FindNameBesideLog(const std::string& log, const Identity& identity);
    /// Whether the file and its folder, where the log goes, can be written.
    static bool CanWrite(const UniversalPath& path);
    /// The room that the names kept beside a database file take past its own: its log while it is written, and its
    /// journal as it is made.
    static constexpr size_t kLogNameRoom = 4;      // "-wal"
    static constexpr size_t kJournalNameRoom = 8;  // "-journal"
    /// kInvalidFileName, saying so, when a name `room` bytes longer than that of the file at `path` would pass the
    /// longest that its folder takes, so that a file is refused before any work rather than failing on the way.
    static Error CheckNameRoom(const UniversalPath& path, size_t room);
    /// Puts the file and its folder entry on the disk.
    Error Sync(const UniversalPath& path) const;
    /// Removes a database file that could not be finished, with its log. A large one, or any after a stop of the
    /// thread's task, is freed on the disk on the thread of `DiskWork`.
    static void Remove(const UniversalPath& path);

private:
    void Close();
    /// Where one waiting opener stands among the others.
    struct Turn {
        /// A writer's second descriptor of the file, whose lock is the gate; -1 for a reader.
        int gate = -1;
        bool holdsGate = false;
        /// A reader's: whether it has passed the gate, and whether it waits at a closed one.
        bool inLine = false;
        bool atGate = false;
    };

    /// One try at the lock. A writer first keeps new readers out, and goes on doing so until it has the lock, but comes
    /// after a writer that closed the gate before it and lets readers that waited before it in first; a reader that
    /// has passed the gate once is in line, and waits only for a writer that has the file.
    bool TryLock(Access access, Turn& turn);
    /// Another name of the open file, of `identity`, in its folder or in a folder beside that; empty where none is
    /// found.
    UniversalPath FindOtherName(const Identity& identity) const;
    /// The error of an opener whose wait is over, which says who keeps it out; none where the file, tried once more, is
    /// had after all.
    Error KeptOut(Access access, Turn& turn, const WaitBound& bound);
    /// Who keeps the file from an opener whose wait is over, asked of the file as it is now; none where nobody does, as
    /// when the holder let go of it since the last try.
    std::optional<FileInUseError::Holder> FindHolder(Access access, const Turn& turn) const;

    int mDescriptor = -1;
    UniversalPath mPath;
};

}  // namespace Zelto
