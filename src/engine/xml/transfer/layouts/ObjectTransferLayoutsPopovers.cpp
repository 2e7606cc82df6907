#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_PopoverButton(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                        TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_PopoverButton, the popover buttons and popovers.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_PopoverButton");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_PopoverPanel(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                       TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_PopoverPanel, the popover buttons and popovers.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_PopoverPanel");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_PopoverButton(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                         ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_PopoverButton, the popover buttons and popovers.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_PopoverButton");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_PopoverPanel(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                        LayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_PopoverPanel, the popover buttons and popovers.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_PopoverPanel");
}

}  // namespace Zelto
