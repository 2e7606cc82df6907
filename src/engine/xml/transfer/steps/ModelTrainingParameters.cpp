#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the fine-tuning, JSON lines and model training forms.

void V2_ScriptStepXML::DeserializeFineTuneLLM(Node*) { TransferNotBuilt("DeserializeFineTuneLLM"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeFineTuneLLM(Node*) { TransferNotBuilt("SerializeFineTuneLLM"); }
void V2_ScriptStepXML::DeserializeSaveAsJSONL(Node*) { TransferNotBuilt("DeserializeSaveAsJSONL"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveAsJSONL(Node*) { TransferNotBuilt("SerializeSaveAsJSONL"); }
void V2_ScriptStepXML::DeserializeLLMTrain(Node*) { TransferNotBuilt("DeserializeLLMTrain"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMTrain(Node*) { TransferNotBuilt("SerializeLLMTrain"); }

}  // namespace Zelto
