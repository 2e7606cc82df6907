#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

Error ObjectTransferMenus::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of custom menus.
    TransferNotBuilt("ObjectTransferMenus::Replace");
}

bool ObjectTransferMenus::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of custom menus.
    TransferNotBuilt("ObjectTransferMenus::SerializeToXML");
}

bool ObjectTransferMenus::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of custom menus.
    TransferNotBuilt("ObjectTransferMenus::DeserializeFromXML");
}

Error ObjectTransferMenus::PrecreateCatalogMember(HBAbstractKey&) {
    // TODO(xml/transfer): PrecreateCatalogMember of custom menus.
    TransferNotBuilt("ObjectTransferMenus::PrecreateCatalogMember");
}

}  // namespace Zelto
