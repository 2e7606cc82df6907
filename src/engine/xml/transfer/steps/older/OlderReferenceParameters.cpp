#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older layout, transition, sort, field, target and restore forms.

void V1_ScriptStepXML::DeserializeSpecifyTarget(Node*, int32_t, int16_t) {
    TransferNotBuilt("DeserializeSpecifyTarget");
}
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifyTarget(Node*, const DBFieldSpec&, int16_t) {
    TransferNotBuilt("SerializeSpecifyTarget");
}
void V1_ScriptStepXML::DeserializeLayoutReference(Node*) { TransferNotBuilt("DeserializeLayoutReference"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeLayoutReference(Node*) { TransferNotBuilt("SerializeLayoutReference"); }
void V1_ScriptStepXML::DeserializeTransitionAnimation(Node*) { TransferNotBuilt("DeserializeTransitionAnimation"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeTransitionAnimation(Node*) {
    TransferNotBuilt("SerializeTransitionAnimation");
}
void V1_ScriptStepXML::DeserializeSpecifySort(Node*) { TransferNotBuilt("DeserializeSpecifySort"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifySort(Node*) { TransferNotBuilt("SerializeSpecifySort"); }
void V1_ScriptStepXML::DeserializeSpecifyField(Node*) { TransferNotBuilt("DeserializeSpecifyField"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSpecifyField(Node*) { TransferNotBuilt("SerializeSpecifyField"); }
void V1_ScriptStepXML::DeserializeRestore(Node*) { TransferNotBuilt("DeserializeRestore"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeRestore(Node*) { TransferNotBuilt("SerializeRestore"); }

}  // namespace Zelto
