#include "engine/xml/transfer/catalogs/ObjectTransferValueListsOptions.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferValueListsOptions::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the options of value lists.
    TransferNotBuilt("ObjectTransferValueListsOptions::CallDeserializeFromXML");
}

}  // namespace Zelto
