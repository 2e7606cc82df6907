#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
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

private:
    /// What the local occurrences were read from: the counts that every commit of an occurrence or a file reference
    /// moves on, as this catalog reads them and as the file holds them, with the changes that those counts miss.
    struct LocalState {
        std::weak_ptr<KeyTree> fileTree;
        HBAbstractKey modCount;
        HBAbstractKey fileModCount;
        HBAbstractKey referencesModCount;
        uint64_t fileVersion = 0;
        uint64_t uncounted = 0;

        bool operator==(const LocalState& other) const;
    };
    using LocalOccurrences = std::unordered_map<HBAbstractKey, std::vector<HBAbstractKey>>;

    /// The local occurrences of each base table, read once for as long as the catalog stays as it was; a file of many
    /// tables asks for them for each field that it resolves. A copy of the catalog starts without them.
    struct LocalCache {
        LocalCache() = default;
        LocalCache(const LocalCache&) {}
        LocalCache& operator=(const LocalCache&) { return *this; }

        std::mutex mutex;
        LocalState state;
        std::shared_ptr<const LocalOccurrences> occurrences;
    };

    LocalState ReadLocalState() const;
    std::shared_ptr<const LocalOccurrences> ReadLocalOccurrences() const;
    std::shared_ptr<const LocalOccurrences> GetLocalOccurrences() const;

    mutable LocalCache mLocalCache;
};

}  // namespace Zelto
