/*
 * Both directions look up the owner's position first and then work on KList there, so Load reads
 * where Save wrote.
 */
#include "engine/layout/objects/GraphLayoutObjectStore.h"

#include "datacore/store/Keys.h"

namespace Zelto {

void GraphLayoutObjectStore::Load() {
    HBPosition position;
    if (GrabOwnerPos(position)) (void)LayoutObjectStore::Load(position, KList, false);
}

Error GraphLayoutObjectStore::Save() {
    HBPosition position;
    if (!GrabOwnerPos(position)) return Error::kDataMissing;
    return LayoutObjectStore::Save(position, KList, false);
}

}  // namespace Zelto
