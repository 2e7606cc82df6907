#include "engine/xml/transfer/ObjectTransferMatching.h"

#include "basekit/crypto/UUniqueID.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBUniqueName.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"

namespace Zelto {

namespace {

/// Matching goes by key order.
constexpr auto kMatchingOrder = DBCatalog::OrderingID::kKey;

/// The key of an id text; "-1", the id of a member that did not exist, names no member.
HBAbstractKey KeyOfId(const unistring& id) {
    const int64_t serial = id.StringToNum();
    return HBAbstractKey::FromSerial(serial > 0 ? static_cast<uint64_t>(serial) : 0);
}

bool HasOwner(const DBCatalogMember& member, const unistring& ownerID) {
    return member.GetOwnerID().CaseInsensitiveEqual(ownerID);
}

/// Whether the member under the id may stand for a member with the UUID.
bool KeepsCandidate(const DBCatalogMember& member, const UUniqueID& uuid, const unistring& ownerID,
                    IObjectTransfer* transfer) {
    if (member.IsSameUUID(uuid, true) || member.IsSameUUID(uuid, false)) return true;
    // Add-on installation makes members anew, so there an owner id tells nothing about identity.
    const auto mode = GetTransferProcessingMode(transfer);
    return mode != ObjectTransferProcessingMode::kAddonInstall && !ownerID.empty() && HasOwner(member, ownerID);
}

HBAbstractKey FindByUUID(DBCatalog& catalog, const UUniqueID& uuid, const unistring& ownerID) {
    HBAbstractKey bySource = KUnknown;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(kMatchingOrder);
    if (!members) return bySource;
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        const DBCatalogMember& member = members->GetCurrentMember();
        if (!ownerID.empty() && !HasOwner(member, ownerID)) continue;
        if (member.IsSameUUID(uuid, true)) return members->GetCurrentKey();
        if (bySource == KUnknown && member.IsSameUUID(uuid, false)) bySource = members->GetCurrentKey();
    }
    return bySource;
}

HBAbstractKey FindByName(DBCatalog& catalog, const unistring& name) {
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(kMatchingOrder);
    if (!members) return KUnknown;
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        if (members->GetCurrentMember().GetName().CaseInsensitiveEqual(name)) return members->GetCurrentKey();
    }
    return KUnknown;
}

}  // namespace

HBAbstractKey ObjectTransfer_FindMatchingCatalogMemberUUID(DBCatalog* catalog, const unistring& id,
                                                           const unistring& name, const unistring& uuidText,
                                                           const unistring& ownerID, IObjectTransfer* transfer) {
    // A catalog that was never committed for itself still holds the members committed into it, so it is the members
    // that tell whether it exists.
    if (!catalog || !catalog->HasMembers()) return KUnknown;
    const HBAbstractKey key = KeyOfId(id);
    const bool sameName = catalog->MemberExists(key) && catalog->GetMemberName(key).CaseInsensitiveEqual(name);

    if (uuidText.empty()) {
        if (name.empty()) return KUnknown;
        return sameName ? key : FindByName(*catalog, name);
    }

    UUniqueID uuid;
    uuid.SetFromHex(uuidText);
    if (sameName && KeepsCandidate(*catalog->MakeMember(key), uuid, ownerID, transfer)) return key;
    return FindByUUID(*catalog, uuid, ownerID);
}

unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names) {
    return ObjectTransfer_MakeNameUnique(name, key, names, KNull, nullptr);
}

unistring ObjectTransfer_MakeNameUnique(const unistring& name, const HBAbstractKey& key, const M_DBNameList& names,
                                        const HBAbstractKey& secondKey, const M_DBNameList* secondNames) {
    unistring unique = name;
    DBCatalogUniqueName(names, key, secondNames, secondKey, DBUniqueName::kDefaultMaxLength).MakeName(unique);
    return unique;
}

}  // namespace Zelto
