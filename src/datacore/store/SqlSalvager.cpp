#include "datacore/store/SqlSalvager.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/store/SqlDatabase.h"

#include <sqlite3.h>

#include <algorithm>

namespace Zelto {
namespace {

constexpr uint64_t kRowsPerProgressStep = 1024;
/// Values longer than this are copied a piece at a time, or where that cannot be, left out with their rows.
constexpr int64_t kLongestWholeValue = int64_t{16} << 20;
/// The most of a name that the reports give.
constexpr size_t kLongestReportedName = 80;

/// Our tables have such names, which are safe within SQL text.
bool IsPlainName(std::string_view name) {
    const auto isPlain = [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return !name.empty() && std::ranges::all_of(name, isPlain);
}

/// As SQLite matches names.
bool IsSameName(std::string_view one, std::string_view other) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return one.size() == other.size() && std::ranges::equal(one, other, {}, lower, lower);
}

/// A name of the damaged file, fit for a line of the log.
std::string Reportable(std::string_view name) {
    std::string shown;
    for (const char c : name.substr(0, kLongestReportedName)) shown += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    return name.size() > kLongestReportedName ? shown + "…" : shown;
}

std::string Quoted(std::string_view plainName) { return '"' + std::string(plainName) + '"'; }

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
    return File::IsDiskFailure(error) || error == Error::kIOFailed || error == Error::kOutOfMemory;
}

}  // namespace

Error SqlSalvager::Run() {
    const std::vector<Definition> definitions = ReadDefinitions();
    for (const Definition& table : definitions) {
        if (table.type != "table") continue;
        if (Error error = CopyTable(table)) return error;
    }
    for (const Definition& object : definitions) {
        if (object.type == "table") continue;
        if (object.type == "index") {
            const Error error = Define(object.sql);
            if (IsWriteFailure(error)) return error;
            if (!error) continue;
        }
        mLeftOutObjects.push_back({object.type, object.name});
    }
    return {};
}

std::vector<SqlSalvager::Definition> SqlSalvager::ReadDefinitions() {
    constexpr std::string_view kKinds[] = {"table", "index", "view", "trigger"};
    std::vector<Definition> definitions;
    // Names and definitions are read as text, since a file may hold its text in UTF-16.
    SqlStatement select = mSource.Prepare("SELECT type, name, sql FROM sqlite_schema");
    while (select.Step()) {
        const std::string type(select.GetText(0));
        const std::string_view name = select.GetText(1);
        if (name.starts_with("sqlite_") || std::ranges::find(kKinds, type) == std::end(kKinds)) continue;
        if (!IsPlainName(name)) {
            mLeftOutObjects.push_back({type, Reportable(name)});
            continue;
        }
        definitions.push_back({type, std::string(name), std::string(select.GetText(2))});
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
    // Reading a virtual table would run the module that the damaged file names.
    if (mSource.GetTableKind(table.name) != SqlDatabase::TableKind::kOrdinary) {
        report.isOrdinary = false;
        ++report.lostRanges;
        return {};
    }
    if (!mTarget.HasTable(table.name)) {
        const std::string own = mOwnDefinition ? mOwnDefinition(table.name) : std::string();
        if (Error error = Define(own.empty() ? table.sql : own); IsWriteFailure(error)) return error;
    }
    mColumns = MatchColumns(table.name, report);
    const std::string quoted = Quoted(table.name);
    std::string names, parameters, reads;
    for (const Column& column : mColumns) {
        const std::string name = Quoted(column.name);
        const std::string isLong = "length(" + name + ") > " + std::to_string(kLongestWholeValue);
        names += (names.empty() ? "" : ", ") + name;
        parameters += parameters.empty() ? "?" : ", ?";
        // Each value comes with the length of a long one, which SQLite gives without reading the blob; -1 stands for a
        // long text, which cannot go in pieces.
        reads += ", iif(" + isLong + ", NULL, " + name + "), iif(" + isLong + ", iif(typeof(" + name +
                 ") = 'blob', length(" + name + "), -1), NULL)";
    }
    SqlStatement insert =
        mTarget.Prepare("INSERT OR REPLACE INTO " + quoted + " (" + names + ") VALUES (" + parameters + ")");
    if (mColumns.empty() || insert.GetError()) {
        ++report.lostRanges;
        return {};
    }
    mTable = &table;
    const bool hasRowIDs = !mSource.Prepare("SELECT _rowid_ FROM " + quoted).GetError();
    mCopiesPieces = hasRowIDs && !mTarget.Prepare("SELECT _rowid_ FROM " + quoted).GetError();
    if (hasRowIDs)
        return CopyByRowID("SELECT _rowid_" + reads + " FROM " + quoted + " NOT INDEXED WHERE _rowid_ ", insert);

    // The first column stands in for the row id, so that both ways of reading give the same columns.
    SqlStatement all = mSource.Prepare("SELECT 0" + reads + " FROM " + quoted);
    while (all.Step()) {
        if (Error error = CopyRow(all, insert)) return error;
    }
    if (all.GetError()) ++report.lostRanges;
    return {};
}

std::vector<SqlSalvager::Column> SqlSalvager::MatchColumns(const std::string& table, TableReport& report) {
    const std::vector<SqlDatabase::Column> target = mTarget.GetColumns(table);
    const std::vector<SqlDatabase::Column> source = mSource.GetColumns(table);
    const auto isIn = [](const std::vector<SqlDatabase::Column>& columns, const SqlDatabase::Column& column) {
        return std::ranges::any_of(columns, [&](const auto& other) { return IsSameName(other.name, column.name); });
    };
    for (const SqlDatabase::Column& column : source) {
        if (!column.isHidden && !isIn(target, column)) report.leftOutColumns.push_back(Reportable(column.name));
    }
    std::vector<Column> columns;
    for (const SqlDatabase::Column& column : target) {
        if (column.isHidden) continue;
        // Rows without one of the new table's columns are not whole.
        if (!IsPlainName(column.name) || !isIn(source, column)) return {};
        columns.push_back({column.name});
    }
    return columns;
}

Error SqlSalvager::CopyByRowID(const std::string& select, SqlStatement& insert) {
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
    const auto next = [&](uint64_t& count) {
        ++count;
        return report.copiedRows % kRowsPerProgressStep == 1 && !mTask.Continue() ? Error::kUserCanceled : Error::kNone;
    };
    std::vector<size_t> longColumns;
    for (size_t index = 0; index < mColumns.size(); ++index) {
        const int value = static_cast<int>(1 + 2 * index);
        const int parameter = static_cast<int>(index + 1);
        if (row.IsNull(value + 1)) {
            insert.BindColumn(parameter, row, value);
            continue;
        }
        const int64_t length = row.GetInteger(value + 1);
        if (length < 0 || !mCopiesPieces) return next(report.oversizedRows);
        insert.BindZeroBlob(parameter, static_cast<uint64_t>(length));
        longColumns.push_back(index);
    }
    if (const Error error = insert.Run()) return IsWriteFailure(error) ? error : next(report.lostRanges);

    const int64_t copy = mTarget.GetLastInsertedRow();
    for (const size_t index : longColumns) {
        const Error error =
            mTarget.CopyBlob(mSource, mTable->name, mColumns[index].name, row.GetInteger(0), copy, mTask);
        if (error == Error::kUserCanceled || IsWriteFailure(error)) return error;
        if (!error) continue;
        const std::string remove = "DELETE FROM " + Quoted(mTable->name) + " WHERE _rowid_ = ?";
        if (Error failure = mTarget.Prepare(remove).Bind(1, copy).Run()) return failure;
        return next(report.lostRanges);
    }
    return next(report.copiedRows);
}

}  // namespace Zelto
