#include "engine/xml/classic/steps/ModelDataStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateFineTuneLLMOptions.
TF_XML_Result* ModelDataStepOptions::GenerateFineTuneLLMOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateFineTuneLLMOptions");
}

// TODO(xml/classic/steps): build GenerateLLMEmbeddingOptions.
TF_XML_Result* ModelDataStepOptions::GenerateLLMEmbeddingOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateLLMEmbeddingOptions");
}

// TODO(xml/classic/steps): build GenerateLLMBulkEmbeddingOptions.
TF_XML_Result* ModelDataStepOptions::GenerateLLMBulkEmbeddingOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateLLMBulkEmbeddingOptions");
}

// TODO(xml/classic/steps): build GenerateLLMSearchOptions.
TF_XML_Result* ModelDataStepOptions::GenerateLLMSearchOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateLLMSearchOptions");
}

// TODO(xml/classic/steps): build GenerateRAGSpaceOptions.
TF_XML_Result* ModelDataStepOptions::GenerateRAGSpaceOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateRAGSpaceOptions");
}

// TODO(xml/classic/steps): build GenerateLLMTrainOptions.
TF_XML_Result* ModelDataStepOptions::GenerateLLMTrainOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateLLMTrainOptions");
}

// TODO(xml/classic/steps): build GenerateSaveAsJSONLOptions.
TF_XML_Result* ModelDataStepOptions::GenerateSaveAsJSONLOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateSaveAsJSONLOptions");
}

// TODO(xml/classic/steps): build GenerateInsertImageCaptionInFoundSetOptions.
TF_XML_Result* ModelDataStepOptions::GenerateInsertImageCaptionInFoundSetOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateInsertImageCaptionInFoundSetOptions");
}

// TODO(xml/classic/steps): build GenerateInsertImageCaptionOptions.
TF_XML_Result* ModelDataStepOptions::GenerateInsertImageCaptionOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GenerateInsertImageCaptionOptions");
}

// TODO(xml/classic/steps): build GetFineTuneLLMOptions.
void ModelDataStepOptions::GetFineTuneLLMOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetFineTuneLLMOptions");
}

// TODO(xml/classic/steps): build GetSaveAsJSONLOptions.
void ModelDataStepOptions::GetSaveAsJSONLOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetSaveAsJSONLOptions");
}

// TODO(xml/classic/steps): build GetRAGSpaceOptions.
void ModelDataStepOptions::GetRAGSpaceOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetRAGSpaceOptions");
}

// TODO(xml/classic/steps): build GetLLMEmbeddingOptions.
void ModelDataStepOptions::GetLLMEmbeddingOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetLLMEmbeddingOptions");
}

// TODO(xml/classic/steps): build GetLLMBulkEmbeddingOptions.
void ModelDataStepOptions::GetLLMBulkEmbeddingOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetLLMBulkEmbeddingOptions");
}

// TODO(xml/classic/steps): build GetLLMSearchOptions.
void ModelDataStepOptions::GetLLMSearchOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetLLMSearchOptions");
}

// TODO(xml/classic/steps): build GetLLMTrainOptions.
void ModelDataStepOptions::GetLLMTrainOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("ModelDataStepOptions::GetLLMTrainOptions");
}

}  // namespace Zelto
