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
namespace LogMark {

/// The SQL table of the marks.
inline constexpr std::string_view kTable = "log_mark";

/// The path of the log that the file at `path`, of inode `inode`, marks as pending, read from the file alone and
/// never from a log; empty where it marks none. kFileDamaged where the mark is no ordinary table.
Error Read(const std::string& path, uint64_t inode, std::string& log);

/// Whether the log beside `path`, of a file of inode `inode` that marks no log when read alone (Read), holds no more
/// than a mark of that very log, which a kill kept from being folded into the file, or than a clean close that is in
/// the file and that another writer's clean close has followed since. Such a log holds nothing that the file lacks,
/// since its writer folds what the log held before it marks it, commits nothing before the mark is in the file, and
/// folds the log before the close; and it is never read, since a writer through another name, which does not see
/// it, may have changed the file since, and the log would then put back an older state. A clean close leaves a row
/// with a number of its own, under 0, which is no file's inode.
bool HoldsOnlyItsMark(const std::string& path, uint64_t inode);

/// Folds all that the log of the read-write connection holds into the file, puts the file on the disk and empties the
/// log. kFileInUse where another connection kept the fold from its end.
Error FoldWhole(SqlDatabase& database);

/// Whether the log beside `path`, of a file of inode `inode` that marks the log `marked` (Read), which is not there, is
/// that log, moved with the file, as when their folder was renamed: read with it, the file marks it as it does alone.
/// A writer's commits after its mark leave the mark as it is, and every other log beside the file marks another
/// log or none.
bool IsMarkedLog(const std::string& path, uint64_t inode, const std::string& marked);

/// Marks the file of the read-write connection with its log, unless it is so marked: commits the mark and folds the
/// log, with all that it held before, into the file, which is then on the disk. Before any other commit of its writer,
/// and after a FoldWhole where the log may hold commits that the file lacks, so that until the mark is in the file
/// the log holds nothing but the mark (HoldsOnlyItsMark).
Error Set(SqlDatabase& database, uint64_t inode, const std::string& log);

/// Whether the file of the connection carries a mark, its own or a copied one, which a clean close takes away.
bool IsMarked(SqlDatabase& database);

/// Takes the marks away, once all that the log holds is in the file: folds it in whole first. False where that could
/// not be done, and the log has to stay beside the file, as its mark says.
bool Clear(SqlDatabase& database);

}  // namespace LogMark

}  // namespace Zelto
