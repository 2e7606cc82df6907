#pragma once

#include <vector>

#include "basekit/crypto/CRCContext.h"
#include "datacore/catalog/DBMemberOrdering.h"

namespace Zelto {

/// The name and flags of every script in one place, under a check value that shows when a name or a private flag was
/// changed behind the catalog's back.
class M_ScriptIndexList : public DBMemberOrdering {
public:
    HBAbstractKey GetOrderedListKey() const override { return KList; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;

    /// The check value of the list as it stands.
    CRC RecalculateCRC() const { return ComputeCRC(GetOrderedListPos()); }
    /// Stores the catalog's check value.
    Error SetCRC(const CRC& value);
    /// The scripts marked to run with full access whose mark the check value does not vouch for, in key order. The
    /// file keeps the mark twice, on the script and in its entry here: a check value that fits the scripts vouches for
    /// every mark, one that fits the list alone only for the marks that their entries repeat, and one that fits
    /// neither for none.
    std::vector<HBAbstractKey> GetUnvouchedMarks() const;

protected:
    /// Over the private flags and the name of each child of `entries`.
    static CRC ComputeCRC(HBPosition entries);
    /// Zeros when none is stored.
    CRC GetStoredCRC() const;
    /// Null for KNull.
    HBPosition GetIndexEntry(const HBAbstractKey& script) const;
};

}  // namespace Zelto
