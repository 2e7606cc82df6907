// The layout and theme sections. Each body stops the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateLayoutsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the layout sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateLayoutsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessLayoutsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the layout sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessLayoutsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessLayoutObjectXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the layout sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessLayoutObjectXML");
}

uint32_t DynamicTemplateXML_Director::ProcessModifyLayoutsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the layout sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessModifyLayoutsXML");
}

uint32_t DynamicTemplateXML_Director::CreateThemesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the theme section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateThemesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessThemesXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the theme section.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessThemesXML");
}

}  // namespace Zelto
