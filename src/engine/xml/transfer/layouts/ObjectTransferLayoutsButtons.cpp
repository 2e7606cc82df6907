#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Button(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                 TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Button, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Button");
}

void ObjectTransferLayouts::XMLSerialize_Object_Button_INTERNAL(TF_XML_Results&, TF_XML_Result*, LayoutObject*,
                                                                TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Button_INTERNAL, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Button_INTERNAL");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Step(TF_XML_Results&, TF_XML_Result*, ScriptStep*,
                                                               LayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Step, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Step");
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Step_Basics(TF_XML_Results&, TF_XML_Result*, ScriptStep&,
                                                                      TFLayout&) {
    // TODO(xml/transfer/layouts): XMLSerialize_Object_Step_Basics, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLSerialize_Object_Step_Basics");
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Button(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                  ContainerLayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Button, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Button");
}

void ObjectTransferLayouts::XMLDeserialize_Object_Button_INTERNAL(TF_XML_Results&, TF_XML_Result*, LayoutPart*,
                                                                  LayoutObject*, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Button_INTERNAL, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Button_INTERNAL");
}

void ObjectTransferLayouts::XMLDeserialize_Object_Step(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Step, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Step");
}

void ObjectTransferLayouts::XMLDeserialize_Object_Step_Basics(TF_XML_Results&, TF_XML_Result*, ScriptStep&, TFLayout&) {
    // TODO(xml/transfer/layouts): XMLDeserialize_Object_Step_Basics, the buttons and button steps.
    TransferNotBuilt("ObjectTransferLayouts::XMLDeserialize_Object_Step_Basics");
}

}  // namespace Zelto
