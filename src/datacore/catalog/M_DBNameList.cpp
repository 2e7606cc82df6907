// The list holds a node at (text key of the name, member key) for each member, and the way back at (KItems, member
// key).

#include "datacore/catalog/M_DBNameList.h"

#include "datacore/catalog/DBCatalogMember.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr size_t kNameKeyLimit = 64;

HBAbstractKey MakeNameKey(const unistring& name) { return HBAbstractKey::FromText(name, kNameKeyLimit); }

/// The stored name, whatever a subclass would show for it.
unistring ReadName(const HBPosition& member) {
    unistring name;
    member.Get(KName, name);
    return name;
}

bool SetEntry(HBPosition list, const HBAbstractKey& member, const unistring& name) {
    const HBAbstractKey nameKey = MakeNameKey(name);
    HBAbstractKey listed;
    list.Get(KItems + member, listed);
    if (listed == nameKey && (nameKey.empty() || list.Exists(nameKey + member))) return false;
    if (!listed.empty()) list.Delete(listed + member);
    if (nameKey.empty()) {
        list.Delete(KItems + member);
    } else {
        list.PutNode(nameKey + member);
        list.Put(KItems + member, nameKey);
    }
    return true;
}

}  // namespace

std::vector<HBAbstractKey> M_DBNameList::FindAll(const unistring& name) const {
    std::vector<HBAbstractKey> keys;
    if (name.empty()) return keys;
    for (HBPosition entries = GetOrderedListPos().At(MakeNameKey(name)); entries.GetNext();) {
        const HBAbstractKey& key = entries.GetKey();
        const DBCatalog& catalog = GetOrderedCatalog();
        if (!(catalog.GetMemberFlags(key) & DBCatalogMember::kFolderMarker) &&
            ReadName(catalog.GetMemberPos(key)).CaseInsensitiveEqual(name)) {
            keys.push_back(key);
        }
    }
    return keys;
}

HBAbstractKey M_DBNameList::GetKeyByName(const unistring& name) const {
    const std::vector<HBAbstractKey> keys = FindAll(name);
    if (keys.empty()) return KUnknown;
    if (keys.size() == 1) return keys.front();
    const auto exact = std::ranges::find_if(
        keys, [&](const HBAbstractKey& key) { return ReadName(GetOrderedCatalog().GetMemberPos(key)) == name; });
    return exact != keys.end() ? *exact : keys.front();
}

bool M_DBNameList::GetKeyByName(const unistring& name, HBAbstractKey& key) const {
    key = GetKeyByName(name);
    return key != KUnknown;
}

bool M_DBNameList::IsNameInUse(const unistring& name, const HBAbstractKey& except) const {
    return std::ranges::any_of(FindAll(name), [&](const HBAbstractKey& key) { return key != except; });
}

bool M_DBNameList::Update(DBCatalogMember& member, bool, RecoverInfo*) {
    return SetEntry(GetOrderedListPos(), member.GetKey(), ReadName(GetOrderedCatalog().GetMemberPos(member.GetKey())));
}

void M_DBNameList::MixInRecover(Task&, HBPosition& members, RecoverInfo&) {
    HBPosition list = GetOrderedListPos();
    list.Delete(KNull);
    members.GetBegin();
    for (HBAbstractKey key; members.GetNext(key);) SetEntry(list, key, ReadName(members.At(key)));
}

}  // namespace Zelto
