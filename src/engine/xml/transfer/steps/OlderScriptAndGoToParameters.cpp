/*
 * Each V1_ScriptStepXML method defined here, for perform-script, navigation, variables and
 * repetitions, hands its own name to TransferNotBuilt and does nothing else. The node and the
 * other arguments are not read, so nothing is taken from the step or the XML before that call.
 */
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older perform-script, go-to, repetition and variable forms.

void V1_ScriptStepXML::DeserializePerformScript(Node*) { TransferNotBuilt("DeserializePerformScript"); }
// The forms that return a Node* have no return statement, so they count on TransferNotBuilt not
// coming back to its caller. If it did return, control would run off the end of a value-returning
// function, which is undefined behaviour in C++.
ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScript(Node*) { TransferNotBuilt("SerializePerformScript"); }
void V1_ScriptStepXML::DeserializePerformScriptParameter(Node*) {
    TransferNotBuilt("DeserializePerformScriptParameter");
}
ScriptStepXML::Node* V1_ScriptStepXML::SerializePerformScriptParameter(Node*) {
    TransferNotBuilt("SerializePerformScriptParameter");
}
void V1_ScriptStepXML::DeserializeGoToRecord(Node*) { TransferNotBuilt("DeserializeGoToRecord"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRecord(Node*) { TransferNotBuilt("SerializeGoToRecord"); }
void V1_ScriptStepXML::DeserializeGoToPortalRow(Node*) { TransferNotBuilt("DeserializeGoToPortalRow"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToPortalRow(Node*) { TransferNotBuilt("SerializeGoToPortalRow"); }
void V1_ScriptStepXML::DeserializeGoToObject(Node*) { TransferNotBuilt("DeserializeGoToObject"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToObject(Node*) { TransferNotBuilt("SerializeGoToObject"); }
void V1_ScriptStepXML::DeserializeSetVariable(Node*) { TransferNotBuilt("DeserializeSetVariable"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetVariable(Node*) { TransferNotBuilt("SerializeSetVariable"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeRepetitionCalc_INTERNAL(Node*, int16_t) {
    TransferNotBuilt("SerializeRepetitionCalc_INTERNAL");
}
void V1_ScriptStepXML::DeserializeRepetitionCalc_INTERNAL(Node*, int16_t) {
    TransferNotBuilt("DeserializeRepetitionCalc_INTERNAL");
}

}  // namespace Zelto
