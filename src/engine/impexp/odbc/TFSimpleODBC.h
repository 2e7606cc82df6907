#pragma once

#include <memory>

#include "datacore/odbc/ODBCConnection.h"
#include "datacore/odbc/ODBCQuery.h"
#include "datacore/store/DBError.h"

namespace Zelto {

/// An ODBC connection with one statement. It owns what it makes; what it is given must outlive it. Not thread-safe.
class TFSimpleODBC {
public:
    using DatabaseKind = TFODBC::ODBCConnection::DatabaseKind;

    /// A statement whose long literals have become parameters.
    struct BoundStatement {
        unistring sql;
        std::vector<unistring> parameters;
    };

    TFSimpleODBC();
    explicit TFSimpleODBC(TFODBC::ODBCConnection* connection, TFODBC::ODBCQuery* query = nullptr);
    /// A copy has a statement of its own, on the other's connection.
    TFSimpleODBC(const TFSimpleODBC& other) : TFSimpleODBC(other.mConnection) {}
    TFSimpleODBC& operator=(const TFSimpleODBC& other);
    virtual ~TFSimpleODBC() = default;

    DBError Connect(const unistring& source, const unistring& userName, const unistring& password, bool isFileDSN);
    void Disconnect() { mConnection->Disconnect(); }
    TFODBC::ODBCConnection* GetConnection() const { return mConnection; }
    char16_t GetQuoteChar() const { return mConnection->GetQuoteChar(); }

    virtual DatabaseKind GetDatabaseKind() const;
    bool IsMSAccess() const { return GetDatabaseKind() == DatabaseKind::kAccess; }
    bool IsOracle() const { return GetDatabaseKind() == DatabaseKind::kOracle; }
    bool IsMSSQLServer() const { return GetDatabaseKind() == DatabaseKind::kSQLServer; }
    bool IsMySQL() const { return GetDatabaseKind() == DatabaseKind::kMySQL; }

    DBError ExecuteDirect(const unistring& sql, int64_t maxRows = TFODBC::ODBCQuery::kAllRows) {
        return mQuery->ExecuteDirect(sql, maxRows);
    }
    /// The same, except that the long literals of a long INSERT or UPDATE are bound where the database limits their
    /// length. kODBCError for more than 262,144 units.
    DBError PrepareAndExecute(const unistring& sql, int64_t maxRows = TFODBC::ODBCQuery::kAllRows);
    bool NextRow() { return mQuery->NextRow(); }
    Error GetColumnData(int column, DBData& value) const { return mQuery->GetColumnData(column, value); }
    int64_t GetNumberOfRows() const { return mQuery->GetNumberOfRows(); }
    void Release() { mQuery->Release(); }

    /// `start` lies after the statement's first word. False when it has no long literal, or cannot be taken apart.
    static bool ProcessInsert(const unistring& sql, size_t start, BoundStatement& bound);
    static bool ProcessUpdate(const unistring& sql, size_t start, BoundStatement& bound);
    /// Makes one quote of each pair, and tells whether there was any.
    static bool Trim2Quotes(unistring& text) { return text.ReplaceAll(u"''", u"'") > 0; }

private:
    std::unique_ptr<TFODBC::ODBCConnection> mOwnConnection;
    TFODBC::ODBCConnection* mConnection;
    std::unique_ptr<TFODBC::ODBCQuery> mOwnQuery;
    TFODBC::ODBCQuery* mQuery;
};

}  // namespace Zelto
