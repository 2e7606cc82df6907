#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferValueLists::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of value lists.
    TransferNotBuilt("ObjectTransferValueLists::CallSerializeToXML");
}

bool ObjectTransferValueLists::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of value lists.
    TransferNotBuilt("ObjectTransferValueLists::CallDeserializeFromXML");
}

Error ObjectTransferValueLists::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of value lists.
    TransferNotBuilt("ObjectTransferValueLists::Replace");
}

}  // namespace Zelto
