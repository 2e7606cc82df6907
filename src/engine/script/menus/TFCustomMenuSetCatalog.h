#pragma once

#include <memory>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"

namespace Zelto {

class TFCustomMenuSet;

/// The menu sets of a file, and which of them is its default. KStandardMenuSet stands for the application's own menus;
/// no new set is given that key.
class TFCustomMenuSetCatalog : public DBCatalog, public M_DBNameList, public M_DBCustomList {
public:
    explicit TFCustomMenuSetCatalog(DBFileUser& file);
    TFCustomMenuSetCatalog(const TFCustomMenuSetCatalog& other);

    /// KStandardMenuSet unless another is stored.
    HBAbstractKey GetDefaultMenuSetKey() const;
    Error SetDefaultMenuSetKey(const HBAbstractKey& key) { return SetMemberData(KDefaults, key); }

    bool WriteDefaults() override;
    uint64_t GetSerialBase() const override { return KStandardMenuSet.GetSerialKeyValue(); }
    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    /// Null unless the ordering is by key, by name or the user's.
    std::unique_ptr<DBMemberTypedIterator<TFCustomMenuSet>> MakeMenuSetIterator(OrderingID ordering);
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
    // TODO(xml/transfer): SerializeToXML and DeserializeFromXML.

private:
    void AddOrderings();
};

}  // namespace Zelto
