#pragma once

#include "datacore/schema/DBSchemaCatalog.h"

namespace Zelto {

/// The relationships of a file. DBTableAliasCatalog follows them.
class DBRelationCatalog : public DBSchemaCatalog {
public:
    explicit DBRelationCatalog(DBFileUser& file) : DBSchemaCatalog(file, KRelations, kNameOptional | kDuplicateNames) {}
    explicit DBRelationCatalog(DBSchema& schema)
        : DBSchemaCatalog(schema, KRelations, kNameOptional | kDuplicateNames) {}

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
};

}  // namespace Zelto
