#pragma once

#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

class DBFieldCatalog;
class DBRelationCatalog;
class DBTableAliasCatalog;
class DBTableCatalog;

/// A catalog that a DBSchema can stage: of tables, fields, table occurrences or relationships. Changing one takes the
/// privilege to manage the database.
class DBSchemaCatalog : public DBNamedCatalog {
public:
    // The sibling catalogs: the schema's when this is a schema's, else the file user's.
    DBTableCatalog& GetTableCatalog() const;
    DBTableAliasCatalog& GetTableAliasCatalog() const;
    DBRelationCatalog& GetRelationCatalog() const;
    /// See DBFileUser::GetFieldCatalog.
    DBFieldCatalog& GetFieldCatalog(const HBAbstractKey& table) const;

    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

protected:
    using DBNamedCatalog::DBNamedCatalog;
};

}  // namespace Zelto
