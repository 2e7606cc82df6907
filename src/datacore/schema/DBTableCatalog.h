#pragma once

#include "datacore/schema/DBSchemaCatalog.h"

namespace Zelto {

/// The base tables of a file.
class DBTableCatalog : public DBSchemaCatalog {
public:
    explicit DBTableCatalog(DBFileUser& file) : DBSchemaCatalog(file, KTableDefs) {}
    explicit DBTableCatalog(DBSchema& schema) : DBSchemaCatalog(schema, KTableDefs) {}

    bool TableExists(const HBAbstractKey& table) const { return MemberExists(table); }

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    uint64_t GetSerialBase() const override { return kTableSerialBase; }
};

}  // namespace Zelto
