#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the AI account, call log and prompt template forms.

void V2_ScriptStepXML::DeserializeSetLLMAccount(Node*) { TransferNotBuilt("DeserializeSetLLMAccount"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetLLMAccount(Node*) { TransferNotBuilt("SerializeSetLLMAccount"); }
void V2_ScriptStepXML::DeserializeLLMDebugLog(Node*) { TransferNotBuilt("DeserializeLLMDebugLog"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMDebugLog(Node*) { TransferNotBuilt("SerializeLLMDebugLog"); }
void V2_ScriptStepXML::DeserializeConfigureLLMTemplate(Node*) { TransferNotBuilt("DeserializeConfigureLLMTemplate"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureLLMTemplate(Node*) {
    TransferNotBuilt("SerializeConfigureLLMTemplate");
}

}  // namespace Zelto
