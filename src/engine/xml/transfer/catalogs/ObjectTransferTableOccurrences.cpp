#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferTableOccurrences::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of table occurrences.
    TransferNotBuilt("ObjectTransferTableOccurrences::CallSerializeToXML");
}

bool ObjectTransferTableOccurrences::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of table occurrences.
    TransferNotBuilt("ObjectTransferTableOccurrences::CallDeserializeFromXML");
}

Error ObjectTransferTableOccurrences::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of table occurrences.
    TransferNotBuilt("ObjectTransferTableOccurrences::Replace");
}

}  // namespace Zelto
