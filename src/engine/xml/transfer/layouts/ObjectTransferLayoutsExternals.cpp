#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_External(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                   TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_External, the external objects and web viewers.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_External");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_External_WebViewer(TF_XML_Results&, TF_XML_Result*,
                                                                             LayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_External_WebViewer, the external objects and web viewers.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_External_WebViewer");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_External(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                    ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_External, the external objects and web viewers.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_External");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_External_WebViewer(TF_XML_Results&, TF_XML_Result*,
                                                                              LayoutPart*, ContainerLayoutObject*,
                                                                              LayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_External_WebViewer, the external objects and web viewers.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_External_WebViewer");
}

}  // namespace Zelto
