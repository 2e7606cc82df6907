#pragma once

#include "datacore/catalog/DBMemberOrdering.h"

namespace Zelto {

/// Looks after the user's order of a catalog's members, which DBCatalog::GetCustomList reads.
class M_DBCustomList : public DBMemberOrdering {
public:
    HBAbstractKey GetOrderedListKey() const override { return KCustomList; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;
};

}  // namespace Zelto
