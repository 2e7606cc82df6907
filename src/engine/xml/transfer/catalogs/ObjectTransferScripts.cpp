#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferScripts::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of scripts.
    TransferNotBuilt("ObjectTransferScripts::CallSerializeToXML");
}

bool ObjectTransferScripts::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of scripts.
    TransferNotBuilt("ObjectTransferScripts::CallDeserializeFromXML");
}

}  // namespace Zelto
