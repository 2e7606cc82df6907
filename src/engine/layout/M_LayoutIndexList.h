#pragma once

#include "datacore/catalog/DBMemberOrdering.h"

namespace Zelto {

/// The name, flags, table occurrence, menu set and number of triggers of every layout in one place.
class M_LayoutIndexList : public DBMemberOrdering {
public:
    HBAbstractKey GetOrderedListKey() const override { return KList; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    /// Leaves the numbers of triggers out, until each layout is next committed.
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;

protected:
    /// Null for KNull.
    HBPosition GetIndexEntry(const HBAbstractKey& layout) const;
};

}  // namespace Zelto
