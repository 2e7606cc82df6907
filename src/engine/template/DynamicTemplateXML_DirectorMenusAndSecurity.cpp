// The custom menu, menu set and security sections. Each body stops the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateCustomMenusXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom menu and menu set sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateCustomMenusXML");
}

uint32_t DynamicTemplateXML_Director::CreateCustomMenuSetsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom menu and menu set sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateCustomMenuSetsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessCustomMenusXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom menu and menu set sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessCustomMenusXML");
}

uint32_t DynamicTemplateXML_Director::ProcessCustomMenuSetsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom menu and menu set sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessCustomMenuSetsXML");
}

uint32_t DynamicTemplateXML_Director::CreateFileAccessXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFileAccessXML");
}

uint32_t DynamicTemplateXML_Director::CreateExtendedPrivilegesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateExtendedPrivilegesXML");
}

uint32_t DynamicTemplateXML_Director::CreatePrivilegeSetsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreatePrivilegeSetsXML");
}

uint32_t DynamicTemplateXML_Director::CreateAccountsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateAccountsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessFileAccessXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessFileAccessXML");
}

uint32_t DynamicTemplateXML_Director::ProcessExtendedPrivilegesXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessExtendedPrivilegesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessPrivilegeSetsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessPrivilegeSetsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessAccountsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the security sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessAccountsXML");
}

}  // namespace Zelto
