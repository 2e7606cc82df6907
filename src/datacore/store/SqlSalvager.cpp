#include "datacore/store/SqlSalvager.h"

#include "basekit/thread/Task.h"
#include "datacore/store/SqlDatabase.h"

#include <sqlite3.h>

#include <algorithm>

namespace Zelto {
namespace {

constexpr uint64_t kRowsPerProgressStep = 1024;

/// Our tables have such names, which are safe within SQL text.
bool IsPlainName(std::string_view name) {
    const auto isPlain = [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return !name.empty() && std::ranges::all_of(name, isPlain);
}

/// A definition comes from the damaged file. It may make a table or an index, and do nothing else.
int AuthorizeDefinition(void*, int action, const char* subject, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_REINDEX:
        case SQLITE_READ: return SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE: return std::string_view(subject) == "sqlite_master" ? SQLITE_OK : SQLITE_DENY;
        default: return SQLITE_DENY;
    }
}

/// Whether the fault lies with the new file, and not with what was to go into it.
bool IsWriteFailure(const Error& error) {
    return error == Error::kDiskFull || error == Error::kIOFailed || error == Error::kOutOfMemory;
}

}  // namespace

Error SqlSalvager::Run() {
    for (const Definition& table : ReadDefinitions("table")) {
        if (Error error = CopyTable(table)) return error;
    }
    for (const Definition& index : ReadDefinitions("index")) {
        if (Error error = Define(index.sql); IsWriteFailure(error)) return error;
    }
    return {};
}

std::vector<SqlSalvager::Definition> SqlSalvager::ReadDefinitions(std::string_view type) {
    std::vector<Definition> definitions;
    SqlStatement select = mSource.Prepare("SELECT name, sql FROM sqlite_schema WHERE type = ?");
    for (select.BindText(1, type); select.Step();) {
        const std::string_view name = select.GetBlob(0).AsStringView();
        if (name.starts_with("sqlite_")) continue;
        if (IsPlainName(name)) {
            definitions.push_back({std::string(name), std::string(select.GetBlob(1).AsStringView())});
        } else {
            mTableListComplete = false;
        }
    }
    if (select.GetError()) mTableListComplete = false;
    return definitions;
}

Error SqlSalvager::Define(const std::string& sql) {
    sqlite3_set_authorizer(mTarget.GetHandle(), AuthorizeDefinition, nullptr);
    const Error error = mTarget.Execute(sql);
    sqlite3_set_authorizer(mTarget.GetHandle(), nullptr, nullptr);
    return error;
}

Error SqlSalvager::CopyTable(const Definition& table) {
    TableReport& report = mReports.emplace_back(TableReport{table.name});
    if (!mTarget.HasTable(table.name)) {
        if (Error error = Define(table.sql); IsWriteFailure(error)) return error;
    }
    const std::string quoted = '"' + table.name + '"';
    // The first column stands in for the row id, so that both ways of reading give the same columns.
    SqlStatement all = mSource.Prepare("SELECT 0, * FROM " + quoted);
    std::string parameters = "?";
    for (int column = 2; column < all.GetColumnCount(); ++column) parameters += ", ?";
    SqlStatement insert = mTarget.Prepare("INSERT OR REPLACE INTO " + quoted + " VALUES (" + parameters + ")");
    if (all.GetError() || insert.GetError()) {
        ++report.lostRanges;
        return {};
    }
    if (!mSource.Prepare("SELECT _rowid_ FROM " + quoted).GetError()) return CopyByRowID(quoted, insert);

    while (all.Step()) {
        if (Error error = CopyRow(all, insert)) return error;
    }
    if (all.GetError()) ++report.lostRanges;
    return {};
}

Error SqlSalvager::CopyByRowID(const std::string& table, SqlStatement& insert) {
    const std::string select = "SELECT _rowid_, * FROM " + table + " NOT INDEXED WHERE _rowid_ ";
    SqlStatement forward = mSource.Prepare(select + ">= ? ORDER BY _rowid_");
    SqlStatement backward = mSource.Prepare(select + "< ? ORDER BY _rowid_ DESC");
    for (int64_t next = INT64_MIN;;) {
        bool inOrder = true;
        forward.Reset();
        for (forward.Bind(1, next); forward.Step();) {
            const int64_t id = forward.GetInteger(0);
            inOrder = id >= next;
            if (!inOrder) break;
            if (Error error = CopyRow(forward, insert)) return error;
            if (id == INT64_MAX) return {};
            next = id + 1;
        }
        if (inOrder && !forward.GetError()) return {};

        ++mReports.back().lostRanges;
        const std::optional<int64_t> resume = FindReadableRow(forward, next);
        if (!resume) return {};
        // The search took strides, so sound rows may lie just before where it landed.
        backward.Reset();
        backward.Bind(1, *resume);
        for (int64_t limit = *resume; backward.Step();) {
            const int64_t id = backward.GetInteger(0);
            if (id < next || id >= limit) break;
            if (Error error = CopyRow(backward, insert)) return error;
            limit = id;
        }
        next = *resume;
    }
}

/// An id beyond `from` at which reading works again, perhaps only to find the end of the table.
std::optional<int64_t> SqlSalvager::FindReadableRow(SqlStatement& select, int64_t from) {
    constexpr uint64_t kStrideDivisor = 64;
    // Unsigned, since the ids from the least to the greatest are more than an int64_t counts.
    const uint64_t room = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(from);
    for (uint64_t distance = 1; distance <= room;) {
        const auto id = static_cast<int64_t>(static_cast<uint64_t>(from) + distance);
        select.Reset();
        if (select.Bind(1, id).Step() ? select.GetInteger(0) >= id : !select.GetError()) return id;
        if (distance == room) break;
        distance += std::min(room - distance, 1 + distance / kStrideDivisor);
    }
    return std::nullopt;
}

Error SqlSalvager::CopyRow(const SqlStatement& row, SqlStatement& insert) {
    TableReport& report = mReports.back();
    for (int column = 1; column < row.GetColumnCount(); ++column) insert.BindColumn(column, row, column);
    const Error error = insert.Run();
    if (IsWriteFailure(error)) return error;
    ++(error ? report.lostRanges : report.copiedRows);
    return report.copiedRows % kRowsPerProgressStep == 1 && !mTask.Continue() ? Error::kUserCanceled : Error::kNone;
}

}  // namespace Zelto
