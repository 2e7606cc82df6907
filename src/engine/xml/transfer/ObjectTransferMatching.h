#pragma once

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

/// `name`, changed by the storage engine's rule until no member of the name lists holds it but those with the given
/// keys.
unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names);
unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names,
                                        const HBAbstractKey& secondKey, const M_DBNameList* secondNames);

}  // namespace Zelto
