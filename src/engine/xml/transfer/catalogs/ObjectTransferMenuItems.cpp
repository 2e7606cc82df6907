#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferMenuItems::CanTransfer(bool) {
    // TODO(xml/transfer): CanTransfer of the items of one custom menu.
    TransferNotBuilt("ObjectTransferMenuItems::CanTransfer");
}

bool ObjectTransferMenuItems::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of the items of one custom menu.
    TransferNotBuilt("ObjectTransferMenuItems::SerializeToXML");
}

bool ObjectTransferMenuItems::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of the items of one custom menu.
    TransferNotBuilt("ObjectTransferMenuItems::DeserializeFromXML");
}

}  // namespace Zelto
