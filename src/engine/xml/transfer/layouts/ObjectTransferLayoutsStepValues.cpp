#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::SerializeBoolean(TF_XML_Results&, TF_XML_Result*, ScriptStep&, uint32_t,
                                                       uint32_t) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeBoolean");
}

TF_XML_Result* ObjectTransferLayouts::SerializeCalculation(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                           LayoutObjectStore&, int16_t, const unistring&, uint32_t) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeCalculation");
}

TF_XML_Result* ObjectTransferLayouts::SerializeListValue(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                         LayoutObjectStore&, uint32_t, int16_t, const unistring&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeListValue");
}

TF_XML_Result* ObjectTransferLayouts::SerializeLayoutReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                               LayoutObject&, TF_XML_Result*&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeLayoutReference");
}

TF_XML_Result* ObjectTransferLayouts::SerializeWindowReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                               TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeWindowReference");
}

TF_XML_Result* ObjectTransferLayouts::SerializeTableAliasReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                                   LayoutObject&, TF_XML_Result*) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::SerializeTableAliasReference");
}

void ObjectTransferLayouts::DeserializeBoolean(TF_XML_Results&, TF_XML_Result*, ScriptStep&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeBoolean");
}

void ObjectTransferLayouts::DeserializeCalculation(TF_XML_Results&, TF_XML_Result*, ScriptStep&, int16_t, TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeCalculation");
}

void ObjectTransferLayouts::DeserializeListValue(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeListValue");
}

void ObjectTransferLayouts::DeserializeLayoutReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeLayoutReference");
}

void ObjectTransferLayouts::DeserializeWindowReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeWindowReference");
}

void ObjectTransferLayouts::DeserializeTableAliasReference(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): the older form of button step parameters.
    TransferNotBuilt("ObjectTransferLayouts::DeserializeTableAliasReference");
}

}  // namespace Zelto
