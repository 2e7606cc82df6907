#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the embedding and semantic search forms.

void V2_ScriptStepXML::DeserializeLLMEmbedding(Node*) { TransferNotBuilt("DeserializeLLMEmbedding"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMEmbedding(Node*) { TransferNotBuilt("SerializeLLMEmbedding"); }
void V2_ScriptStepXML::DeserializeLLMBulkEmbedding(Node*) { TransferNotBuilt("DeserializeLLMBulkEmbedding"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMBulkEmbedding(Node*) {
    TransferNotBuilt("SerializeLLMBulkEmbedding");
}
void V2_ScriptStepXML::DeserializeLLMSearch(Node*) { TransferNotBuilt("DeserializeLLMSearch"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMSearch(Node*) { TransferNotBuilt("SerializeLLMSearch"); }

}  // namespace Zelto
