#pragma once

#include <map>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCatalog;
class IObjectTransfer;
class M_DBNameList;

/// The member of `catalog` that a reference names, or KUnknown. Without a UUID: the member under the id when its name
/// is `name` (ignoring case), else the last member, in key order, with that name. With a UUID: the member under the id
/// when it has the name and the UUID as its own or its source UUID (outside add-on installation an equal owner id
/// serves too), else the last member with that own UUID, else the last with that source UUID, among the owner's
/// members when an owner id is given. The transfer object may be null.
HBAbstractKey ObjectTransfer_FindMatchingCatalogMemberUUID(DBCatalog* catalog, const unistring& id,
                                                           const unistring& name, const unistring& uuid,
                                                           const unistring& ownerID, IObjectTransfer* transfer);

/// The members of a catalog by their UUIDs, among an owner's members when an owner id is given, for finding many of
/// them without a walk through the catalog for each. It answers as ObjectTransfer_FindMatchingCatalogMemberUUID's walk
/// does while no member is added or deleted and no UUID changes; it looks again for itself when the catalog has gained
/// or lost a member at its end, and walks the catalog for a member that is no longer as it was.
class ObjectTransfer_MemberUUIDIndex {
public:
    ObjectTransfer_MemberUUIDIndex(DBCatalog& catalog, const unistring& ownerID);

    DBCatalog& GetCatalog() const { return mCatalog; }
    const unistring& GetOwnerID() const { return mOwnerID; }
    /// The last member with the UUID as its own, else the last with it as its source UUID; KUnknown for none.
    HBAbstractKey Find(const UUniqueID& uuid);

private:
    void Build();

    DBCatalog& mCatalog;
    unistring mOwnerID;
    HBAbstractKey mLastKey;
    std::map<UUniqueID, HBAbstractKey> mOwn;
    std::map<UUniqueID, HBAbstractKey> mSource;
};

/// As above, finding a member by its UUID through `index`, which must be of `catalog` and of the same owner id.
HBAbstractKey ObjectTransfer_FindMatchingCatalogMemberUUID(DBCatalog* catalog, const unistring& id,
                                                           const unistring& name, const unistring& uuid,
                                                           const unistring& ownerID, IObjectTransfer* transfer,
                                                           ObjectTransfer_MemberUUIDIndex* index);

/// `name`, changed by the storage engine's rule until no member of the name lists holds it but those with the given
/// keys.
unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names);
unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names,
                                        const HBAbstractKey& secondKey, const M_DBNameList* secondNames);

}  // namespace Zelto
