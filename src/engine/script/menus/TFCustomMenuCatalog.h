#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"

namespace Zelto {

class IObjectTransfer;
class TFCustomMenu;
class TF_XML_Results;
struct TF_XML_Result;

/// The custom menus of a file.
class TFCustomMenuCatalog : public DBCatalog, public M_DBNameList, public M_DBCustomList {
public:
    explicit TFCustomMenuCatalog(DBFileUser& file);
    TFCustomMenuCatalog(const TFCustomMenuCatalog& other);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    std::unique_ptr<DBMemberIterator> MakeIterator(OrderingID ordering) override;
    /// Null for kType and kNone.
    std::unique_ptr<DBMemberTypedIterator<TFCustomMenu>> MakeCustomMenuIterator(OrderingID ordering);
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

    /// The first menu that is based on that standard menu, else KUnknown.
    HBAbstractKey GetKeyByBaseMenuID(int32_t id);
    /// Commits menu by menu, and stops at the first error.
    Error StripAllCalculationText();
    /// The first menu that names the field (see ScriptStep::FindFieldReference), else KUnknown.
    HBAbstractKey FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field, Task& task);
    /// Adds an empty "CustomMenuCatalog" element to `parent` and returns it; null without a parent. The menu transfer
    /// fills it.
    TF_XML_Result* SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer);
    /// The catalog element carries nothing of the catalog's own: null.
    TF_XML_Result* DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);

private:
    class ByTitle;

    void AddOrderings();
};

}  // namespace Zelto
