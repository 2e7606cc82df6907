#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferScriptSteps::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the steps of one script.
    TransferNotBuilt("ObjectTransferScriptSteps::CallSerializeToXML");
}

bool ObjectTransferScriptSteps::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the steps of one script.
    TransferNotBuilt("ObjectTransferScriptSteps::CallDeserializeFromXML");
}

}  // namespace Zelto
