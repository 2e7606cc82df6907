#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_GroupButton(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                      TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_GroupButton, the grouped buttons and button bars.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_GroupButton");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ButtonBar(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                    TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_ButtonBar, the grouped buttons and button bars.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_ButtonBar");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_GroupButton(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                       ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_GroupButton, the grouped buttons and button bars.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_GroupButton");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_ButtonBar(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                     ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_ButtonBar, the grouped buttons and button bars.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_ButtonBar");
}

}  // namespace Zelto
