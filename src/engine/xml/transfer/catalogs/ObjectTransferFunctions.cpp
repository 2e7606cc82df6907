#include "engine/xml/transfer/catalogs/ObjectTransferFunctions.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferFunctions::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of custom functions.
    TransferNotBuilt("ObjectTransferFunctions::CallSerializeToXML");
}

bool ObjectTransferFunctions::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of custom functions.
    TransferNotBuilt("ObjectTransferFunctions::CallDeserializeFromXML");
}

Error ObjectTransferFunctions::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of custom functions.
    TransferNotBuilt("ObjectTransferFunctions::Replace");
}

bool ObjectTransferFunctions::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of custom functions.
    TransferNotBuilt("ObjectTransferFunctions::SerializeToXML");
}

bool ObjectTransferFunctions::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of custom functions.
    TransferNotBuilt("ObjectTransferFunctions::DeserializeFromXML");
}

}  // namespace Zelto
