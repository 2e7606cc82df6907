#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older page-setup, print and insert-file forms.

void V1_ScriptStepXML::DeserializePageSetup(Node*) { TransferNotBuilt("DeserializePageSetup"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializePageSetup(Node*, bool) { TransferNotBuilt("SerializePageSetup"); }
void V1_ScriptStepXML::DeserializePrint(Node*) { TransferNotBuilt("DeserializePrint"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializePrint(Node*) { TransferNotBuilt("SerializePrint"); }
void V1_ScriptStepXML::DeserializeInsertFileOptions(Node*) { TransferNotBuilt("DeserializeInsertFileOptions"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeInsertFileOptions(Node*) {
    TransferNotBuilt("SerializeInsertFileOptions");
}

}  // namespace Zelto
