#pragma once

#include <string>

#include "datacore/catalog/DBMemberOrdering.h"

namespace Zelto {

/// Finds a catalog's committed members by a digest that the catalog takes from each.
class M_DBLookupList : public DBMemberOrdering {
public:
    HBAbstractKey GetOrderedListKey() const override { return KLookup; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;

protected:
    /// At most 64 bytes.
    virtual std::string GetLookupDigest(const DBCatalogMember& member) const = 0;
    /// The first member with that digest, or `KUnknown`.
    HBAbstractKey FindByDigest(const std::string& digest) const;
};

}  // namespace Zelto
