#pragma once

#include <optional>
#include <vector>

#include "datacore/schema/DBSchemaCatalog.h"

namespace Zelto {

class DBTableAlias;

/// One relationship, followed from one of its occurrences to the other.
struct DBRelationStep {
    HBAbstractKey relation;
    HBAbstractKey from;
    HBAbstractKey to;
    bool fromLeft = true;

    bool operator==(const DBRelationStep&) const = default;
};

/// The table occurrences of a file, and the graph that relationships make of them.
class DBTableAliasCatalog : public DBSchemaCatalog {
public:
    explicit DBTableAliasCatalog(DBFileUser& file) : DBSchemaCatalog(file, KTableAliasDefs) {}
    explicit DBTableAliasCatalog(DBSchema& schema) : DBSchemaCatalog(schema, KTableAliasDefs) {}

    /// The base table of an occurrence, in whatever file; a base table's own key; else `KUnknown`.
    HBAbstractKey GetBaseTableKey(const HBAbstractKey& table) const;
    /// The occurrences of one of this file's base tables, in key order.
    std::vector<HBAbstractKey> GetAllLocalTableAliases(const HBAbstractKey& baseTable) const;
    /// The first of those, or `KUnknown`.
    HBAbstractKey GetFirstTableAliasKey(const HBAbstractKey& baseTable) const;
    DBTableAlias GetFirstTableAlias(const HBAbstractKey& baseTable) const;

    /// The relationships that lead away from an occurrence, in key order.
    std::vector<DBRelationStep> GetRelations(const HBAbstractKey& occurrence) const;
    /// The shortest way between two occurrences; empty when they are the same or not related.
    std::vector<DBRelationStep> FindPath(const HBAbstractKey& from, const HBAbstractKey& to) const;
    /// The first step of that way.
    std::optional<DBRelationStep> GetNextRelation(const HBAbstractKey& from, const HBAbstractKey& to) const;

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    uint64_t GetSerialBase() const override { return kTableAliasSerialBase; }
};

}  // namespace Zelto
