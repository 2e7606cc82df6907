#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {
class DBData;
}

namespace Zelto::TFODBC {

class ODBCConnection;

/// One statement at a time on a connection, with its rows. The connection need not be connected yet, may have several
/// queries, and must exist whenever a statement is started. Columns count from 0. Not thread-safe.
class ODBCQuery {
public:
    static constexpr int64_t kAllRows = -1;

    explicit ODBCQuery(ODBCConnection* connection);
    ~ODBCQuery();

    // Each drops the previous result and stands before the first row of its own.

    Error ExecuteDirect(const unistring& sql, int64_t maxRows = kAllRows);
    /// Binds the texts to the question marks.
    Error PrepareAndExecute(const unistring& sql, const std::vector<unistring>& parameters);
    /// The catalog of tables or of columns; an empty text matches everything.
    Error Tables(const unistring& catalog, const unistring& schema, const unistring& table, const unistring& type);
    Error Columns(const unistring& catalog, const unistring& schema, const unistring& table, const unistring& column);
    /// Goes back before the first row of `sql`. A statement of which no row was read yet is not run again.
    Error Restart(const unistring& sql);

    /// Drops the result.
    void Release();

    /// False after the last row, and after a failure, which `GetFetchError` then tells.
    bool NextRow();
    const Error& GetFetchError() const { return mFetchError; }
    /// The rows that were changed or found; negative when the driver does not know.
    int64_t GetNumberOfRows() const;

    int GetColumnCount() const;
    unistring GetColumnName(int column) const;
    DBDataType GetColumnDBDataType(int column) const;
    /// A column of the current row, in any order; NULL gives an empty value. `value` keeps its locale, and text comes
    /// with carriage returns as line breaks.
    Error GetColumnData(int column, DBData& value) const;

private:
    struct Result;

    template <class Start>
    Error Run(Start start);

    ODBCConnection* mConnection;
    std::unique_ptr<Result> mResult;
    Error mFetchError;
};

}  // namespace Zelto::TFODBC
