#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_TabControl(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                     TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_TabControl, the tab controls and tab panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_TabControl");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_TabPanel(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                   TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_TabPanel, the tab controls and tab panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_TabPanel");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_TabControl(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                      ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_TabControl, the tab controls and tab panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_TabControl");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_TabPanel(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                    ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_TabPanel, the tab controls and tab panels.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_TabPanel");
}

}  // namespace Zelto
