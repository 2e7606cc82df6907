#pragma once

#include "datacore/catalog/DBCatalog.h"
#include "datacore/library/M_DBLookupList.h"

namespace Zelto {

class DBBinaryData;
class DBFieldSpec;

/// Binary data, each content stored once and counted by its references. A file has one library for the pictures of its
/// layouts and themes, under the table `KUnknown`, and one for the containers of each base table.
///
/// Counts change at once, from any thread, whatever else is open; nothing rolls them back. An item goes with its last
/// reference, so take a reference before the commit that uses it and give one up after the commit that drops it.
class DBLibrary : public DBCatalog, public M_DBLookupList {
public:
    DBLibrary(DBFileUser& file, const HBAbstractKey& baseTable);
    DBLibrary(const DBLibrary& other);

    const HBAbstractKey& GetTableKey() const { return mTable; }

    /// The item with the same content, or `KUnknown`.
    HBAbstractKey Lookup(const DBBinaryData& data) const;
    /// Adds a reference to that item, storing it first when there is none.
    Error AddReference(const DBBinaryData& data, HBAbstractKey& key);
    /// kDataMissing, or kRecordAccessDenied for the library of a table that the account may not see.
    Error Load(const HBAbstractKey& key, DBBinaryData& data) const;

    /// 0 for a missing item.
    int64_t GetReferenceCount(const HBAbstractKey& key) const;
    /// Does nothing for a missing item.
    void AdjustReferenceCount(const HBAbstractKey& key, int64_t difference);
    static void AdjustReferenceCount(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& key,
                                     int64_t difference);
    static void AdjustReferenceCount(const DBFileUser& file, const DBFieldSpec& field, const HBAbstractKey& key,
                                     int64_t difference);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

protected:
    std::string GetLookupDigest(const DBCatalogMember& member) const override;

private:
    /// Deletes the item when no reference is left.
    Error StoreCount(const HBAbstractKey& key, int64_t count);

    HBAbstractKey mTable;
};

}  // namespace Zelto
