#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

Error ObjectTransferMenuSets::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of custom menu sets.
    TransferNotBuilt("ObjectTransferMenuSets::Replace");
}

bool ObjectTransferMenuSets::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of custom menu sets.
    TransferNotBuilt("ObjectTransferMenuSets::SerializeToXML");
}

bool ObjectTransferMenuSets::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of custom menu sets.
    TransferNotBuilt("ObjectTransferMenuSets::DeserializeFromXML");
}

}  // namespace Zelto
