#pragma once

#include "datacore/catalog/DBCatalog.h"
#include "datacore/library/M_DBLookupList.h"

namespace Zelto {

class DBData;

/// Values that scripts keep in a file outside its tables, each under a name and an instance id, whose case is ignored.
/// Any account that may change the file may change them.
class DBPStoreCatalog : public DBCatalog, public M_DBLookupList {
public:
    explicit DBPStoreCatalog(DBFileUser& file);
    DBPStoreCatalog(const DBPStoreCatalog& other);

    /// `KUnknown` when there is none.
    HBAbstractKey Find(const unistring& name, const unistring& instanceId) const;

    /// kDataMissing, with the value empty, when there is none.
    static Error GetPStore(const DBFileUser& file, const unistring& name, DBData& value,
                           const unistring& instanceId = {});
    /// Each is a commit of its own. Deleting what is not there is kDataMissing.
    static Error SetPStore(const DBFileUser& file, const unistring& name, const DBData& value,
                           const unistring& instanceId = {});
    static Error DeletePStore(const DBFileUser& file, const unistring& name, const unistring& instanceId = {});

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;

protected:
    std::string GetLookupDigest(const DBCatalogMember& member) const override;
};

}  // namespace Zelto
