#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the script reference forms.

void V2_ScriptStepXML::DeserializePerformScript(Node*) { TransferNotBuilt("DeserializePerformScript"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformScript(Node*) { TransferNotBuilt("SerializePerformScript"); }
void V2_ScriptStepXML::DeserializePerformScriptParameter(Node*) {
    TransferNotBuilt("DeserializePerformScriptParameter");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformWebScriptParameter(Node*) {
    TransferNotBuilt("SerializePerformWebScriptParameter");
}
void V2_ScriptStepXML::DeserializePerformWebScriptParameter(Node*) {
    TransferNotBuilt("DeserializePerformWebScriptParameter");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformScriptParameter(Node*) {
    TransferNotBuilt("SerializePerformScriptParameter");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScript(Node*) { TransferNotBuilt("SerializeCallbackScript"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScriptParameter(Node*) {
    TransferNotBuilt("SerializeCallbackScriptParameter");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeCallbackScriptState(Node*) {
    TransferNotBuilt("SerializeCallbackScriptState");
}
void V2_ScriptStepXML::DeserializeCallbackScript(Node*) { TransferNotBuilt("DeserializeCallbackScript"); }
void V2_ScriptStepXML::DeserializeCallbackScriptParameter(Node*) {
    TransferNotBuilt("DeserializeCallbackScriptParameter");
}
void V2_ScriptStepXML::DerializeCallbackScriptState(Node*) { TransferNotBuilt("DerializeCallbackScriptState"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyScript(Node*, int16_t) {
    TransferNotBuilt("SerializeSpecifyScript");
}
void V2_ScriptStepXML::DeserializeSpecifyScript(Node*, int16_t) { TransferNotBuilt("DeserializeSpecifyScript"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyScript_withStorePosition(Node*, uint32_t, int16_t, uint32_t,
                                                                                int16_t, uint32_t, int16_t) {
    TransferNotBuilt("SerializeSpecifyScript_withStorePosition");
}
void V2_ScriptStepXML::DeserializeSpecifyScript_withStorePosition(Node*, uint32_t, int16_t, uint32_t, int16_t, uint32_t,
                                                                  int16_t) {
    TransferNotBuilt("DeserializeSpecifyScript_withStorePosition");
}

}  // namespace Zelto
