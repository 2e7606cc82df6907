#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferTables::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of base tables.
    TransferNotBuilt("ObjectTransferTables::CallSerializeToXML");
}

bool ObjectTransferTables::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of base tables.
    TransferNotBuilt("ObjectTransferTables::CallDeserializeFromXML");
}

Error ObjectTransferTables::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of base tables.
    TransferNotBuilt("ObjectTransferTables::Replace");
}

}  // namespace Zelto
