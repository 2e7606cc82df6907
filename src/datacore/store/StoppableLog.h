#pragma once

#include <cstdint>

struct sqlite3_file;

namespace Zelto {

class TaskHandler;

/// The file system under the library's connections: the platform's own, except that the writes to a file's log can be
/// refused once the work that makes them is stopped, and that the last descriptor of a temporary file is its own.
/// SQLite then fails the statement or the commit that was writing, as for a disk that is full, and rolls its
/// transaction back; what was committed before is untouched, since the refused frames lie past the last commit. The
/// page of a frame whose header was written is never refused. For the storage engine only; a log is armed and disarmed
/// by the thread that holds its connection.
class StoppableLog {
public:
    /// The name of the file system, for opening a connection; registered on its first use, never as the default, so
    /// that only the connections that name it use it. The platform's file system and its system calls stay as they
    /// are. The last descriptor of a temporary file that SQLite asks it for is let go of as `File::CloseRemoved` does.
    /// Null when it could not be registered.
    static const char* GetFileSystemName();
    /// The same over the platform's file system that takes no locks, for a reader of a file that may be written
    /// meanwhile.
    static const char* GetUnlockedFileSystemName();
    /// From now on every write to `log` fails while `handler` is cancelled or terminated. Nothing for a log that is not
    /// of this file system, or for a null handler.
    static void Arm(sqlite3_file* log, const TaskHandler* handler);
    /// Writes to `log` pass again, and it forgets that it refused any.
    static void Disarm(sqlite3_file* log);
    /// Whether a write to `log` was refused since it was armed.
    static bool HasRefused(const sqlite3_file* log);
    /// For the frames that a rollback left past the last commit: `log` is cut back to `length` before anything more is
    /// written to it or it is synced, and until then it tells that as its length. A log that is closed first keeps
    /// them: SQLite reads past frames that no commit follows. False for a log that is not of this file system.
    static bool LeaveCut(sqlite3_file* log, int64_t length);
    /// Whether `log` is to be cut back before its next write or sync.
    static bool IsCutOwed(const sqlite3_file* log);
    /// How many syncs of files of this file system have failed on the calling thread, for a caller that asks whether
    /// SQLite passed over one, as its close does in the fold that it makes.
    static uint64_t GetFailedSyncCount();
};

}  // namespace Zelto
