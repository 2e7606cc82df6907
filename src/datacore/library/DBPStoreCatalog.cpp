/*
 * Finds, writes and deletes persistent values by a digest of their name and instance id. The
 * static methods look up the entry through `FindEntry` and then work on that `DBPersistentStore`,
 * while the lookup list keeps the digests of committed entries current through `GetLookupDigest`.
 */
#include "datacore/library/DBPStoreCatalog.h"

#include "basekit/crypto/HashDigest.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBPersistentStore.h"
#include "datacore/store/KeyTree.h"

namespace Zelto {
namespace {

// Folding both parts makes the case irrelevant. `Find` and `GetLookupDigest` must both use this,
// or entries would be listed under digests that nobody looks for.
std::string Digest(const unistring& name, const unistring& instanceId) {
    SwapOStream out;
    out.WriteBlock(name.Folded().ToUTF8()).WriteBlock(instanceId.Folded().ToUTF8());
    return HashDigest::Compute(HashDigest::Algorithm::kSHA256, out.GetBytes().AsStringView());
}

// With no match the entry has the key `KUnknown`, which `SetPStore` answers with `Create` and
// `DeletePStore` with kDataMissing.
DBPersistentStore FindEntry(const DBFileUser& file, const unistring& name, const unistring& instanceId) {
    return DBPersistentStore(file.GetPStoreCatalog(), file.GetPStoreCatalog().Find(name, instanceId));
}

}  // namespace

DBPStoreCatalog::DBPStoreCatalog(DBFileUser& file) : DBCatalog(file, KPStoreDefs, kNameOptional | kDuplicateNames) {
    AddMemberOrdering(*this);
}

DBPStoreCatalog::DBPStoreCatalog(const DBPStoreCatalog& other) : DBCatalog(other), M_DBLookupList(other) {
    // The copy registers itself, because the ordering is part of the catalog object.
    AddMemberOrdering(*this);
}

HBAbstractKey DBPStoreCatalog::Find(const unistring& name, const unistring& instanceId) const {
    return FindByDigest(Digest(name, instanceId));
}

Error DBPStoreCatalog::GetPStore(const DBFileUser& file, const unistring& name, DBData& value,
                                 const unistring& instanceId) {
    return FindEntry(file, name, instanceId).GetValue(value);
}

Error DBPStoreCatalog::SetPStore(const DBFileUser& file, const unistring& name, const DBData& value,
                                 const unistring& instanceId) {
    if (file.IsReadOnly()) return Error::kNoPrivilege;
    // Held so that two users neither make the same entry twice nor meet each other's lock on it.
    const auto lock = file.GetTree()->Lock();
    // Looked up only under the lock; an earlier result could miss an entry that another user has
    // just made.
    DBPersistentStore entry = FindEntry(file, name, instanceId);
    if (Error error = entry.Exists() ? entry.Open() : entry.Create()) return error;
    // Written for an existing entry as well, so the name takes the case of the latest call.
    entry.SetDisplayKey(name);
    entry.SetInstanceId(instanceId);
    if (Error error = entry.SetValue(value)) return error;
    return entry.Commit();
}

Error DBPStoreCatalog::DeletePStore(const DBFileUser& file, const unistring& name, const unistring& instanceId) {
    DBPersistentStore entry = FindEntry(file, name, instanceId);
    return entry.Exists() ? entry.Delete() : Error::kDataMissing;
}

std::unique_ptr<DBCatalogMember> DBPStoreCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBPersistentStore>(*this, key);
}

std::string DBPStoreCatalog::GetLookupDigest(const DBCatalogMember& member) const {
    const auto& entry = static_cast<const DBPersistentStore&>(member);
    return Digest(entry.GetDisplayKey(), entry.GetInstanceId());
}

}  // namespace Zelto
