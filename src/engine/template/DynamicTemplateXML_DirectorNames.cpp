// Name preparation, table renames, UUID updates, replace and delete actions. Each body stops the process until its
// section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

void DynamicTemplateXML_Director::PreflightModifyXML(Document&) {
    // TODO(template): name preparation and unique names.
    TransferNotBuilt("DynamicTemplateXML_Director::PreflightModifyXML");
}

void DynamicTemplateXML_Director::PreflightModifyXMLForTempateTable(Document&) {
    // TODO(template): name preparation and unique names.
    TransferNotBuilt("DynamicTemplateXML_Director::PreflightModifyXMLForTempateTable");
}

bool DynamicTemplateXML_Director::PreflightExistingTables(DBFileUser&) {
    // TODO(template): name preparation and unique names.
    TransferNotBuilt("DynamicTemplateXML_Director::PreflightExistingTables");
}

Error DynamicTemplateXML_Director::RemapCatalogMemberNames(DBFileUser&, Document&, bool) {
    // TODO(template): name preparation and unique names.
    TransferNotBuilt("DynamicTemplateXML_Director::RemapCatalogMemberNames");
}

Error DynamicTemplateXML_Director::UpdateTableName(Document&, bool, bool) {
    // TODO(template): table renames.
    TransferNotBuilt("DynamicTemplateXML_Director::UpdateTableName");
}

bool DynamicTemplateXML_Director::UpdateUUIDsInFileUser(TFFileUser&, bool, uint64_t&) {
    // TODO(template): member UUID updates and the cleansing of internal user names.
    TransferNotBuilt("DynamicTemplateXML_Director::UpdateUUIDsInFileUser");
}

bool DynamicTemplateXML_Director::UpdateUUIDsInFileUser(Task&, TFFileUser&, DatabaseComponentFlags, bool, uint64_t&) {
    // TODO(template): member UUID updates and the cleansing of internal user names.
    TransferNotBuilt("DynamicTemplateXML_Director::UpdateUUIDsInFileUser");
}

Error DynamicTemplateXML_Director::CleanseInternalUsernames(TFFileUser&, unistring) {
    // TODO(template): member UUID updates and the cleansing of internal user names.
    TransferNotBuilt("DynamicTemplateXML_Director::CleanseInternalUsernames");
}

uint32_t DynamicTemplateXML_Director::ProcessReplaceActions(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceActions");
}

void DynamicTemplateXML_Director::ProcessReplaceCustomMenusXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceCustomMenusXML");
}

void DynamicTemplateXML_Director::ProcessReplaceValueListsXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceValueListsXML");
}

void DynamicTemplateXML_Director::ProcessReplaceFieldsXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceFieldsXML");
}

void DynamicTemplateXML_Director::ProcessReplaceLayoutObjectsXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceLayoutObjectsXML");
}

void DynamicTemplateXML_Director::ProcessReplaceCustomFunctionsXML(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): replace actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessReplaceCustomFunctionsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessDeleteActions(DBFileUser&, DBSchema&, Document&, TF_XML_Result*) {
    // TODO(template): delete actions.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessDeleteActions");
}

}  // namespace Zelto
