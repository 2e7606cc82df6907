#include "engine/xml/classic/steps/ImportExportStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateStepImportExportOptions.
TF_XML_Result* ImportExportStepOptions::GenerateStepImportExportOptions(XMLScriptStep&, TF_XML_Result*,
                                                                        HBSerialKey<>&) {
    AbortOptionNotBuilt("ImportExportStepOptions::GenerateStepImportExportOptions");
}

// TODO(xml/classic/steps): build GenerateStepTable.
TF_XML_Result* ImportExportStepOptions::GenerateStepTable(XMLScriptStep&, TF_XML_Result*, const HBSerialKey<>&) {
    AbortOptionNotBuilt("ImportExportStepOptions::GenerateStepTable");
}

// TODO(xml/classic/steps): build GenerateStepImportExportFields.
TF_XML_Result* ImportExportStepOptions::GenerateStepImportExportFields(XMLScriptStep&, TF_XML_Result*,
                                                                       const HBSerialKey<>&) {
    AbortOptionNotBuilt("ImportExportStepOptions::GenerateStepImportExportFields");
}

// TODO(xml/classic/steps): build GenerateStepTables.
TF_XML_Result* ImportExportStepOptions::GenerateStepTables(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GenerateStepTables");
}

// TODO(xml/classic/steps): build GetStepImportOptions.
void ImportExportStepOptions::GetStepImportOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepImportOptions");
}

// TODO(xml/classic/steps): build GetStepExportOptions.
void ImportExportStepOptions::GetStepExportOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepExportOptions");
}

// TODO(xml/classic/steps): build GetStepImportExportFields.
void ImportExportStepOptions::GetStepImportExportFields(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepImportExportFields");
}

// TODO(xml/classic/steps): build GetStepTables.
void ImportExportStepOptions::GetStepTables(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepTables");
}

// TODO(xml/classic/steps): build GetStepTable.
bool ImportExportStepOptions::GetStepTable(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepTable");
}

// TODO(xml/classic/steps): build GetStepBaseTable.
bool ImportExportStepOptions::GetStepBaseTable(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ImportExportStepOptions::GetStepBaseTable");
}

}  // namespace Zelto
