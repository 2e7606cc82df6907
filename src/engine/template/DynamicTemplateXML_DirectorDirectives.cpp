// The directives section: portal setups and the layout objects and relationships of add-ons.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

void DynamicTemplateXML_Director::CreateDirectivesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the directives section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDirectivesXML");
}

void DynamicTemplateXML_Director::CreateDirectivesXML_Addon(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the directives section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDirectivesXML_Addon");
}

void DynamicTemplateXML_Director::ProcessDirectivesXML(const DBFileUser* file, DBSchema& schema, Document& document,
                                                       TF_XML_Result* section) {
    if (GetProcessingMode() != ObjectTransferProcessingMode::kDynamicTemplateApply || !file || !document || !section) {
        return;
    }
    // Portal directives are applied only when the caller asked for a portal to be set up.
    for (TF_XML_Result* child = document->GetFirstChild(section); child; child = document->GetNextPeer(child)) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_PortalSetup_Tag) && mPortalSetupInfo.setupRequested) {
            ProcessDirectivesXML_PortalSetup(file, schema, document, child);
        }
    }
}

void DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup(const DBFileUser*, DBSchema&, Document&,
                                                                   TF_XML_Result*) {
    // TODO(template): portal setup.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessDirectivesXML_PortalSetup");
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
