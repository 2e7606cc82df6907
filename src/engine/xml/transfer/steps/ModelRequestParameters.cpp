#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the model request forms.

void V2_ScriptStepXML::DeserializeLLMRequest(Node*) { TransferNotBuilt("DeserializeLLMRequest"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMRequest(Node*) { TransferNotBuilt("SerializeLLMRequest"); }
void V2_ScriptStepXML::DeserializeLLMRequestWithTools(Node*) { TransferNotBuilt("DeserializeLLMRequestWithTools"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMRequestWithTools(Node*) {
    TransferNotBuilt("SerializeLLMRequestWithTools");
}
void V2_ScriptStepXML::DeserializeValidateScript(Node*) { TransferNotBuilt("DeserializeValidateScript"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeValidateScript(Node*) { TransferNotBuilt("SerializeValidateScript"); }
void V2_ScriptStepXML::DeserializeLLMCreateFind(Node*) { TransferNotBuilt("DeserializeLLMCreateFind"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMCreateFind(Node*) { TransferNotBuilt("SerializeLLMCreateFind"); }

}  // namespace Zelto
