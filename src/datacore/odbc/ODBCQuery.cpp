#include "datacore/odbc/ODBCQuery.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "basekit/text/ClassicScan.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/odbc/ODBCConnection.h"
#include "datacore/odbc/ODBCHandle.h"

namespace Zelto::TFODBC {
namespace {

struct Column {
    unistring name;
    DBDataType type;
    /// Whether the driver holds the values as binary floating point, whose text it may cut to fewer digits.
    bool isFloat = false;
    /// Of the current row: bytes for a container, else the driver's text. Empty for NULL.
    std::string content;
};

DBDataType DataTypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return DBDataType::kNumber;
        case SQL_DATE:
        case SQL_TYPE_DATE: return DBDataType::kDate;
        case SQL_TIME:
        case SQL_TYPE_TIME: return DBDataType::kTime;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP: return DBDataType::kTimeStamp;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: return DBDataType::kContainer;
        default: return DBDataType::kText;
    }
}

bool IsFloat(SQLSMALLINT sqlType) { return sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE; }

/// Reads the standard forms "yyyy-mm-dd", "hh:mm:ss[.f]" and both together. A date that holds a time of day other than
/// midnight is no value of a date column, nor one that holds a day of a time column: either would lose that part.
std::optional<DateTime> ParseDateTime(const std::string& text, DBDataType type) {
    DateTime value;
    const char* rest = text.c_str();
    int length = 0;
    bool hasDate = false;
    if (int year, month, day; ClassicScan::Scan(rest, "%4d-%2d-%2d%n", {&year, &month, &day, &length}) == 3) {
        value.SetDate(month, day, year);
        rest += length + (rest[length] == ' ' || rest[length] == 'T');
        hasDate = true;
    }
    if (hasDate && type == DBDataType::kTime) return std::nullopt;
    char fraction[] = "000000";
    if (int hour, minute, second; ClassicScan::Scan(rest, "%4d:%2d:%2d%n", {&hour, &minute, &second, &length}) == 3) {
        // The sign of the hour, after the blanks that the scanner passed over, is that of the whole duration.
        const int sign = rest[std::strspn(rest, " \t\n\v\f\r")] == '-' ? -1 : 1;
        rest += length;
        rest += *rest == '.';
        for (size_t i = 0; *rest >= '0' && *rest <= '9'; ++i, ++rest) {
            if (i + 1 < sizeof fraction) fraction[i] = *rest;
        }
        value.SetTime(hour, sign * minute, sign * second, sign * std::atoi(fraction));
        const bool midnight = hour == 0 && minute == 0 && second == 0 && std::atoi(fraction) == 0;
        if (type == DBDataType::kDate && !midnight) return std::nullopt;
    } else if (type == DBDataType::kTimeStamp) {
        value.SetTime(0, 0, 0);
    }
    const bool valid = type == DBDataType::kTime ? value.IsValidTime() : value.IsValidDate();
    return valid && *rest == '\0' ? std::optional(value) : std::nullopt;
}

/// False for content that is no value of the column's type, which some database systems allow.
bool SetTypedValue(const Column& column, DBData& value) {
    if (column.type == DBDataType::kNumber) {
        static const Locale sNeutral(Locale::Type::kCanonical);
        FixPt number;
        const unistring text(column.content);
        // A number only where the whole is one: "1-2" is no 12, nor "2026-01-01" 20260101.
        const bool plain = column.content.find_first_not_of("0123456789+-.eE") == std::string::npos;
        if (!plain || !FixPt::IsWholeNumber(text, sNeutral) || !number.Set(text, sNeutral)) return false;
        value.SetAsNumber(number);
        return true;
    }
    if (column.type == DBDataType::kText) return false;
    const std::optional<DateTime> moment = ParseDateTime(column.content, column.type);
    if (moment) value.SetDateTime(*moment, column.type);
    return moment.has_value();
}

/// The text of a float column with all the digits of the double that the driver holds, where it wrote fewer:
/// 0.30000000000000004 for its 0.3 of 15 digits. The driver's text stays where it is no number, where the driver
/// cannot give the value again as a double, and where the double is another number than the text.
void ReadFloatDigits(SQLHSTMT statement, SQLUSMALLINT number, Column& column) {
    const std::string& text = column.content;
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return;
    double written = 0;
    if (const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), written);
        status != std::errc() || end != text.data() + text.size()) {
        return;
    }
    double value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(statement, number, SQL_C_DOUBLE, &value, sizeof value, &indicator);
    if (!SQL_SUCCEEDED(result) || indicator == SQL_NULL_DATA || !std::isfinite(value)) return;
    // The driver's text is that of the double, cut to the digits that it writes.
    constexpr int kDriverDigits = 15;
    char cut[32], full[32];
    const auto [cutEnd, cutStatus] =
        std::to_chars(cut, cut + sizeof cut, value, std::chars_format::general, kDriverDigits);
    const auto [writtenEnd, writtenStatus] =
        std::to_chars(full, full + sizeof full, written, std::chars_format::general, kDriverDigits);
    if (cutStatus != std::errc() || writtenStatus != std::errc() ||
        std::string_view(cut, cutEnd) != std::string_view(full, writtenEnd)) {
        return;
    }
    const auto [end, status] = std::to_chars(full, full + sizeof full, value);
    if (status == std::errc()) column.content.assign(full, end);
}

/// Reads a value of any length piece by piece.
bool ReadContent(SQLHSTMT statement, SQLUSMALLINT number, Column& column) {
    const bool binary = column.type == DBDataType::kContainer;
    char piece[8192];
    const SQLLEN room = binary ? sizeof piece : sizeof piece - 1;
    column.content.clear();
    for (;;) {
        SQLLEN remaining = 0;
        const SQLRETURN result =
            SQLGetData(statement, number, binary ? SQL_C_BINARY : SQL_C_CHAR, piece, sizeof piece, &remaining);
        if (result == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(result)) return false;
        if (remaining == SQL_NULL_DATA) return true;
        const bool last = remaining >= 0 && remaining <= room;
        // A driver may stop short of the end of the piece rather than split a character.
        column.content.append(piece, last ? remaining : binary ? room : strnlen(piece, room));
        if (last && column.isFloat) ReadFloatDigits(statement, number, column);
        if (last) return true;
    }
}

/// A pattern for a catalog function.
class Pattern {
public:
    explicit Pattern(const unistring& text) : mText(text.ToUTF8()) {}
    operator SQLCHAR*() const { return mText.empty() ? nullptr : InputText(mText); }

private:
    std::string mText;
};

}  // namespace

struct ODBCQuery::Result {
    explicit Result(std::shared_ptr<ODBCLink> sharedLink) : link(std::move(sharedLink)) {}

    Error Failure() const { return statement.Failure(link->password); }

    Error Describe() {
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) return Failure();
        for (SQLSMALLINT index = 0; index < count; ++index) {
            SQLCHAR name[1024] = {};
            SQLSMALLINT type = 0;
            if (!SQL_SUCCEEDED(SQLDescribeCol(statement, index + 1, name, sizeof name - 1, nullptr, &type, nullptr,
                                              nullptr, nullptr))) {
                return Failure();
            }
            columns.push_back({OutputText(name), DataTypeOf(type), IsFloat(type)});
        }
        SQLRowCount(statement, &rowCount);
        // Drivers that do not count the rows of a query ahead answer 0 as often as -1.
        if (count > 0 && rowCount == 0) rowCount = -1;
        return {};
    }

    const Column* Find(int column) const {
        return static_cast<size_t>(column) < columns.size() ? &columns[column] : nullptr;
    }

    const std::shared_ptr<ODBCLink> link;
    const ODBCHandle statement{SQL_HANDLE_STMT, link->connection};
    unistring sql;
    std::vector<Column> columns;
    SQLLEN rowCount = -1;
    int64_t maxRows = kAllRows;
    int64_t rowsRead = 0;
    bool onRow = false;
    bool ended = false;
};

ODBCQuery::ODBCQuery(ODBCConnection* connection) : mConnection(connection) {}

ODBCQuery::~ODBCQuery() = default;

template <class Start>
Error ODBCQuery::Run(Start start) {
    Release();
    if (!mConnection || !mConnection->IsConnected()) return Error::kODBCLinkFailed;
    auto result = std::make_unique<Result>(mConnection->mLink);
    if (!result->statement) return Error::kODBCStatementFailed;

    const SQLRETURN outcome = start(result->statement);
    if (outcome == SQL_NO_DATA) {
        result->rowCount = 0;
    } else if (Error error = SQL_SUCCEEDED(outcome) ? result->Describe() : result->Failure()) {
        return error;
    }
    mResult = std::move(result);
    return {};
}

Error ODBCQuery::ExecuteDirect(const unistring& sql, int64_t maxRows) {
    if (Error error = PrepareAndExecute(sql, {})) return error;
    mResult->sql = sql;
    mResult->maxRows = maxRows;
    return {};
}

Error ODBCQuery::PrepareAndExecute(const unistring& sql, const std::vector<unistring>& parameters) {
    // A null character would end the statement early, perhaps before its condition.
    if (sql.contains(u'\0') || (mConnection && sql.size() > mConnection->GetMaxQueryLength())) {
        Release();
        return Error::kODBCError;
    }
    struct Parameter {
        std::string text;
        SQLLEN length;
    };
    std::vector<Parameter> bound;
    for (const unistring& parameter : parameters) bound.push_back({parameter.ToUTF8()});

    return Run([&](SQLHSTMT statement) {
        SQLUSMALLINT number = 0;
        for (auto& [text, length] : bound) {
            length = text.size();
            const SQLRETURN result = SQLBindParameter(statement, ++number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                                      std::max<SQLLEN>(length, 1), 0, text.data(), length, &length);
            if (!SQL_SUCCEEDED(result)) return result;
        }
        return SQLExecDirect(statement, InputText(sql.ToUTF8()), SQL_NTS);
    });
}

Error ODBCQuery::Tables(const unistring& catalog, const unistring& schema, const unistring& table,
                        const unistring& type) {
    return Run([&](SQLHSTMT statement) {
        return SQLTables(statement, Pattern(catalog), SQL_NTS, Pattern(schema), SQL_NTS, Pattern(table), SQL_NTS,
                         Pattern(type), SQL_NTS);
    });
}

Error ODBCQuery::Columns(const unistring& catalog, const unistring& schema, const unistring& table,
                         const unistring& column) {
    return Run([&](SQLHSTMT statement) {
        return SQLColumns(statement, Pattern(catalog), SQL_NTS, Pattern(schema), SQL_NTS, Pattern(table), SQL_NTS,
                          Pattern(column), SQL_NTS);
    });
}

Error ODBCQuery::Restart(const unistring& sql) {
    const bool same = mResult && mResult->sql == sql;
    if (same && mResult->rowsRead == 0 && !mFetchError) return {};
    return ExecuteDirect(sql, same ? mResult->maxRows : kAllRows);
}

void ODBCQuery::Release() {
    mResult.reset();
    mFetchError.Clear();
}

bool ODBCQuery::NextRow() {
    if (!mResult) return false;
    Result& result = *mResult;
    result.onRow = false;
    if (result.ended || result.columns.empty() || result.rowsRead == result.maxRows) return false;

    const SQLRETURN outcome = SQLFetch(result.statement);
    bool read = SQL_SUCCEEDED(outcome);
    for (size_t i = 0; read && i < result.columns.size(); ++i)
        read = ReadContent(result.statement, i + 1, result.columns[i]);
    if (!read && outcome != SQL_NO_DATA) mFetchError = result.Failure();
    result.rowsRead += read;
    result.ended = !read;
    return result.onRow = read;
}

int64_t ODBCQuery::GetNumberOfRows() const { return mResult ? mResult->rowCount : -1; }

int ODBCQuery::GetColumnCount() const { return mResult ? static_cast<int>(mResult->columns.size()) : 0; }

unistring ODBCQuery::GetColumnName(int column) const {
    const Column* found = mResult ? mResult->Find(column) : nullptr;
    return found ? found->name : unistring();
}

DBDataType ODBCQuery::GetColumnDBDataType(int column) const {
    const Column* found = mResult ? mResult->Find(column) : nullptr;
    return found ? found->type : DBDataType::kNone;
}

Error ODBCQuery::GetColumnData(int column, DBData& value) const {
    const Column* found = mResult && mResult->onRow ? mResult->Find(column) : nullptr;
    value.Clear(found ? found->type : DBDataType::kNone);
    if (!found) return Error::kOutOfRange;
    if (found->content.empty()) return {};

    if (found->type == DBDataType::kContainer) {
        DBBinaryData binary;
        if (Error error = binary.InsertStream(QuadChar::kType_FILE, found->content)) return error;
        value.SetBinaryData(binary);
        return {};
    }
    if (SetTypedValue(*found, value)) return {};
    unistring text(found->content);
    text.ReplaceAllNewLines();
    return value.SetAsText(text.view(), Locale(value.GetLocale()));
}

}  // namespace Zelto::TFODBC
