#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferLayouts::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of layouts.
    TransferNotBuilt("ObjectTransferLayouts::CallSerializeToXML");
}

bool ObjectTransferLayouts::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of layouts.
    TransferNotBuilt("ObjectTransferLayouts::CallDeserializeFromXML");
}

Error ObjectTransferLayouts::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of layouts.
    TransferNotBuilt("ObjectTransferLayouts::Replace");
}

void ObjectTransferLayouts::PostCatalogMemberCleanup(DBCatalogMember&) {
    // TODO(xml/transfer): PostCatalogMemberCleanup of layouts.
    TransferNotBuilt("ObjectTransferLayouts::PostCatalogMemberCleanup");
}

}  // namespace Zelto
