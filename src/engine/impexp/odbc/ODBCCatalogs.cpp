/*
 * Lists data sources, tables and columns from ODBC and finds the type of a single column. The
 * table and column getters read the current row of their query, so Initialize and a successful
 * NextTable or NextColumn have to come first. A value that cannot be read comes back as empty
 * text.
 */
#include "engine/impexp/odbc/ODBCCatalogs.h"

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "engine/impexp/odbc/ODBCType.h"

namespace Zelto {
namespace {

// Positions in a row of the catalog results, counted from 0, so the order matters. The first three
// serve tables and columns alike, the last two columns alone.
enum CatalogColumn { kCatalog, kSchema, kTable, kColumn, kType };

unistring ReadText(const TFODBC::ODBCQuery& query, CatalogColumn column) {
    DBData value;
    return query.GetColumnData(column, value) ? unistring() : value.GetAsUnistring();
}

}  // namespace

TF_ODBC_DSN::TF_ODBC_DSN() {
    // A failed listing leaves no sources at all, even if some were read before the failure.
    if (TFODBC::GetDSNList(mSources)) mSources.clear();
}

const unistring& TF_ODBC_DSN::GetName(size_t index) const {
    return index < GetCount() ? mSources[index].name : Unicode::kEmptyString;
}

const unistring& TF_ODBC_DSN::GetDesp(size_t index) const {
    return index < GetCount() ? mSources[index].description : Unicode::kEmptyString;
}

unistring TFODBCTables::GetCatalog() const { return ReadText(mQuery, kCatalog); }
unistring TFODBCTables::GetSchema() const { return ReadText(mQuery, kSchema); }
unistring TFODBCTables::GetName() const { return ReadText(mQuery, kTable); }

unistring TFODBCColumns::GetCatalog() const { return ReadText(mQuery, kCatalog); }
unistring TFODBCColumns::GetSchema() const { return ReadText(mQuery, kSchema); }
unistring TFODBCColumns::GetTableName() const { return ReadText(mQuery, kTable); }
unistring TFODBCColumns::GetColumnName() const { return ReadText(mQuery, kColumn); }
int16_t TFODBCColumns::GetType() const { return static_cast<int16_t>(ReadText(mQuery, kType).StringToNum()); }

bool TFODBCColumns::SupportImport() const {
    using namespace ODBCType;
    switch (const int16_t type = GetType()) {
        case kUnknown:
        case kVariant:
        case kUserDefined:
        case kXML:
        case kUnset: return false;
        case kLongVarBinary: return !mIsOracle;
        // Both bounds count as intervals: 101 and 113 are refused, 100 and 114 are not.
        default: return type < kFirstInterval || type > kLastInterval;
    }
}

int GetColumnDataType(const TFSimpleODBC& odbc, const unistring& table, const unistring& column) {
    TFODBCColumns columns(odbc);
    if (!columns.Initialize({}, {}, table, column) && columns.NextColumn() && columns.GetType() != ODBCType::kUnknown) {
        return columns.GetType();
    }
    // The name was taken as a pattern, which some drivers cannot match.
    if (columns.Initialize({}, {}, table, {})) return ODBCType::kChar;
    // The same iterator now runs over all columns of the table, and the name is compared here
    // instead of by the driver.
    while (columns.NextColumn()) {
        if (columns.GetColumnName() == column && columns.GetType() != ODBCType::kUnknown) return columns.GetType();
    }
    // XSqlIsCharColumn holds for kChar, so a column of undetermined type is handled as text.
    return ODBCType::kChar;
}

}  // namespace Zelto
