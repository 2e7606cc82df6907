#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the web viewer, find and replace, replace and custom dialog forms.

void V2_ScriptStepXML::DeserializeWebViewerAction(Node*) { TransferNotBuilt("DeserializeWebViewerAction"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeWebViewerAction(Node*) { TransferNotBuilt("SerializeWebViewerAction"); }
void V2_ScriptStepXML::DeserializePerformFindReplace(Node*) { TransferNotBuilt("DeserializePerformFindReplace"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformFindReplace(Node*) {
    TransferNotBuilt("SerializePerformFindReplace");
}
void V2_ScriptStepXML::DeserializeReplaceFieldContents(Node*) { TransferNotBuilt("DeserializeReplaceFieldContents"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeReplaceFieldContents(Node*) {
    TransferNotBuilt("SerializeReplaceFieldContents");
}
void V2_ScriptStepXML::DeserializeShowCustomDialog(Node*) { TransferNotBuilt("DeserializeShowCustomDialog"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeShowCustomDialog(Node*) {
    TransferNotBuilt("SerializeShowCustomDialog");
}

}  // namespace Zelto
