#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Portal(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                 TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Portal, the portals.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Portal");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Portal(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                  ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Portal, the portals.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Portal");
}

}  // namespace Zelto
