#include "engine/xml/transfer/catalogs/ObjectTransferLibrary.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferLibrary::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the library of stored binary data.
    TransferNotBuilt("ObjectTransferLibrary::CallSerializeToXML");
}

bool ObjectTransferLibrary::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the library of stored binary data.
    TransferNotBuilt("ObjectTransferLibrary::CallDeserializeFromXML");
}

}  // namespace Zelto
