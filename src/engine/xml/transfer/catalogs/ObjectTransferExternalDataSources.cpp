#include "engine/xml/transfer/catalogs/ObjectTransferExternalDataSources.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferExternalDataSources::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of external data sources.
    TransferNotBuilt("ObjectTransferExternalDataSources::CallSerializeToXML");
}

bool ObjectTransferExternalDataSources::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of external data sources.
    TransferNotBuilt("ObjectTransferExternalDataSources::CallDeserializeFromXML");
}

Error ObjectTransferExternalDataSources::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of external data sources.
    TransferNotBuilt("ObjectTransferExternalDataSources::Replace");
}

}  // namespace Zelto
