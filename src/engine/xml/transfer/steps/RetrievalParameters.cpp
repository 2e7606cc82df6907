#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the retrieval account and space forms.

void V2_ScriptStepXML::DeserializeCfgRAGAccount(Node*) { TransferNotBuilt("DeserializeCfgRAGAccount"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeCfgRAGAccount(Node*) { TransferNotBuilt("SerializeCfgRAGAccount"); }
void V2_ScriptStepXML::DeserializeRAGSpace(Node*) { TransferNotBuilt("DeserializeRAGSpace"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeRAGSpace(Node*) { TransferNotBuilt("SerializeRAGSpace"); }

}  // namespace Zelto
