#include "engine/xml/transfer/ObjectTransferMatching.h"

#include "basekit/crypto/UUniqueID.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBMemberFacts.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBStage.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBPosition.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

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

/// What a catalog's members read as: the file and schema that they are read through, and the modification counts that
/// every commit of a member moves on, both as the catalog reads it and as its file does (a schema's count hides the
/// file's), with the changes that those counts miss.
struct CatalogState {
    explicit CatalogState(const DBCatalog& catalog)
        : fileTree(catalog.GetFileUser().GetTree()),
          schema(catalog.GetSchema()),
          keyPath(catalog.GetCatalogKeyPath()),
          modCount(catalog.GetModCount()),
          fileModCount(schema ? DBCatalog(catalog.GetFileUser(), keyPath).GetModCount() : modCount),
          uncounted(DBStage::GetUncountedChanges()) {}

    /// Whether the two are the same catalog of the same file, read through the same schema.
    bool IsSameCatalog(const CatalogState& other) const {
        return !fileTree.owner_before(other.fileTree) && !other.fileTree.owner_before(fileTree) &&
               !fileTree.expired() && schema == other.schema && keyPath == other.keyPath;
    }
    bool operator==(const CatalogState& other) const {
        return IsSameCatalog(other) && modCount == other.modCount && fileModCount == other.fileModCount &&
               uncounted == other.uncounted;
    }

    std::weak_ptr<KeyTree> fileTree;
    const DBSchema* schema;
    HBAbstractKey keyPath;
    HBAbstractKey modCount;
    HBAbstractKey fileModCount;
    uint64_t uncounted;
};

/// A catalog's members by their own and by their source UUID, each list in the order of a walk from the last member,
/// and by their names, so that a reference costs a look-up instead of a walk of the catalog. An add-on installation
/// resolves every field reference by UUID, and a pasted layout whose objects name their fields by name alone each by
/// name, against a catalog that changes far less often than it is asked.
class MemberIndex {
public:
    explicit MemberIndex(DBCatalog& catalog) : mState(catalog) {
        // A script catalog walks its members in key order, every one of them: the facts kept of them serve.
        const std::shared_ptr<const DBMemberFacts::Members> facts =
            dynamic_cast<TFScriptCatalog*>(&catalog) ? DBMemberFacts::Find(catalog) : nullptr;
        if (facts) {
            for (auto member = facts->rbegin(); member != facts->rend(); ++member) {
                const auto& [key, read] = *member;
                if (!read.uuid.IsNull()) mOwn[read.uuid].push_back(key);
                if (!read.sourceUUID.IsNull()) mSource[read.sourceUUID].push_back(key);
            }
            return;
        }
        const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(kMatchingOrder);
        if (!members) return;
        members->Reset(DBMemberIterator::Position::kEnd);
        while (members->Prev()) {
            const DBCatalogMember& member = members->GetCurrentMember();
            for (const bool own : {true, false}) {
                const UUniqueID uuid = member.GetUUID(own);
                if (!uuid.IsNull()) (own ? mOwn : mSource)[uuid].push_back(members->GetCurrentKey());
            }
        }
    }

    const CatalogState& GetState() const { return mState; }

    /// The first member met with the UUID as its own, else the first with it as its source UUID; among the owner's
    /// members when an owner id is given.
    HBAbstractKey Find(DBCatalog& catalog, const UUniqueID& uuid, const unistring& ownerID) const {
        for (const auto* keys : {&mOwn, &mSource}) {
            const auto found = keys->find(uuid);
            if (found == keys->end()) continue;
            for (const HBAbstractKey& key : found->second) {
                if (ownerID.empty() || HasOwner(*catalog.MakeMember(key), ownerID)) return key;
            }
        }
        return KUnknown;
    }

    /// The last member in key order whose name is `name`, ignoring case. The names are read at the first call.
    HBAbstractKey FindName(DBCatalog& catalog, const unistring& name) const {
        if (!mNames) ReadNames(catalog);
        const auto found = mNames->find(name.Folded());
        return found == mNames->end() ? KUnknown : found->second;
    }

private:
    void ReadNames(DBCatalog& catalog) const {
        mNames.emplace();
        const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(kMatchingOrder);
        if (!members) return;
        members->Reset(DBMemberIterator::Position::kEnd);
        // From the last member, so that the first met of a name keeps it.
        while (members->Prev())
            mNames->emplace(members->GetCurrentMember().GetName().Folded(), members->GetCurrentKey());
    }

    CatalogState mState;
    std::map<UUniqueID, std::vector<HBAbstractKey>> mOwn;
    std::map<UUniqueID, std::vector<HBAbstractKey>> mSource;
    mutable std::optional<std::unordered_map<unistring, HBAbstractKey>> mNames;
};

/// The indexes of the catalogs last asked on this thread; one is made again when its catalog has changed.
constexpr size_t kKeptIndexes = 8;

const MemberIndex& IndexOf(DBCatalog& catalog) {
    static thread_local std::deque<std::unique_ptr<MemberIndex>> indexes;
    const CatalogState state(catalog);
    auto kept =
        std::ranges::find_if(indexes, [&](const auto& index) { return index->GetState().IsSameCatalog(state); });
    if (kept != indexes.end() && (*kept)->GetState() == state) return **kept;
    if (kept != indexes.end()) indexes.erase(kept);
    if (indexes.size() == kKeptIndexes) indexes.pop_back();
    indexes.push_front(std::make_unique<MemberIndex>(catalog));
    return *indexes.front();
}

HBAbstractKey FindByUUID(DBCatalog& catalog, const UUniqueID& uuid, const unistring& ownerID) {
    if (uuid.IsNull()) return KUnknown;
    return IndexOf(catalog).Find(catalog, uuid, ownerID);
}

/// The catalog's last member in key order; KNull for none.
HBAbstractKey LastMemberKey(DBCatalog& catalog) {
    HBPosition members;
    if (!catalog.SetupNodePos(members, catalog.GetItemPosKey())) return KNull;
    members.GetEnd();
    HBAbstractKey key;
    return members.GetPrev(key) ? key : KNull;
}

HBAbstractKey FindByName(DBCatalog& catalog, const unistring& name) { return IndexOf(catalog).FindName(catalog, name); }

}  // namespace

ObjectTransfer_MemberUUIDIndex::ObjectTransfer_MemberUUIDIndex(DBCatalog& catalog, const unistring& ownerID)
    : mCatalog(catalog), mOwnerID(ownerID) {
    Build();
}

void ObjectTransfer_MemberUUIDIndex::Build() {
    mOwn.clear();
    mSource.clear();
    mLastKey = KNull;
    const std::unique_ptr<DBMemberIterator> members = mCatalog.MakeIterator(kMatchingOrder);
    if (!members) return;
    // In key order, so that a later member takes a UUID from an earlier one.
    for (members->Reset(DBMemberIterator::Position::kStart); members->Next();) {
        const DBCatalogMember& member = members->GetCurrentMember();
        mLastKey = members->GetCurrentKey();
        if (!mOwnerID.empty() && !HasOwner(member, mOwnerID)) continue;
        if (const UUniqueID own = member.GetUUID(true); !own.IsNull()) mOwn[own] = mLastKey;
        if (const UUniqueID source = member.GetUUID(false); !source.IsNull()) mSource[source] = mLastKey;
    }
}

HBAbstractKey ObjectTransfer_MemberUUIDIndex::Find(const UUniqueID& uuid) {
    if (uuid.IsNull()) return KUnknown;
    if (LastMemberKey(mCatalog) != mLastKey) Build();
    const auto own = mOwn.find(uuid);
    const auto source = own == mOwn.end() ? mSource.find(uuid) : mSource.end();
    const bool byOwn = own != mOwn.end();
    if (!byOwn && source == mSource.end()) return KUnknown;
    const HBAbstractKey key = byOwn ? own->second : source->second;
    // A member that is gone or has another UUID since the index was made: the walk tells.
    if (const std::unique_ptr<DBCatalogMember> member = mCatalog.MakeMember(key);
        !member->Exists() || !member->IsSameUUID(uuid, byOwn)) {
        return FindByUUID(mCatalog, uuid, mOwnerID);
    }
    return key;
}

HBAbstractKey ObjectTransfer_FindMatchingCatalogMemberUUID(DBCatalog* catalog, const unistring& id,
                                                           const unistring& name, const unistring& uuidText,
                                                           const unistring& ownerID, IObjectTransfer* transfer) {
    return ObjectTransfer_FindMatchingCatalogMemberUUID(catalog, id, name, uuidText, ownerID, transfer, nullptr);
}

HBAbstractKey ObjectTransfer_FindMatchingCatalogMemberUUID(DBCatalog* catalog, const unistring& id,
                                                           const unistring& name, const unistring& uuidText,
                                                           const unistring& ownerID, IObjectTransfer* transfer,
                                                           ObjectTransfer_MemberUUIDIndex* index) {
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
    if (index && &index->GetCatalog() == catalog && index->GetOwnerID() == ownerID) return index->Find(uuid);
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
