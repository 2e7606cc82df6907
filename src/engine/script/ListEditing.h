#pragma once

// Edits that the lists of steps and of menu items share.

#include <algorithm>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"

namespace Zelto {

/// Moves a run of items up so that it starts at `destination`, or down so that it ends there. False, changing nothing,
/// when the run or the destination is outside the list, or the destination is inside the run.
template <class Item>
bool MoveRun(std::vector<Item>& items, int first, int count, int destination) {
    const int size = static_cast<int>(items.size());
    if (first < 0 || count <= 0 || count > size - first || destination < 0 || destination >= size) return false;

    const auto run = items.begin() + first;
    if (destination < first) {
        std::rotate(items.begin() + destination, run, run + count);
    } else if (destination >= first + count) {
        std::rotate(run, run + count, items.begin() + destination + 1);
    } else {
        return false;
    }
    return true;
}

/// Makes an item one of its own: a new UUID, no source and no owner.
inline void RenewIdentity(DBCatalogItemList& list, const HBAbstractKey& key) {
    list.SetUUID(key, UUniqueID::Generate(), true);
    list.SetUUID(key, UUniqueID(), false);
    list.SetOwnerID(key, {});
}

}  // namespace Zelto
