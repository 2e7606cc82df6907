#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the export field order and find request forms.

void V2_ScriptStepXML::DeserializeSpecifyFieldOrderForExport(Node*) {
    TransferNotBuilt("DeserializeSpecifyFieldOrderForExport");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyFieldOrderForExport(Node*) {
    TransferNotBuilt("SerializeSpecifyFieldOrderForExport");
}
void V2_ScriptStepXML::DeserializeSpecifyFindRequests(Node*) { TransferNotBuilt("DeserializeSpecifyFindRequests"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyFindRequests(Node*) {
    TransferNotBuilt("SerializeSpecifyFindRequests");
}

}  // namespace Zelto
