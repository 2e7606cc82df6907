#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Text(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                               const DBFileUser&, TFLayout*, const unistring&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Text, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Text");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Text(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Text, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Text");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Graphic(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                  TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Graphic, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Graphic");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Graphic(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                   ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Graphic, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Graphic");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Shape(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Shape, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Shape");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Shape(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                 ContainerLayoutObject*, TFLayout&, uint8_t) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Shape, the text, graphic and shape objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Shape");
}

}  // namespace Zelto
