// The list holds a node at (text key of the name, member key) for each member, and the way back at (KItems, member
// key).

#include "datacore/catalog/M_DBNameList.h"

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogMember.h"

#include <algorithm>
#include <unordered_map>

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

/// The sign-in form of a list's entry, which is a name folded. A search meets each entry again for every name that it
/// looks for, as a paste of many accounts does, so the forms are remembered, up to a bound, on each thread.
const std::string& EntryForm(const std::string& folded) {
    constexpr size_t kMostRemembered = 16384;
    thread_local std::unordered_map<std::string, std::string> forms;
    if (forms.size() >= kMostRemembered) forms.clear();
    const auto [entry, added] = forms.try_emplace(folded);
    if (added) entry->second = M_DBNameList::SignInForm(unistring::FromUTF8(folded));
    return entry->second;
}

bool IsASCII(std::string_view bytes) {
    return std::ranges::all_of(bytes, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

/// Whether only the name folded as the form is can have that sign-in form, so that the list's one entry for it
/// answers. Outside ASCII, only U+037E and U+1FEF decompose into it (as ';' and '`'), and only U+017F and U+212A fold
/// into it, which no folded name holds.
bool HasOneSpelling(std::string_view form) {
    return IsASCII(form) && form.find_first_of(";`") == std::string_view::npos;
}

}  // namespace

std::string M_DBNameList::SignInForm(const unistring& name) {
    // Folded, canonically decomposed, folded again and composed. A name's entry in the list, which is the name folded,
    // gives the same.
    return Unicode::Compose(unistring(Unicode::Decompose(name.Folded())).Folded()).ToUTF8();
}

std::vector<HBAbstractKey> M_DBNameList::FindAllAsSignIn(const unistring& name) const {
    // The list is keyed by each name folded as it is written, which another form of it misses, so every entry is
    // looked at, unless the name can be written one way only; either takes as long for a name that exists as for one
    // that does not.
    const std::string wanted = SignInForm(name);
    const DBCatalog& catalog = GetOrderedCatalog();
    std::vector<HBAbstractKey> keys;
    HBPosition list = GetOrderedListPos();
    if (HasOneSpelling(wanted)) {
        for (HBPosition members = list.At(MakeNameKey(unistring::FromUTF8(wanted))); members.GetNext();) {
            const HBAbstractKey& key = members.GetKey();
            if (catalog.GetMemberFlags(key) & DBCatalogMember::kFolderMarker) continue;
            if (SignInForm(ReadName(catalog.GetMemberPos(key))) == wanted) keys.push_back(key);
        }
        return keys;
    }
    for (HBAbstractKey entry; list.GetNext(entry);) {
        if (entry == KItems) continue;
        const std::string folded = entry.GetData();
        // The entry of a long name ends in a digest of it, and its members are asked for the name itself.
        const bool whole = folded.size() < kNameKeyLimit - sizeof(uint64_t);
        if (whole && (IsASCII(folded) ? folded : EntryForm(folded)) != wanted) continue;
        for (HBPosition members = list.At(entry); members.GetNext();) {
            const HBAbstractKey& key = members.GetKey();
            if (catalog.GetMemberFlags(key) & DBCatalogMember::kFolderMarker) continue;
            if (!whole && SignInForm(ReadName(catalog.GetMemberPos(key))) != wanted) continue;
            keys.push_back(key);
        }
    }
    return keys;
}

bool M_DBNameList::HasStrayEntry(const unistring& name) const {
    const std::string wanted = SignInForm(name);
    const DBCatalog& catalog = GetOrderedCatalog();
    if (name.empty() || !catalog.HasOption(DBCatalog::kNamesAsSignIn) || !HasOneSpelling(wanted)) return false;
    for (HBPosition members = GetOrderedListPos().At(MakeNameKey(unistring::FromUTF8(wanted))); members.GetNext();) {
        const HBAbstractKey& key = members.GetKey();
        if (catalog.GetMemberFlags(key) & DBCatalogMember::kFolderMarker) continue;
        if (SignInForm(ReadName(catalog.GetMemberPos(key))) != wanted) return true;
    }
    return false;
}

std::vector<HBAbstractKey> M_DBNameList::FindAll(const unistring& name) const {
    std::vector<HBAbstractKey> keys;
    if (name.empty()) return keys;
    if (GetOrderedCatalog().HasOption(DBCatalog::kNamesAsSignIn)) return FindAllAsSignIn(name);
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
    return GetKeyHoldingName(name, except) != KUnknown;
}

HBAbstractKey M_DBNameList::GetKeyHoldingName(const unistring& name, const HBAbstractKey& except) const {
    const std::vector<HBAbstractKey> keys = FindAll(name);
    const auto holder = std::ranges::find_if(keys, [&](const HBAbstractKey& key) { return key != except; });
    return holder != keys.end() ? *holder : KUnknown;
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
