#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zelto {

class SqlDatabase;
class SqlStatement;
class Task;

/// Copies every table of a damaged database, and every row of it that can still be reached, into a sound one.
class SqlSalvager {
public:
    struct TableReport {
        std::string name;
        uint64_t copiedRows = 0;
        /// Runs of rows that could not be read.
        uint64_t lostRanges = 0;
    };

    /// The caller holds a transaction on `target`. A table that `target` has already keeps its definition.
    SqlSalvager(SqlDatabase& source, SqlDatabase& target, Task& task) : mSource(source), mTarget(target), mTask(task) {}

    /// Fails only when the target cannot be written or the task is cancelled; damage goes into the reports.
    Error Run();
    const std::vector<TableReport>& GetReports() const { return mReports; }
    /// False when tables may be missing from the reports.
    bool IsTableListComplete() const { return mTableListComplete; }

private:
    struct Definition {
        std::string name;
        std::string sql;
    };

    std::vector<Definition> ReadDefinitions(std::string_view type);
    Error Define(const std::string& sql);
    Error CopyTable(const Definition& table);
    Error CopyByRowID(const std::string& table, SqlStatement& insert);
    Error CopyRow(const SqlStatement& row, SqlStatement& insert);
    std::optional<int64_t> FindReadableRow(SqlStatement& select, int64_t from);

    SqlDatabase& mSource;
    SqlDatabase& mTarget;
    Task& mTask;
    std::vector<TableReport> mReports;
    bool mTableListComplete = true;
};

}  // namespace Zelto
