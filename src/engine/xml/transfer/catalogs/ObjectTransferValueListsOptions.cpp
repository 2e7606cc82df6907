/*
 * Finds the list by the catalog member key, opens it, lets the base class read its source and
 * commits. The key is listed only after a commit that succeeds, while a refused one abandons the
 * member; both count as handled.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferValueListsOptions.h"

#include "datacore/schema/valuelists/DBValueListCatalog.h"

namespace Zelto {

ObjectTransferValueListsOptions::ObjectTransferValueListsOptions()
    : ObjectTransferValueLists(kObjectTransferType_ValueListsOptions) {}

ObjectTransferValueListsOptions::~ObjectTransferValueListsOptions() = default;

bool ObjectTransferValueListsOptions::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                             IObjectTransfer*) {
    if (!element) return false;
    BeginMemberRead();
    unistring source;
    DBValueListCatalog* catalog = AcceptedCatalog(xml, element, source);
    if (!catalog) return true;
    DBValueList list(*catalog, GetCatalogMemberKey());
    if (!list.Exists()) return true;
    static_cast<void>(OpenIfNeeded(list));
    XMLDeserialize_ValueListBySource(xml, element, list, source);
    // Commit returns an error, so a true result here is the refusal.
    if (list.Commit(true, nullptr)) {
        AbandonMember(list);
        return true;
    }
    ListMemberKey(list.GetKey());
    return true;
}

}  // namespace Zelto
