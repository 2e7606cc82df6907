#pragma once

#include <cstdint>

struct sqlite3_file;

namespace Zelto {

class TaskHandler;

/// The file system under the connections that write: the platform's own, except that the writes to a file's log can be
/// refused once the work that makes them is stopped. SQLite then fails the statement or the commit that was writing,
/// as for a disk that is full, and rolls its transaction back; what was committed before is untouched, since the
/// refused frames lie past the last commit. The page of a frame whose header was written is never refused. For the
/// storage engine only; a log is armed and disarmed by the thread that holds its connection.
class StoppableLog {
public:
    /// The name of the file system, for opening a connection; registered on its first use, before any connection
    /// opens. From then on the last descriptor of a file that SQLite removed, as its temporary files, is let go of as
    /// `File::CloseRemoved` does.
    static const char* GetFileSystemName();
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
};

}  // namespace Zelto
