/*
 * Gives a member's item list a place for its records whether or not the member is open. With the
 * member open, GrabOwnerPos leaves the choice to the base class; otherwise it hands out mScratch,
 * an overlay on the file's tree that MarkLoaded sets up and MarkUnloaded releases.
 */
#include "engine/script/MemberItemList.h"

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/OverlayTree.h"

namespace Zelto {

MemberItemList::MemberItemList(DBCatalogMember& owner) : DBCatalogItemList(owner) { SetEmbedded(); }

bool MemberItemList::GrabOwnerPos(HBPosition& position) const {
    if (GetOwner().IsOpen()) return DBCatalogItemList::GrabOwnerPos(position);
    position = mScratch;
    return position.IsValid();
}

void MemberItemList::MarkLoaded() {
    if (!GetOwner().IsOpen()) {
        mScratch = HBPosition(std::make_shared<OverlayTree>(GetFileUser().GetTree()), GetMember()->GetKeyPath());
    }
    mLoaded = true;
}

void MemberItemList::MarkUnloaded() {
    mScratch.Release();
    mLoaded = false;
}

void MemberItemList::RenewIdentity(const HBAbstractKey& key) {
    SetUUID(key, UUniqueID::Generate(), true);
    SetUUID(key, UUniqueID(), false);
    SetOwnerID(key, {});
}

void MemberItemList::CopyItemData(const HBAbstractKey& from, const HBAbstractKey& to) {
    HBPosition data = GetDataPos();
    if (!from.empty()) data.CopyFrom(to, data, from);
    // Comes after the copy, so that the source's identity is not left on the new item. Without a
    // source key, only this step runs.
    RenewIdentity(to);
}

}  // namespace Zelto
