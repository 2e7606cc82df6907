// The records section, definition files, template packages and files, and new databases from documents. Each body stops
// the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateRecordsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the records section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateRecordsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessRecordsXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the records section.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessRecordsXML");
}

Error DynamicTemplateXML_Director::CreateDefaultFieldsFile(const DBFileUser*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDefaultFieldsFile");
}

Error DynamicTemplateXML_Director::CreateFieldDefsFile(const DBFileUser*, DBFieldCatalog*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFieldDefsFile");
}

Error DynamicTemplateXML_Director::CreateFunctionsDefsFile(const DBFileUser*, DBFunctionCatalog*, UniversalPath&,
                                                           bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFunctionsDefsFile");
}

Error DynamicTemplateXML_Director::CreateStepsDefsFile(const DBFileUser*, TFScript*, UniversalPath&, bool) {
    // TODO(template): definition files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateStepsDefsFile");
}

Error DynamicTemplateXML_Director::CreateTemplateFile(const DBFileUser*, UniversalPath&, bool, bool, bool) {
    // TODO(template): template packages and template files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTemplateFile");
}

UniversalPath DynamicTemplateXML_Director::CreateTemplatePackage(const DBFileUser*, UniversalPath*) {
    // TODO(template): template packages and template files.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTemplatePackage");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath&, const UniversalPath&,
                                                                       DBSession&, std::shared_ptr<DBFileUser>&,
                                                                       DBError&) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath&, const UniversalPath&,
                                                                       DBSession&, std::shared_ptr<DBFileUser>&,
                                                                       DBError&, const UniversalPath&) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML");
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXMLString(const unistring&, const UniversalPath&,
                                                                             DBSession&, std::shared_ptr<DBFileUser>&,
                                                                             DBError&, const unistring&, bool) {
    // TODO(template): creating a database from a template document.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXMLString");
}

}  // namespace Zelto
