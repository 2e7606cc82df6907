#include "engine/xml/transfer/catalogs/ObjectTransferPrivilegeSets.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferPrivilegeSets::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of privilege sets.
    TransferNotBuilt("ObjectTransferPrivilegeSets::CallSerializeToXML");
}

bool ObjectTransferPrivilegeSets::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of privilege sets.
    TransferNotBuilt("ObjectTransferPrivilegeSets::CallDeserializeFromXML");
}

Error ObjectTransferPrivilegeSets::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of privilege sets.
    TransferNotBuilt("ObjectTransferPrivilegeSets::Replace");
}

bool ObjectTransferPrivilegeSets::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of privilege sets.
    TransferNotBuilt("ObjectTransferPrivilegeSets::SerializeToXML");
}

bool ObjectTransferPrivilegeSets::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of privilege sets.
    TransferNotBuilt("ObjectTransferPrivilegeSets::DeserializeFromXML");
}

}  // namespace Zelto
