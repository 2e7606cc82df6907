#include "engine/xml/transfer/catalogs/ObjectTransferAuthFile.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferAuthFile::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the files authorised to use this one.
    TransferNotBuilt("ObjectTransferAuthFile::CallSerializeToXML");
}

bool ObjectTransferAuthFile::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the files authorised to use this one.
    TransferNotBuilt("ObjectTransferAuthFile::CallDeserializeFromXML");
}

bool ObjectTransferAuthFile::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): SerializeToXML of the files authorised to use this one.
    TransferNotBuilt("ObjectTransferAuthFile::SerializeToXML");
}

bool ObjectTransferAuthFile::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): DeserializeFromXML of the files authorised to use this one.
    TransferNotBuilt("ObjectTransferAuthFile::DeserializeFromXML");
}

}  // namespace Zelto
