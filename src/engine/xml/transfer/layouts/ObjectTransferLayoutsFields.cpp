#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Field(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Field, the field objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Field");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Field(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                 ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Field, the field objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Field");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_LayCalcs(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                   TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_LayCalcs, the field objects.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_LayCalcs");
}

}  // namespace Zelto
