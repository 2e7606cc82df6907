#include "datacore/catalog/M_DBCustomList.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

bool M_DBCustomList::Update(DBCatalogMember&, bool, RecoverInfo*) {
    // Reading the list puts new members last and leaves deleted ones out, so two commits never contend for it.
    return false;
}

void M_DBCustomList::MixInRecover(Task&, HBPosition&, RecoverInfo&) {
    const std::vector<HBAbstractKey> order = GetOrderedCatalog().GetCustomList();
    HBCharOStream stored(GetOrderedListPos(), KNull);
    for (const HBAbstractKey& key : order) stored << key;
}

}  // namespace Zelto
