/*
 * Keeps one entry per layout, stored under the layout's key: Update rewrites or deletes it when a
 * layout changes, and MixInRecover has the entries rebuilt from the stored members.
 */
#include "engine/layout/M_LayoutIndexList.h"

#include "engine/layout/TFLayout.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kCopiedProperties[] = {KName, KType, KMemberFlags, KPrivateMemberFlags};

HBPosition MakeEntry(const TFLayout& layout) {
    HBTempPosition entry;
    entry.Put(KName, layout.GetName());
    // HasScriptTrigger answers a count, so a layout with three triggers stores 3, not 1.
    entry.PutSwapped(KScriptTriggers, static_cast<uint32_t>(layout.HasScriptTrigger()));
    layout.GetLayoutDef().Write(entry, KType, false);
    entry.PutSwapped(KMemberFlags, layout.GetMemberFlags());
    entry.PutSwapped(KPrivateMemberFlags, layout.GetPrivateMemberFlags());
    return entry;
}

// Compares one way: a value missing from `stored` counts as a difference, while extra ones there
// are ignored.
bool HasAllValuesOf(const HBPosition& stored, HBPosition entry) {
    std::string wanted;
    std::string found;
    for (HBAbstractKey key; entry.GetNext(key);) {
        if (!entry.Get(key, wanted) || !stored.Get(key, found) || found != wanted) return false;
    }
    return true;
}

}  // namespace

bool M_LayoutIndexList::Update(DBCatalogMember& member, bool deleted, RecoverInfo* /*info*/) {
    HBPosition stored = GetIndexEntry(member.GetKey());
    if (deleted) {
        stored.Delete(KNull);
        return true;
    }
    // Throws std::bad_cast for a member that is not a TFLayout; a deletion has returned before
    // this.
    const HBPosition entry = MakeEntry(dynamic_cast<const TFLayout&>(member));
    if (HasAllValuesOf(stored, entry)) return false;
    stored.CopyFrom(entry);
    return true;
}

void M_LayoutIndexList::MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) {
    RebuildIndexEntries(task, members, info, kCopiedProperties);
}

// An empty key never reaches At.
HBPosition M_LayoutIndexList::GetIndexEntry(const HBAbstractKey& layout) const {
    return layout.empty() ? HBPosition() : GetOrderedListPos().At(layout);
}

}  // namespace Zelto
