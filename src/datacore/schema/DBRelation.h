#pragma once

#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBJoinPred.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBSortSpec.h"

namespace Zelto {

/// A relationship between two table occurrences. It has no name. Records are related when all its predicates hold.
class DBRelation : public DBCatalogMember {
public:
    enum class Side : uint8_t { kLeft = 0, kRight = 1 };
    static constexpr Side Opposite(Side side) { return side == Side::kLeft ? Side::kRight : Side::kLeft; }

    /// Each names the side whose records are deleted or created from the other.
    enum Option : uint16_t { kDeleteRight = 0x1, kDeleteLeft = 0x2, kCreateRight = 0x10, kCreateLeft = 0x20 };

    explicit DBRelation(DBRelationCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBRelation(const DBFileUser& file, const HBAbstractKey& key);

    DBRelationCatalog& GetCatalog() const { return static_cast<DBRelationCatalog&>(DBCatalogMember::GetCatalog()); }

    /// `KUnknown` until it is set.
    HBAbstractKey GetRelatedTable(Side side) const;
    HBAbstractKey GetLeftTable() const { return GetRelatedTable(Side::kLeft); }
    HBAbstractKey GetRightTable() const { return GetRelatedTable(Side::kRight); }
    /// Both give kTableMissing for an occurrence that does not exist, and then change nothing.
    Error SetRelatedTable(Side side, const HBAbstractKey& occurrence);
    Error SetTables(const HBAbstractKey& left, const HBAbstractKey& right);

    bool GetOption(Option option) const;
    void SetOption(Option option, bool on = true);
    bool DeletesRecordsIn(Side side) const { return GetOption(side == Side::kLeft ? kDeleteLeft : kDeleteRight); }
    bool CreatesRecordsIn(Side side) const { return GetOption(side == Side::kLeft ? kCreateLeft : kCreateRight); }

    /// The order of one side's records as they are seen from the other. It stays stored while it is switched off.
    bool GetSortRelated(Side side) const;
    void SetSortRelated(Side side, bool sorted);
    DBSortSpec GetSortSpec(Side side) const;
    void SetSortSpec(Side side, const DBSortSpec& sort);

    /// In order. From the right they are transposed, so that `leftField` is always a field of the side `from`.
    std::vector<DBJoinPred> GetJoinPredicates(Side from = Side::kLeft) const;
    /// kMatchFieldMissing for a field key that is unset, unless the type is kCartesian. The fields need not exist.
    Error AddJoinPredicate(const DBJoinPred& predicate);
    void RemoveAllJoinPredicates();
};

}  // namespace Zelto
