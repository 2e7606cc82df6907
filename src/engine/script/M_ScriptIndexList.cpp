/*
 * Keeps a copy of each script's name and flags in an ordered list, together with one checksum over
 * the names and private flags. Update rewrites an entry that differs, and StoreCRC then renews the
 * checksum, from the kept mTail when only the last entry changed, otherwise by reading the whole
 * list. The entry must be written before StoreCRC, which reads it back. GetUnvouchedMarks compares
 * the stored checksum with the scripts and with the list.
 */
#include "engine/script/M_ScriptIndexList.h"

#include <algorithm>
#include <bit>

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

// Zero is kept as no value at all, which ReadFlags gives back as 0.
void WriteFlags(HBPosition& entry, const HBAbstractKey& key, uint64_t flags) {
    if (flags == 0) {
        entry.Delete(key);
    } else {
        entry.PutSwapped(key, flags);
    }
}

/// KNull for a list without entries.
HBAbstractKey LastEntryKey(HBPosition entries) {
    entries.GetEnd();
    for (HBAbstractKey key; entries.GetPrev(key);) {
        if (key.IsRealSerialKey()) return key;
    }
    return KNull;
}

/// Tells whether the entry was out of date.
bool UpdateEntry(HBPosition entry, const DBCatalogMember& script) {
    const unistring name = script.GetName();
    const uint64_t flags = script.GetMemberFlags();
    const uint64_t privateFlags = script.GetPrivateMemberFlags();
    // An entry whose name cannot be read counts as out of date, even when the script's name is
    // empty.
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
    const HBAbstractKey key = member.GetKey();
    HBPosition entry = GetIndexEntry(key);
    if (deleted) {
        entry.Delete(KNull);
        // An entry cannot be taken back out of the kept tail, so the checksum is computed anew.
        mTail.reset();
        StoreCRC(key, std::nullopt);
        return true;
    }
    std::optional<std::string> previous;
    // Has to be read before UpdateEntry overwrites it. It stays unset for a new entry, which is
    // how FollowTail tells an addition from a change.
    if (entry.Exists()) previous = ReadEntry(GetOrderedListPos(), key);
    if (!UpdateEntry(std::move(entry), member)) return false;
    StoreCRC(key, previous);
    return true;
}

void M_ScriptIndexList::MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) {
    RebuildIndexEntries(task, members, info, kCopiedProperties);
    mTail.reset();
    StoreCRC(KNull, std::nullopt);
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
        // With marks on scripts A and B but only A's repeated in the list, a checksum that fits
        // the list alone returns B, and one that fits neither returns both.
        if (key.IsRealSerialKey() && marked(members, key) && !(listFits && marked(list, key))) unvouched.push_back(key);
    }
    return unvouched;
}

std::string M_ScriptIndexList::ReadEntry(const HBPosition& entries, const HBAbstractKey& key) {
    unistring name;
    entries.Get(key + KName, name);
    return EntryBytes(ReadFlags(entries, key + KPrivateMemberFlags), name);
}

std::string M_ScriptIndexList::EntryBytes(uint64_t privateFlags, const unistring& name) {
    static_assert(std::endian::native == std::endian::little, "names feed their code units low byte first");
    SwapOStream flags;
    flags << privateFlags;
    std::string bytes(flags.GetBytes().begin(), flags.GetBytes().end());
    // The name follows the flags as raw UTF-16 without a terminator: "Go" adds the 4 bytes 47 00
    // 6F 00.
    bytes.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(char16_t));
    return bytes;
}

// Has to feed the same bytes in the same order as ComputeTail, or the two checksums could not be
// compared.
CRC M_ScriptIndexList::ComputeCRC(const DBMemberFacts::Members& members) {
    Tail tail;
    for (const auto& [key, member] : members) {
        if (!key.IsRealSerialKey()) continue;
        tail.before.Update(tail.last.data(), tail.last.size());
        tail.last = EntryBytes(member.privateFlags, member.name);
    }
    tail.Seal();
    return tail.value;
}

void M_ScriptIndexList::Tail::Seal() {
    // Finalizes a copy, so that `before` can still take in more entries.
    CRCContext whole = before;
    whole.Update(last.data(), last.size());
    value = whole.Finalize();
}

M_ScriptIndexList::Tail M_ScriptIndexList::ComputeTail(HBPosition entries) {
    Tail tail;
    for (HBAbstractKey key; entries.GetNext(key);) {
        if (!key.IsRealSerialKey()) continue;
        // The last entry lags one step behind: after A, B and C, `before` has taken in A and B
        // while `last` holds C. The first pass feeds an empty string, which adds nothing.
        tail.before.Update(tail.last.data(), tail.last.size());
        tail.last = ReadEntry(entries, key);
    }
    tail.Seal();
    return tail;
}

std::optional<M_ScriptIndexList::Tail> M_ScriptIndexList::FollowTail(const HBAbstractKey& changed,
                                                                     const std::optional<std::string>& previous) const {
    if (!mTail || changed.empty() || GetStoredCRC() != mTail->value) return std::nullopt;
    // An entry further up is already mixed into `before` and cannot be replaced there.
    if (LastEntryKey(GetOrderedListPos()) != changed) return std::nullopt;
    // The list before the change fed what the kept tail did. A new entry at its end follows all of that; a changed
    // one at its end replaces the last entry's part, when that part was the entry's.
    Tail tail = *mTail;
    // From A, B, C: adding D moves C into `before` and makes D the last, while renaming C leaves
    // `before` at A and B and replaces only `last`.
    if (!previous) {
        tail.before.Update(tail.last.data(), tail.last.size());
    } else if (*previous != tail.last) {
        return std::nullopt;
    }
    tail.last = ReadEntry(GetOrderedListPos(), changed);
    tail.Seal();
    return tail;
}

void M_ScriptIndexList::StoreCRC(const HBAbstractKey& changed, const std::optional<std::string>& previous) {
    std::optional<Tail> tail = FollowTail(changed, previous);
    if (!tail) tail = ComputeTail(GetOrderedListPos());
    // Dropped first, so that a failed SetCRC leaves no tail behind and the next change reads the
    // whole list.
    mTail.reset();
    if (SetCRC(tail->value)) return;
    mTail = std::move(tail);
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
