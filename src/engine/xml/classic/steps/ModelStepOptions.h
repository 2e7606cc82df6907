#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The options of the steps that set up model accounts and templates and send requests to a model, each in one
/// container element below the step. The readers take a container under any step.
struct ModelStepOptions {
    static TF_XML_Result* GenerateSetLLMAccountOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMRequestOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMDebugLogOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMRequestWithToolsOptions(XMLScriptStep& writer, TF_XML_Result* step);
    /// The field or variable that holds the conversation, and the one that takes the tool calls, as typed "Field"
    /// elements of `container` while their flags are set; null, writing nothing, otherwise.
    static TF_XML_Result* GenerateStepLLMRequestWithToolsMessagesField(XMLScriptStep& writer, TF_XML_Result* container);
    static TF_XML_Result* GenerateStepLLMRequestWithToolsToolCallsField(XMLScriptStep& writer,
                                                                        TF_XML_Result* container);
    static TF_XML_Result* GenerateLLMCreateFindOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateConfigureLLMTemplateOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateCfgRAGAccountOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateValidateScriptOptions(XMLScriptStep& writer, TF_XML_Result* step);

    static void GetSetLLMAccountOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetCfgRAGAccountOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMCreateFindOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMRequestOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetValidateScriptOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMRequestWithToolsOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMDebugLogOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetConfigureLLMTemplateOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
