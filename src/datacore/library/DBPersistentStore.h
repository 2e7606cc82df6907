#pragma once

#include <optional>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBPStoreCatalog.h"

namespace Zelto {

/// One persistent value. A container's content is an item of the file's own library. The setters need it open.
class DBPersistentStore : public DBCatalogMember {
public:
    explicit DBPersistentStore(DBPStoreCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}

    unistring GetInstanceId() const { return GetMemberText(KAliases); }
    Error SetInstanceId(const unistring& instanceId) { return SetMemberData(KAliases, instanceId); }
    /// The name, which may be empty.
    unistring GetDisplayKey() const { return GetName(); }
    Error SetDisplayKey(const unistring& name) { return SetMemberData(KName, name); }

    /// In the file's locale. kDataMissing leaves `value` empty.
    Error GetValue(DBData& value) const;
    Error SetValue(const DBData& value);
    /// The item of a committed container value; else `KUnknown`.
    HBAbstractKey GetLibraryKey() const;

    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    Error Delete(InteractiveErrorHandler* handler = nullptr) override;
    void ClearCachedData() override { mNewBinary.reset(); }
    Error Duplicate(const DBCatalogMember& source) override;

private:
    /// What the next commit puts into the library.
    std::optional<DBBinaryData> mNewBinary;
};

}  // namespace Zelto
