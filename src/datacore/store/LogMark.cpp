#include "datacore/store/LogMark.h"

#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

#include <optional>
#include <random>

namespace Zelto::LogMark {
namespace {

/// The row that a clean close leaves, under a number that is no file's inode, with a number of that close's own.
constexpr int64_t kClosedRow = 0;

/// The text of the row for the file, or none.
std::optional<std::string> ReadRow(SqlDatabase& database, int64_t file) {
    SqlStatement select = database.Prepare("SELECT log FROM log_mark WHERE file = ?");
    if (!select.Bind(1, file).Step()) return std::nullopt;
    return std::string(select.GetText(0));
}

}  // namespace

Error FoldWhole(SqlDatabase& database) {
    SqlStatement fold = database.Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!fold.Step()) return fold.GetError() ? fold.GetError() : Error(Error::kIOFailed);
    // Its first column tells of a fold that another connection kept from its end, which the file's lock rules out.
    return fold.GetInteger(0) == 0 ? Error() : Error(Error::kFileInUse);
}

Error Read(const std::string& path, uint64_t inode, std::string& log) {
    log.clear();
    SqlDatabase file;
    // What SQLite cannot read of the file is judged by the opening that reads it with its log.
    if (file.Open(path, SqlDatabase::Access::kFileAlone)) return {};
    switch (file.GetTableKind(kTable)) {
        case SqlDatabase::TableKind::kMissing: return {};
        case SqlDatabase::TableKind::kOther: return Error::kFileDamaged;
        case SqlDatabase::TableKind::kOrdinary: break;
    }
    log = ReadRow(file, static_cast<int64_t>(inode)).value_or("");
    return {};
}

bool HoldsOnlyItsMark(const std::string& path, uint64_t inode) {
    SqlDatabase alone;
    SqlDatabase logged;
    // Such a log may know of fewer pages than the file has, and the file's tables may lie past them.
    if (alone.Open(path, SqlDatabase::Access::kFileAlone) || logged.Open(path, SqlDatabase::Access::kSalvage) ||
        logged.GetTableKind(kTable) != SqlDatabase::TableKind::kOrdinary) {
        return false;
    }
    if (ReadRow(logged, inode) == SqlDatabase::GetLogPath(path)) return true;
    // The last clean close that the log knows of is not the file's: another writer has closed the file since.
    const std::optional<std::string> closed = ReadRow(logged, kClosedRow);
    return closed && alone.GetTableKind(kTable) == SqlDatabase::TableKind::kOrdinary &&
           closed != ReadRow(alone, kClosedRow);
}

bool IsMarkedLog(const std::string& path, uint64_t inode, const std::string& marked) {
    SqlDatabase logged;
    return !logged.Open(path, SqlDatabase::Access::kSalvage) &&
           logged.GetTableKind(kTable) == SqlDatabase::TableKind::kOrdinary &&
           ReadRow(logged, static_cast<int64_t>(inode)) == marked;
}

Error Set(SqlDatabase& database, uint64_t inode, const std::string& log) {
    {
        SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
        Error error = transaction.GetError();
        if (!error)
            error =
                database.Execute("CREATE TABLE IF NOT EXISTS log_mark (file INTEGER PRIMARY KEY, log TEXT NOT NULL)");
        if (!error) {
            error = database.Prepare("INSERT OR REPLACE INTO log_mark (file, log) VALUES (?, ?)")
                        .Bind(1, static_cast<int64_t>(inode))
                        .BindText(2, log)
                        .Run();
        }
        if (!error) error = transaction.Commit();
        if (error) return error;
    }
    return FoldWhole(database);
}

bool IsMarked(SqlDatabase& database) {
    return database.GetTableKind(kTable) == SqlDatabase::TableKind::kOrdinary &&
           database.Prepare("SELECT 1 FROM log_mark WHERE file <> ? LIMIT 1").Bind(1, kClosedRow).Step();
}

bool Clear(SqlDatabase& database) {
    // With the log folded in whole first, the commit that takes the mark away writes only the mark's own pages, so that
    // a log which a kill leaves behind it holds nothing that the file lacks, nor anything but the mark.
    if (FoldWhole(database)) return false;
    SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
    if (transaction.GetError() || database.Execute("DELETE FROM log_mark")) return false;
    // A log that a kill leaves once the close is in the file is known to be older than the file by this number, where a
    // writer through another name has closed the file since.
    std::random_device random;
    const uint64_t close = (uint64_t{random()} << 32) | random();
    if (database.Prepare("INSERT INTO log_mark (file, log) VALUES (?, ?)")
            .Bind(1, kClosedRow)
            .BindText(2, "closed " + std::to_string(close))
            .Run()) {
        return false;
    }
    return !transaction.Commit();
}

}  // namespace Zelto::LogMark
