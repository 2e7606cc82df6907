#include "engine/xml/transfer/catalogs/ObjectTransferCalcsForFunctions.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferCalcsForFunctions::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the calculations of custom functions.
    TransferNotBuilt("ObjectTransferCalcsForFunctions::CallSerializeToXML");
}

bool ObjectTransferCalcsForFunctions::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the calculations of custom functions.
    TransferNotBuilt("ObjectTransferCalcsForFunctions::CallDeserializeFromXML");
}

bool ObjectTransferCalcsForFunctions::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of the calculations of custom functions.
    TransferNotBuilt("ObjectTransferCalcsForFunctions::SerializeToXML");
}

bool ObjectTransferCalcsForFunctions::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of the calculations of custom functions.
    TransferNotBuilt("ObjectTransferCalcsForFunctions::DeserializeFromXML");
}

}  // namespace Zelto
