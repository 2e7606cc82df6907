/*
 * Finds the data that a list keeps for its items below the owner's node. An identity call turns
 * its key into a position through GetItemPos, which goes by way of GetDataPos and GrabOwnerPos to
 * the owner, and hands that position to a temporary DBIdentity that does the reading or writing.
 * No item data is cached here, only the position of the list's node while a DataPosScope lives.
 */
#include "datacore/catalog/DBCatalogItemList.h"

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBIdentity.h"

namespace Zelto {

DBCatalogMember* DBCatalogItemList::GetMember() const { return dynamic_cast<DBCatalogMember*>(mOwner); }

bool DBCatalogItemList::GrabOwnerPos(HBPosition& position) const {
    return mOwner->SetupNodePos(position, mOwner->GetDataPosKey());
}

HBPosition DBCatalogItemList::GetDataPos() const {
    if (mScoped.node) return *mScoped.node;
    HBPosition owner;
    // A failed search is not remembered, so the next call within the same scope asks the owner
    // again.
    if (!GrabOwnerPos(owner)) return {};
    HBPosition data = owner.At(KItems);
    if (mScoped.scopes > 0) mScoped.node = data;
    return data;
}

HBPosition DBCatalogItemList::GetItemPos(const HBAbstractKey& key) const {
    // KSerNum is a sibling of the data keys, not an item; refusing it keeps identity writes and
    // deletions away from that node.
    return key == KNull || key == KUnknown || key == KSerNum ? HBPosition() : GetDataPos().At(key);
}

void DBCatalogItemList::MakeDataKey(HBAbstractKey& key) {
    if (key != KNull) return;
    // Without an owner node the key stays KNull, so a caller has to test it before storing
    // anything under it.
    if (HBPosition data = GetDataPos()) key = data.GenerateSerialKey();
}

void DBCatalogItemList::DeleteExtendedData(const HBAbstractKey& key) { GetItemPos(key).Delete(KNull); }

UUniqueID DBCatalogItemList::GetUUID(const HBAbstractKey& key, bool own) const {
    return DBIdentity(GetItemPos(key)).GetUUID(own);
}

void DBCatalogItemList::SetUUID(const HBAbstractKey& key, const UUniqueID& uuid, bool own) {
    DBIdentity(GetItemPos(key)).SetUUID(uuid, own);
}

bool DBCatalogItemList::SetUUID(const HBAbstractKey& key, const unistring& hex, bool own) {
    return DBIdentity(GetItemPos(key)).SetUUID(hex, own);
}

bool DBCatalogItemList::IsSameUUID(const HBAbstractKey& key, const UUniqueID& uuid, bool own) const {
    // Without the first test, two items that both lack a UUID would count as the same.
    return !uuid.IsNull() && GetUUID(key, own) == uuid;
}

bool DBCatalogItemList::GenerateUUID(const HBAbstractKey& key, bool regenerate) {
    return DBIdentity(GetItemPos(key)).GenerateUUID(regenerate);
}

unistring DBCatalogItemList::GetOwnerID(const HBAbstractKey& key) const {
    return DBIdentity(GetItemPos(key)).GetOwnerID();
}

void DBCatalogItemList::SetOwnerID(const HBAbstractKey& key, const unistring& owner) {
    DBIdentity(GetItemPos(key)).SetOwnerID(owner);
}

bool DBCatalogItemList::HasTag(const HBAbstractKey& key, const unistring& tag) const {
    return DBIdentity(GetItemPos(key)).HasTag(tag);
}

void DBCatalogItemList::AddTag(const HBAbstractKey& key, const unistring& tag) {
    DBIdentity(GetItemPos(key)).AddTag(tag);
}

void DBCatalogItemList::RemoveTag(const HBAbstractKey& key, const unistring& tag) {
    DBIdentity(GetItemPos(key)).RemoveTag(tag);
}

unistring DBCatalogItemList::GetTagListString(const HBAbstractKey& key) const {
    return DBIdentity(GetItemPos(key)).GetTags();
}

void DBCatalogItemList::SetTagListString(const HBAbstractKey& key, const unistring& tags) {
    DBIdentity(GetItemPos(key)).SetTags(tags);
}

}  // namespace Zelto
