#pragma once

// What an application's pickers list: the data sources, their tables and their columns. Each iterator starts before its
// first row, and must not outlive its connection.

#include "engine/impexp/odbc/TFSimpleODBC.h"

namespace Zelto {

/// The data sources of the user and of the system, as they were when it was made.
class TF_ODBC_DSN {
public:
    TF_ODBC_DSN();

    size_t GetCount() const { return mSources.size(); }
    /// Both are empty for an index out of range.
    const unistring& GetName(size_t index) const;
    const unistring& GetDesp(size_t index) const;

private:
    TFODBC::DSNList mSources;
};

class TFODBCTables {
public:
    explicit TFODBCTables(const TFSimpleODBC& odbc) : mQuery(odbc.GetConnection()) {}

    /// An empty text matches everything.
    DBError Initialize(const unistring& catalog, const unistring& schema, const unistring& table,
                       const unistring& tableType) {
        return mQuery.Tables(catalog, schema, table, tableType);
    }
    bool NextTable() { return mQuery.NextRow(); }
    unistring GetCatalog() const;
    unistring GetSchema() const;
    unistring GetName() const;

private:
    TFODBC::ODBCQuery mQuery;
};

class TFODBCColumns {
public:
    explicit TFODBCColumns(const TFSimpleODBC& odbc) : mQuery(odbc.GetConnection()), mIsOracle(odbc.IsOracle()) {}

    /// An empty text matches everything.
    DBError Initialize(const unistring& catalog, const unistring& schema, const unistring& table,
                       const unistring& column) {
        return mQuery.Columns(catalog, schema, table, column);
    }
    bool NextColumn() { return mQuery.NextRow(); }
    unistring GetCatalog() const;
    unistring GetSchema() const;
    unistring GetTableName() const;
    unistring GetColumnName() const;
    /// An ODBCType.
    int16_t GetType() const;
    bool SupportImport() const;

private:
    TFODBC::ODBCQuery mQuery;
    bool mIsOracle;
};

/// The ODBCType of a column; kChar when the data source does not tell.
int GetColumnDataType(const TFSimpleODBC& odbc, const unistring& table, const unistring& column);

}  // namespace Zelto
