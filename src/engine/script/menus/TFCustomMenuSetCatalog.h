#pragma once

#include <memory>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"

namespace Zelto {

class IObjectTransfer;
class TFCustomMenuSet;
class TF_XML_Results;
struct TF_XML_Result;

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
    /// Adds an empty "CustomMenuSetCatalog" element to `parent` and returns it; null without a parent. The menu-set
    /// transfer fills it.
    TF_XML_Result* SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer);
    /// Returns the element, reading nothing.
    TF_XML_Result* DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);

private:
    void AddOrderings();
};

}  // namespace Zelto
