#include "engine/script/M_ScriptIndexList.h"

#include <algorithm>

#include "basekit/stream/SwapOStream.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "engine/script/TFScript.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kCopiedProperties[] = {KName, KType, KMemberFlags, KPrivateMemberFlags};

uint64_t ReadFlags(const HBPosition& entry, const HBAbstractKey& key) {
    uint64_t flags = 0;
    entry.GetSwapped(key, flags);
    return flags;
}

void WriteFlags(HBPosition& entry, const HBAbstractKey& key, uint64_t flags) {
    if (flags == 0) {
        entry.Delete(key);
    } else {
        entry.PutSwapped(key, flags);
    }
}

/// Tells whether the entry was out of date.
bool UpdateEntry(HBPosition entry, const DBCatalogMember& script) {
    const unistring name = script.GetName();
    const uint64_t flags = script.GetMemberFlags();
    const uint64_t privateFlags = script.GetPrivateMemberFlags();
    if (unistring stored; entry.Get(KName, stored) && stored == name && ReadFlags(entry, KMemberFlags) == flags &&
                          ReadFlags(entry, KPrivateMemberFlags) == privateFlags) {
        return false;
    }
    entry.Put(KName, name);
    WriteFlags(entry, KMemberFlags, flags);
    WriteFlags(entry, KPrivateMemberFlags, privateFlags);
    return true;
}

}  // namespace

bool M_ScriptIndexList::Update(DBCatalogMember& member, bool deleted, RecoverInfo* /*info*/) {
    if (deleted) {
        GetIndexEntry(member.GetKey()).Delete(KNull);
    } else if (!UpdateEntry(GetIndexEntry(member.GetKey()), member)) {
        return false;
    }
    SetCRC(RecalculateCRC());
    return true;
}

void M_ScriptIndexList::MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) {
    RebuildIndexEntries(task, members, info, kCopiedProperties);
    SetCRC(RecalculateCRC());
}

Error M_ScriptIndexList::SetCRC(const CRC& value) {
    return GetOrderedCatalog().SetMemberData(KGlobal, BlobProxy(value.bytes.data(), value.bytes.size()));
}

std::vector<HBAbstractKey> M_ScriptIndexList::GetUnvouchedMarks() const {
    HBPosition members;
    if (!GetOrderedCatalog().SetupNodePos(members, KItems)) return {};
    const CRC stored = GetStoredCRC();
    if (stored == ComputeCRC(members)) return {};
    const bool listFits = stored == RecalculateCRC();
    const HBPosition list = GetOrderedListPos();
    const auto marked = [](const HBPosition& entries, const HBAbstractKey& script) {
        return (ReadFlags(entries, script + KPrivateMemberFlags) & TFScript::kRunWithFullAccess) != 0;
    };
    std::vector<HBAbstractKey> unvouched;
    for (HBAbstractKey key; members.GetNext(key);) {
        if (key.IsRealSerialKey() && marked(members, key) && !(listFits && marked(list, key))) unvouched.push_back(key);
    }
    return unvouched;
}

CRC M_ScriptIndexList::ComputeCRC(HBPosition entries) {
    CRCContext context;
    for (HBAbstractKey key; entries.GetNext(key);) {
        if (!key.IsRealSerialKey()) continue;
        SwapOStream flags;
        flags << ReadFlags(entries, key + KPrivateMemberFlags);
        context.Update(flags.GetBytes().data(), flags.GetBytes().size());
        unistring name;
        entries.Get(key + KName, name);
        context.Update(name);
    }
    return context.Finalize();
}

CRC M_ScriptIndexList::GetStoredCRC() const {
    CRC value;
    ByteBuffer bytes;
    GetOrderedCatalog().GetMemberData(KGlobal, bytes);
    if (bytes.size() == value.bytes.size()) std::ranges::copy(bytes, value.bytes.begin());
    return value;
}

HBPosition M_ScriptIndexList::GetIndexEntry(const HBAbstractKey& script) const {
    return script.empty() ? HBPosition() : GetOrderedListPos().At(script);
}

}  // namespace Zelto
