#include "engine/xml/transfer/catalogs/ObjectTransferExtendedPrivileges.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferExtendedPrivileges::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of extended privileges.
    TransferNotBuilt("ObjectTransferExtendedPrivileges::CallSerializeToXML");
}

bool ObjectTransferExtendedPrivileges::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of extended privileges.
    TransferNotBuilt("ObjectTransferExtendedPrivileges::CallDeserializeFromXML");
}

Error ObjectTransferExtendedPrivileges::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of extended privileges.
    TransferNotBuilt("ObjectTransferExtendedPrivileges::Replace");
}

bool ObjectTransferExtendedPrivileges::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of extended privileges.
    TransferNotBuilt("ObjectTransferExtendedPrivileges::SerializeToXML");
}

bool ObjectTransferExtendedPrivileges::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of extended privileges.
    TransferNotBuilt("ObjectTransferExtendedPrivileges::DeserializeFromXML");
}

}  // namespace Zelto
