#include "engine/xml/transfer/catalogs/ObjectTransferPersistentDatas.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferPersistentDatas::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the persistent data store.
    TransferNotBuilt("ObjectTransferPersistentDatas::CallSerializeToXML");
}

bool ObjectTransferPersistentDatas::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the persistent data store.
    TransferNotBuilt("ObjectTransferPersistentDatas::CallDeserializeFromXML");
}

Error ObjectTransferPersistentDatas::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of the persistent data store.
    TransferNotBuilt("ObjectTransferPersistentDatas::Replace");
}

}  // namespace Zelto
