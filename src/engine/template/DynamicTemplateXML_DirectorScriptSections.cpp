// The script and script step sections. Each body stops the process until its section is built.

#include "engine/template/DynamicTemplateXML_Director.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

uint32_t DynamicTemplateXML_Director::CreateScriptsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the script and script step sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateScriptsXML");
}

uint32_t DynamicTemplateXML_Director::CreateScriptStepsXML(const DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the script and script step sections.
    TransferNotBuilt("DynamicTemplateXML_Director::CreateScriptStepsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessScriptsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the script and script step sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessScriptsXML");
}

uint32_t DynamicTemplateXML_Director::ProcessScriptStepsXML(DBFileUser*, Document&, TF_XML_Result*) {
    // TODO(template): the script and script step sections.
    TransferNotBuilt("DynamicTemplateXML_Director::ProcessScriptStepsXML");
}

}  // namespace Zelto
