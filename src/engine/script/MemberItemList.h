#pragma once

#include <algorithm>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"

namespace Zelto {

/// What the steps of a script and the items of a menu share. The list is a field of its member, which must outlive
/// every iterator on it. When the member unloads it, iterators see an empty list.
///
/// Its records are saved only by the member's commit, so what is written for them while the member is not open stays in
/// memory and goes with them.
class MemberItemList : public DBCatalogItemList {
public:
    MemberItemList(const MemberItemList&) = delete;
    MemberItemList& operator=(const MemberItemList&) = delete;

    bool IsLoaded() const { return mLoaded; }
    bool GrabOwnerPos(HBPosition& position) const override;

protected:
    explicit MemberItemList(DBCatalogMember& owner);

    /// Called before the records are read, and after they are dropped.
    void MarkLoaded();
    void MarkUnloaded();

    /// Makes an item one of its own: a new UUID, no source and no owner.
    void RenewIdentity(const HBAbstractKey& key);
    /// Gives the item `to` a copy of the data of the item `from`, which may have no key, and an identity of its own.
    void CopyItemData(const HBAbstractKey& from, const HBAbstractKey& to);

    /// Moves a run of items up so that it starts at `destination`, or down so that it ends there. False, changing
    /// nothing, when the run or the destination is outside the list, or the destination is inside the run.
    template <class Item>
    static bool MoveRun(std::vector<Item>& items, int first, int count, int destination) {
        const int size = static_cast<int>(items.size());
        if (first < 0 || count <= 0 || count > size - first || destination < 0 || destination >= size) return false;
        if (destination >= first && destination < first + count) return false;

        const auto run = items.begin() + first;
        if (destination < first) {
            std::rotate(items.begin() + destination, run, run + count);
        } else {
            std::rotate(run, run + count, items.begin() + destination + 1);
        }
        return true;
    }

private:
    HBPosition mScratch;
    bool mLoaded = false;
};

}  // namespace Zelto
