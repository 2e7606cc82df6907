#include "engine/xml/transfer/catalogs/ObjectTransferBaseDirectory.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferBaseDirectory::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of base directories.
    TransferNotBuilt("ObjectTransferBaseDirectory::CallSerializeToXML");
}

bool ObjectTransferBaseDirectory::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of base directories.
    TransferNotBuilt("ObjectTransferBaseDirectory::CallDeserializeFromXML");
}

Error ObjectTransferBaseDirectory::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of base directories.
    TransferNotBuilt("ObjectTransferBaseDirectory::Replace");
}

}  // namespace Zelto
