#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zelto {

class SqlDatabase;

/// Where the log of a database file's writer lies, kept in the file itself, so that it is found by whatever name the
/// file is reached: a second name of one link (a bind mount) or a hard link. A writer marks the file with the path of
/// its log, folded into the file before its first commit of its own; a clean close takes the mark away once all that
/// the log holds is in the file, and only then does the log go. A file marked so has, at the marked path, a log that
/// may hold commits that it lacks, and is read and written through the name beside that log alone.
///
/// The mark names the file by its inode, so that a copy of the file, which has another, is not taken for it: a copy
/// holds what the file held, as a copy without the log always did. A file that has no mark, such as one written before
/// marks were kept, reads the log beside the name that it is opened by.
///
/// Each log also says which state of the file it was begun on, so that it is never read with another, as with a backup
/// put in the file's place: the mark comes with a number of the writer's own, the file's state, and the first commit
/// of the log that follows the mark's fold holds that number too. A writer marks the file again, with a new number,
/// each time its log begins again after a fold, since what the log holds from then on is written on that state alone.
namespace LogMark {

/// The SQL table of the marks.
inline constexpr std::string_view kTable = "log_mark";

/// The path of the log that the file at `path`, of inode `inode`, marks as pending, read from the file alone and
/// never from a log; empty where it marks none. kFileDamaged where the mark is no ordinary table.
Error Read(const std::string& path, uint64_t inode, std::string& log);

/// Folds all that the log of the read-write connection holds into the file, puts the file on the disk and empties the
/// log. kFileInUse where another connection kept the fold from its end.
Error FoldWhole(SqlDatabase& database);

/// What a log that lies beside a database file is to that file (Judge).
enum class Verdict {
    kNoCommit,  ///< It holds no commit, as when its writer was killed before its first: nothing of it is read.
    kOwn,       ///< Written on the file as it stands, and read with it.
    /// It holds no more than a mark that a kill kept from the file, or a clean close that is in the file, or that
    /// another close has followed since. Never read, since a writer through another name, which does not see it, may
    /// have changed the file since, and the log would then put back an older state.
    kNothingOfTheFile,
    /// Written on another state of the file, as when a backup or a copy took the file's place: read with it, it would
    /// undo the restore or damage the file, and folded in, it would do so for good.
    kOther,
};

/// What the log beside `path` is to the file there, of inode `inode`, which marks the log `marked` (Read; empty where
/// it marks none). A log is the file's where it was begun on the state that the file holds alone. Where neither tells
/// of a state, as a file and a log written before states were kept, it is the file's where the file marks none or the
/// log marks the same log as the file does. What SQLite cannot read of either is judged by the opening that reads
/// them together: kOwn.
Verdict Judge(const std::string& path, uint64_t inode, const std::string& marked);

/// Whether the log at the path `log` holds a commit that SQLite would read, with whatever file: false where there is
/// no log, or one of no frame, or of a header alone, or whose first commit was never whole. True where it cannot be
/// read, which the opening that reads it then tells.
bool HoldsCommit(const std::string& log);

/// Marks the file of the read-write connection with its log and with a new number of its state: commits the mark, folds
/// the log, with all that it held before, into the file, which is then on the disk, and begins the log anew with a
/// commit of that number. Before any other commit of its writer, once all that the log held is in the file (after a
/// FoldWhole where it may hold commits that the file lacks), so that until the mark is in the file the log holds
/// nothing but the mark (kNothingOfTheFile).
Error Set(SqlDatabase& database, uint64_t inode, const std::string& log);

/// Whether the file of the connection carries a mark, its own or a copied one, which a clean close takes away.
bool IsMarked(SqlDatabase& database);

/// Takes the marks away, once all that the log holds is in the file: folds it in whole first. The number of the file's
/// state stays, so that a copy of the closed file is known from the files that later writers leave. False where that
/// could not be done, and the log has to stay beside the file, as its mark says.
bool Clear(SqlDatabase& database);

}  // namespace LogMark

}  // namespace Zelto
