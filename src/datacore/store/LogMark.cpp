#include "datacore/store/LogMark.h"

#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto::LogMark {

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
    SqlStatement select = file.Prepare("SELECT log FROM log_mark WHERE file = ?");
    if (select.Bind(1, static_cast<int64_t>(inode)).Step()) log = select.GetText(0);
    return {};
}

bool HoldsOnlyItsMark(const std::string& path, uint64_t inode) {
    SqlDatabase file;
    // Such a log may know of fewer pages than the file has, and the file's tables may lie past them.
    if (file.Open(path, SqlDatabase::Access::kSalvage) ||
        file.GetTableKind(kTable) != SqlDatabase::TableKind::kOrdinary) {
        return false;
    }
    SqlStatement select = file.Prepare("SELECT log FROM log_mark WHERE file = ?");
    return select.Bind(1, static_cast<int64_t>(inode)).Step() && select.GetText(0) == SqlDatabase::GetLogPath(path);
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
           database.Prepare("SELECT 1 FROM log_mark LIMIT 1").Step();
}

bool Clear(SqlDatabase& database) {
    // With the log folded in whole first, the commit that takes the mark away writes only the mark's own pages, so that
    // a log which a kill leaves behind it holds nothing that the file lacks, nor anything but the mark.
    if (FoldWhole(database)) return false;
    SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
    if (transaction.GetError() || database.Execute("DELETE FROM log_mark")) return false;
    return !transaction.Commit();
}

}  // namespace Zelto::LogMark
