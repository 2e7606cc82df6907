#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

/// Names a table of a foreign data source.
class DBTableIdentity : public RefCountedObj {
public:
    DBTableIdentity(const HBAbstractKey& fileReference, const unistring& tableName)
        : mFileReference(fileReference), mTableName(tableName) {}

    const HBAbstractKey& GetFileRefKey() const { return mFileReference; }
    const unistring& GetTableName() const { return mTableName; }

private:
    HBAbstractKey mFileReference;
    unistring mTableName;
};

class ODBCTableIdentity : public DBTableIdentity {
public:
    ODBCTableIdentity(const HBAbstractKey& fileReference, const unistring& catalogName, const unistring& schemaName,
                      const unistring& tableName)
        : DBTableIdentity(fileReference, tableName), mCatalogName(catalogName), mSchemaName(schemaName) {}

    const unistring& GetCatalogName() const { return mCatalogName; }
    const unistring& GetSchemaName() const { return mSchemaName; }

private:
    unistring mCatalogName;
    unistring mSchemaName;
};

}  // namespace Zelto
