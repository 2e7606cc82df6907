/*
 * Stores binary data once per distinct content and counts the references to it. `AddReference`
 * looks the content up by its digest and either raises the count of the item found or creates one;
 * `Load` reads an item back and ties the value to it. Changes of the count pass through
 * `StoreCount`, which deletes the item when nothing refers to it any more. `StoreCount` takes no
 * lock itself: its callers hold the tree lock from reading the count to writing it.
 */
#include "datacore/library/DBLibrary.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/store/KeyTree.h"

namespace Zelto {

// The base table is part of the catalog's path, so the same picture in two tables is two items
// with separate counts. Names may be missing or repeated because items are told apart by digest.
DBLibrary::DBLibrary(DBFileUser& file, const HBAbstractKey& baseTable)
    : DBCatalog(file, KLibraryDefs + baseTable, kNameOptional | kDuplicateNames), mTable(baseTable) {
    AddMemberOrdering(*this);
}

DBLibrary::DBLibrary(const DBLibrary& other) : DBCatalog(other), M_DBLookupList(other), mTable(other.mTable) {
    // Registers the copy's own lookup list, not that of `other`.
    AddMemberOrdering(*this);
}

// The digest covers all streams, the name stream included, so one picture under two file names
// makes two items.
HBAbstractKey DBLibrary::Lookup(const DBBinaryData& data) const { return FindByDigest(data.GetContentDigest()); }

Error DBLibrary::AddReference(const DBBinaryData& data, HBAbstractKey& key) {
    // Cleared first, so that every failure leaves `KUnknown` and not a key from an earlier call.
    key = KUnknown;
    if (mTable != KUnknown && !DBTableAlias::IsBaseTable(mTable)) return Error::kTableMissing;
    if (!GetFileUser().GetFile()) return Error::kFileNotOpen;
    // Worked out before the lock is taken, so that hashing large content does not keep other
    // threads waiting.
    const std::string digest = data.GetContentDigest();

    // Held so that the item cannot lose its last reference between being found and being counted.
    const auto lock = GetFileUser().GetTree()->Lock();
    if (const HBAbstractKey found = FindByDigest(digest); MemberExists(found)) {
        if (Error error = StoreCount(found, GetReferenceCount(found) + 1)) return error;
        key = found;
        return {};
    }
    HBAbstractKey created;
    const Error error = MemberData::CreateUnchecked<DBLibraryMember>(*this, KNull, [&](DBLibraryMember& item) {
        created = item.GetKey();
        // The first reference is counted as part of the creation, so a new item does not start out
        // with a count of 0.
        item.AdjustReferenceCount(1);
        return item.Set(data);
    });
    if (!error) key = created;
    return error;
}

Error DBLibrary::Load(const HBAbstractKey& key, DBBinaryData& data) const {
    const HBAbstractKey item = key;  // `key` may be that of `data`.
    data.RemoveAll();
    if (!MemberExists(item)) return Error::kDataMissing;
    // Pictures of layouts and themes belong to no table, so there are no table privileges to ask
    // for.
    if (mTable != KUnknown) {
        const DBAccess access = DBPrivileges(GetFileUser()).GetTableAccess(mTable);
        if (access.GetRowAccessLevel(DBAccess::Selector::kView) == DBAccess::RowLevel::kNone)
            return Error::kRecordAccessDenied;
    }
    const auto lock = GetFileUser().GetTree()->Lock();
    if (Error error = data.LoadFromPosition(GetMemberPos(item), KValue)) return error;
    // Comes last, since reading replaces the streams and only a value that was read in full may
    // claim to be the stored item.
    data.Connect(*this, item);
    return {};
}

// Gives 0 for a missing item as well as for one without a stored count.
int64_t DBLibrary::GetReferenceCount(const HBAbstractKey& key) const {
    int64_t count = 0;
    if (MemberExists(key)) GetMemberPos(key).GetSwapped(KCount, count);
    return count;
}

Error DBLibrary::StoreCount(const HBAbstractKey& key, int64_t count) {
    // With a count of 1, a difference of -1 gives 0 and falls through to the deletion; a negative
    // result does the same.
    if (count > 0) return GetFileUser().GetMainFilePos().PutSwapped(GetCatalogKeyPath() + KItems + key + KCount, count);
    DBLibraryMember item(*this, key);
    // `CheckChangeAccess` wants global access for a stored item, yet any account that drops the
    // last reference must be able to remove it.
    item.SetAccessMode(AccessMode::kUnchecked);
    return item.Delete();
}

void DBLibrary::AdjustReferenceCount(const HBAbstractKey& key, int64_t difference) {
    if (difference == 0 || !GetFileUser().GetFile()) return;
    const auto lock = GetFileUser().GetTree()->Lock();
    // A key without an item is ignored. The count is read and written under one lock, so that two
    // threads cannot both start from the same number and lose a change.
    if (MemberExists(key)) StoreCount(key, GetReferenceCount(key) + difference);
}

void DBLibrary::AdjustReferenceCount(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& key,
                                     int64_t difference) {
    file.GetLibraryCatalog(table).AdjustReferenceCount(key, difference);
}

void DBLibrary::AdjustReferenceCount(const DBFileUser& file, const DBFieldSpec& field, const HBAbstractKey& key,
                                     int64_t difference) {
    AdjustReferenceCount(file, field.GetTableKey(), key, difference);
}

std::unique_ptr<DBCatalogMember> DBLibrary::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBLibraryMember>(*this, key);
}

Error DBLibrary::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    // An item may be shared by things that the account cannot even see.
    return MemberData::Require(!memberKey.IsRealSerialKey() || GetFileUser().HasGlobalAccess());
}

std::string DBLibrary::GetLookupDigest(const DBCatalogMember& member) const {
    // Reads the digest that is kept with the item, so the lookup list can be built without loading
    // and hashing the streams.
    ByteBuffer digest;
    member.GetMemberData(KUnique, digest);
    return digest.AsString();
}

}  // namespace Zelto
