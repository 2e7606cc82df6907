#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_SlideControl(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                       TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_SlideControl, the slide controls and slide panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_SlideControl");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_SlidePanel(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                     TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_SlidePanel, the slide controls and slide panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_SlidePanel");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_SlideControl(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                        ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_SlideControl, the slide controls and slide panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_SlideControl");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_SlidePanel(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                      ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_SlidePanel, the slide controls and slide panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_SlidePanel");
}

}  // namespace Zelto
