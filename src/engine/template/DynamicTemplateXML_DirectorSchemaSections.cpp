// The sections of tables, occurrences, fields, custom functions, data sources, base directories, the library and
// persistent stores. Each body stops the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateBaseDirectoriesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateBaseDirectoriesXML");
}

uint32_t DynamicTemplateXML_Director::CreateDBLibraryXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateDBLibraryXML");
}

uint32_t DynamicTemplateXML_Director::CreatePersistentDataXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::CreatePersistentDataXML");
}

uint32_t DynamicTemplateXML_Director::ProcessBaseDirectoriesXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessBaseDirectoriesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessDBLibraryXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessDBLibraryXML");
}

uint32_t DynamicTemplateXML_Director::ProcessPersistentDatasXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): base directories, the library and persistent stores.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessPersistentDatasXML");
}

uint32_t DynamicTemplateXML_Director::CreateTablesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the tables and table occurrences sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTablesXML");
}

uint32_t DynamicTemplateXML_Director::CreateTableOccurrencesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the tables and table occurrences sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateTableOccurrencesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessTablesXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the tables and table occurrences sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessTablesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessTableOccurrencesXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the tables and table occurrences sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessTableOccurrencesXML");
}

uint32_t DynamicTemplateXML_Director::CreateFieldsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the fields sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateFieldsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessFieldsXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the fields sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessFieldsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessModifyFieldsXML(DBFileUser*, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): the fields sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessModifyFieldsXML");
}

uint32_t DynamicTemplateXML_Director::CreateCustomFunctionsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom function sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateCustomFunctionsXML");
}

uint32_t DynamicTemplateXML_Director::CreateCalcsForCustomFunctionsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom function sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateCalcsForCustomFunctionsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessCustomFunctionsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom function sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessCustomFunctionsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessCalcsForCustomFunctionsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the custom function sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessCalcsForCustomFunctionsXML");
}

uint32_t DynamicTemplateXML_Director::CreateExternalDataSourcesXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the external data source section.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateExternalDataSourcesXML");
}

uint32_t DynamicTemplateXML_Director::ProcessExternalDataSourcesXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the external data source section.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessExternalDataSourcesXML");
}

}  // namespace Zelto
