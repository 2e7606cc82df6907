#include "engine/xml/transfer/catalogs/ObjectTransferThemes.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferThemes::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of themes.
    TransferNotBuilt("ObjectTransferThemes::CallSerializeToXML");
}

bool ObjectTransferThemes::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of themes.
    TransferNotBuilt("ObjectTransferThemes::CallDeserializeFromXML");
}

Error ObjectTransferThemes::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of themes.
    TransferNotBuilt("ObjectTransferThemes::Replace");
}

}  // namespace Zelto
