#pragma once

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"

namespace Zelto {

/// A base directory. Its name is its path, and its key the HBInt32Key of its id.
class DBBaseDirectoryEntry : public DBCatalogMember {
public:
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;

    explicit DBBaseDirectoryEntry(DBBaseDirectoryCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}

    uint32_t GetID() const { return GetKey().IsInt32Key() ? HBInt32Key(GetKey()).GetValue() : kNoEntry; }
    /// Whether the path starts from the folder of the database file.
    bool GetRelative() const { return GetMemberDataSwapped<bool>(KFlags); }
    void SetRelative(bool relative) { SetMemberDataSwapped(KFlags, relative); }
};

}  // namespace Zelto
