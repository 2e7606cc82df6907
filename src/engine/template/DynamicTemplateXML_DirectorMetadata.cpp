// The metadata and directives sections, portal setup and add-on layout objects. Each body stops the process until its
// section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateMetadataXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the metadata section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateMetadataXML");
}

Error DynamicTemplateXML_Director::ProcessMetadataXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the metadata section.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessMetadataXML");
}

bool DynamicTemplateXML_Director::GetIconPreviewDataFromFile(const DBFileUser*, bool, DBBinaryData&) {
    // TODO(template): the metadata section.
    TransferNotBuilt("DynamicTemplateXML_Director::GetIconPreviewDataFromFile");
}

void DynamicTemplateXML_Director::CreateDirectivesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the directives section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDirectivesXML");
}

void DynamicTemplateXML_Director::CreateDirectivesXML_Addon(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the directives section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDirectivesXML_Addon");
}

void DynamicTemplateXML_Director::ProcessDirectivesXML(const DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the directives section.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessDirectivesXML");
}

void DynamicTemplateXML_Director::PrepModifyWithDynamicTemplateXML(TFWindowModel*, UniversalPath&, PortalLayoutObject&,
                                                                   Document&) {
    // TODO(template): portal setup.
    TransferNotBuilt("DynamicTemplateXML_Director::PrepModifyWithDynamicTemplateXML");
}

void DynamicTemplateXML_Director::ExtractFromDirectives_forAddons(Document&, CoordRect&, unsigned long long&) {
    // TODO(template): add-on layout objects and relationships.
    TransferNotBuilt("DynamicTemplateXML_Director::ExtractFromDirectives_forAddons");
}

LayoutObject* DynamicTemplateXML_Director::GenerateAddonLayoutObjects(const UniversalPath&, const CoordPoint&,
                                                                      const unistring&, DBError*) {
    // TODO(template): add-on layout objects and relationships.
    TransferNotBuilt("DynamicTemplateXML_Director::GenerateAddonLayoutObjects");
}

void DynamicTemplateXML_Director::ProcessDirectivesXML_Addon_Relationships(const DBFileUser*, DBSchema&, Document&,
                                                                           TF_XML_Result*) {
    // TODO(template): add-on layout objects and relationships.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessDirectivesXML_Addon_Relationships");
}

}  // namespace Zelto
