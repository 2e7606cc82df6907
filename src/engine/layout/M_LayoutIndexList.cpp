#include "engine/layout/M_LayoutIndexList.h"

#include "basekit/thread/Task.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "engine/layout/TFLayout.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kCopiedProperties[] = {KName, KType, KMemberFlags, KPrivateMemberFlags};

HBPosition MakeEntry(const TFLayout& layout) {
    HBTempPosition entry;
    entry.Put(KName, layout.GetName());
    entry.PutSwapped(KScriptTriggers, static_cast<uint32_t>(layout.HasScriptTrigger()));
    layout.GetLayoutDef().Write(entry, KType, false);
    entry.PutSwapped(KMemberFlags, layout.GetMemberFlags());
    entry.PutSwapped(KPrivateMemberFlags, layout.GetPrivateMemberFlags());
    return entry;
}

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
    const HBPosition entry = MakeEntry(dynamic_cast<const TFLayout&>(member));
    if (HasAllValuesOf(stored, entry)) return false;
    stored.CopyFrom(entry);
    return true;
}

void M_LayoutIndexList::MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) {
    info.logger.Log(StringId::kRecoveryRebuildingList, 0, GetOrderedCatalog().GetCatalogName(),
                    Localized(StringId::kRecoveryOrderRebuilt));
    HBPosition list = GetOrderedListPos();
    list.DeleteBelow();
    members.GetBegin();
    for (HBAbstractKey key; task.Continue() && members.GetNext(key);) {
        if (!key.IsRealSerialKey()) continue;
        list.PutNode(key);
        for (const HBAbstractKey& property : kCopiedProperties) list.CopyFrom(members, key + property);
    }
}

HBPosition M_LayoutIndexList::GetIndexEntry(const HBAbstractKey& layout) const {
    return layout.empty() ? HBPosition() : GetOrderedListPos().At(layout);
}

}  // namespace Zelto
