#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ExtendedAttributes(TF_XML_Results&, TF_XML_Result*,
                                                                             LayoutObject&) {
    // TODO(xml/transfer/layouts): the display formats of objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_ExtendedAttributes");
}

void ObjectTransferLayouts::XMLDeserialize_Object_ExtendedAttributes(TF_XML_Results&, TF_XML_Result*, LayoutObject&) {
    // TODO(xml/transfer/layouts): the display formats of objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_ExtendedAttributes");
}

}  // namespace Zelto
