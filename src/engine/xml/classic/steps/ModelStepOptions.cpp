#include "engine/xml/classic/steps/ModelStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateSetLLMAccountOptions.
TF_XML_Result* ModelStepOptions::GenerateSetLLMAccountOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateSetLLMAccountOptions");
}

// TODO(xml/classic/steps): build GenerateLLMRequestOptions.
TF_XML_Result* ModelStepOptions::GenerateLLMRequestOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateLLMRequestOptions");
}

// TODO(xml/classic/steps): build GenerateLLMDebugLogOptions.
TF_XML_Result* ModelStepOptions::GenerateLLMDebugLogOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateLLMDebugLogOptions");
}

// TODO(xml/classic/steps): build GenerateLLMRequestWithToolsOptions.
TF_XML_Result* ModelStepOptions::GenerateLLMRequestWithToolsOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateLLMRequestWithToolsOptions");
}

// TODO(xml/classic/steps): build GenerateLLMCreateFindOptions.
TF_XML_Result* ModelStepOptions::GenerateLLMCreateFindOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateLLMCreateFindOptions");
}

// TODO(xml/classic/steps): build GenerateConfigureLLMTemplateOptions.
TF_XML_Result* ModelStepOptions::GenerateConfigureLLMTemplateOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateConfigureLLMTemplateOptions");
}

// TODO(xml/classic/steps): build GenerateCfgRAGAccountOptions.
TF_XML_Result* ModelStepOptions::GenerateCfgRAGAccountOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateCfgRAGAccountOptions");
}

// TODO(xml/classic/steps): build GenerateValidateScriptOptions.
TF_XML_Result* ModelStepOptions::GenerateValidateScriptOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GenerateValidateScriptOptions");
}

// TODO(xml/classic/steps): build GetSetLLMAccountOptions.
void ModelStepOptions::GetSetLLMAccountOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetSetLLMAccountOptions");
}

// TODO(xml/classic/steps): build GetCfgRAGAccountOptions.
void ModelStepOptions::GetCfgRAGAccountOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetCfgRAGAccountOptions");
}

// TODO(xml/classic/steps): build GetLLMCreateFindOptions.
void ModelStepOptions::GetLLMCreateFindOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetLLMCreateFindOptions");
}

// TODO(xml/classic/steps): build GetLLMRequestOptions.
void ModelStepOptions::GetLLMRequestOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetLLMRequestOptions");
}

// TODO(xml/classic/steps): build GetValidateScriptOptions.
void ModelStepOptions::GetValidateScriptOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetValidateScriptOptions");
}

// TODO(xml/classic/steps): build GetLLMRequestWithToolsOptions.
void ModelStepOptions::GetLLMRequestWithToolsOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetLLMRequestWithToolsOptions");
}

// TODO(xml/classic/steps): build GetLLMDebugLogOptions.
void ModelStepOptions::GetLLMDebugLogOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetLLMDebugLogOptions");
}

// TODO(xml/classic/steps): build GetConfigureLLMTemplateOptions.
void ModelStepOptions::GetConfigureLLMTemplateOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelStepOptions::GetConfigureLLMTemplateOptions");
}

}  // namespace Zelto
