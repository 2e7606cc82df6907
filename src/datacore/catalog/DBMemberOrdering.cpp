/*
 * Gives orderings access to their list's node in the catalog's data and a shared way to refill it
 * from the members during recovery.
 */
#include "datacore/catalog/DBMemberOrdering.h"

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "strings/logs.h"

namespace Zelto {

// An ordering not yet registered with a catalog gets a null position.
HBPosition DBMemberOrdering::GetOrderedListPos() const {
    return mOrderedCatalog ? mOrderedCatalog->GetDataPos().At(GetOrderedListKey()) : HBPosition();
}

void DBMemberOrdering::RebuildIndexEntries(Task& task, HBPosition& members, RecoverInfo& info,
                                           std::span<const HBAbstractKey> properties) {
    info.logger.Log(StringId::kRecoveryRebuildingList, 0, GetOrderedCatalog().GetCatalogName(),
                    Localized(StringId::kRecoveryOrderRebuilt));
    HBPosition list = GetOrderedListPos();
    list.DeleteBelow();
    // Back to the start, as the caller's position may stand elsewhere.
    members.GetBegin();
    // A stop leaves the list incomplete; DBCatalog::Recover then aborts instead of committing it.
    for (HBAbstractKey key; task.Continue() && members.GetNext(key);) {
        if (!key.IsRealSerialKey()) continue;
        // The node is put first, so a member with none of the properties is still listed.
        list.PutNode(key);
        for (const HBAbstractKey& property : properties) list.CopyFrom(members, key + property);
    }
}

}  // namespace Zelto
