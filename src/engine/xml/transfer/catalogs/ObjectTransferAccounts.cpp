#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferAccounts::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of accounts.
    TransferNotBuilt("ObjectTransferAccounts::CallSerializeToXML");
}

bool ObjectTransferAccounts::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of accounts.
    TransferNotBuilt("ObjectTransferAccounts::CallDeserializeFromXML");
}

Error ObjectTransferAccounts::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of accounts.
    TransferNotBuilt("ObjectTransferAccounts::Replace");
}

bool ObjectTransferAccounts::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of accounts.
    TransferNotBuilt("ObjectTransferAccounts::SerializeToXML");
}

bool ObjectTransferAccounts::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of accounts.
    TransferNotBuilt("ObjectTransferAccounts::DeserializeFromXML");
}

}  // namespace Zelto
