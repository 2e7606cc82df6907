#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zelto {

class SqlDatabase;
class SqlStatement;
class Task;

/// Copies every table of a damaged database, and every row of it that can still be reached, into a sound one. Columns
/// go by name, and a table of the engine's own gets the engine's definition, whatever the damaged file says of it. A
/// value too large to hold in memory goes a piece at a time. Views, triggers and virtual tables are never read.
class SqlSalvager {
public:
    struct TableReport {
        std::string name;
        uint64_t copiedRows = 0;
        /// Runs of rows that could not be read.
        uint64_t lostRanges = 0;
        /// Rows left out for a value that cannot be copied a piece at a time and is too large to copy whole.
        uint64_t oversizedRows = 0;
        /// Columns of the damaged file's table that the new one has no place for.
        std::vector<std::string> leftOutColumns;
        /// False for a view or a virtual table, whose rows are never read.
        bool isOrdinary = true;
    };

    /// A view, a trigger, an index that could not be made again, or a table with a name that SQL text cannot carry.
    struct StoredObject {
        /// As SQLite names it: "table", "index", "view" or "trigger".
        std::string type;
        /// With odd characters replaced, and a long one cut short.
        std::string name;
    };

    /// Gives the definition of a table of the engine's own from its name, or an empty text for any other table.
    using OwnDefinition = std::function<std::string(std::string_view table)>;

    /// The caller holds a transaction on `target`. A table that `target` has already keeps its definition; any other
    /// gets its own definition, or else that of the damaged file.
    SqlSalvager(SqlDatabase& source, SqlDatabase& target, Task& task, OwnDefinition ownDefinition = {})
        : mSource(source), mTarget(target), mTask(task), mOwnDefinition(std::move(ownDefinition)) {}

    /// Fails only when the target cannot be written or the task is cancelled; damage goes into the reports.
    Error Run();
    const std::vector<TableReport>& GetReports() const { return mReports; }
    /// What was left out whole, besides the tables in the reports.
    const std::vector<StoredObject>& GetLeftOutObjects() const { return mLeftOutObjects; }
    /// False when tables may be missing from the reports.
    bool IsTableListComplete() const { return mTableListComplete; }

private:
    struct Definition {
        std::string type;
        std::string name;
        std::string sql;
    };
    /// A column of the new table and how its values are read from the damaged one.
    struct Column {
        std::string name;
    };

    std::vector<Definition> ReadDefinitions();
    Error Define(const std::string& sql);
    Error CopyTable(const Definition& table);
    std::vector<Column> MatchColumns(const std::string& table, TableReport& report);
    Error CopyByRowID(const std::string& select, SqlStatement& insert);
    Error CopyRow(const SqlStatement& row, SqlStatement& insert);
    std::optional<int64_t> FindReadableRow(SqlStatement& select, int64_t from);

    SqlDatabase& mSource;
    SqlDatabase& mTarget;
    Task& mTask;
    OwnDefinition mOwnDefinition;
    std::vector<TableReport> mReports;
    std::vector<StoredObject> mLeftOutObjects;
    bool mTableListComplete = true;
    /// Of the table that is being copied.
    const Definition* mTable = nullptr;
    std::vector<Column> mColumns;
    bool mCopiesPieces = false;
};

}  // namespace Zelto
