#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the XML, XSL and SQL source forms.

void V2_ScriptStepXML::DeserializeSpecifyXMLOptions(Node*) { TransferNotBuilt("DeserializeSpecifyXMLOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyXMLOptions(Node*) {
    TransferNotBuilt("SerializeSpecifyXMLOptions");
}
void V2_ScriptStepXML::DeserializeSpecifyXSLOptions(Node*) { TransferNotBuilt("DeserializeSpecifyXSLOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyXSLOptions(Node*) {
    TransferNotBuilt("SerializeSpecifyXSLOptions");
}
void V2_ScriptStepXML::DeserializeSpecifySQLQuery(Node*) { TransferNotBuilt("DeserializeSpecifySQLQuery"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifySQLQuery(Node*) { TransferNotBuilt("SerializeSpecifySQLQuery"); }

}  // namespace Zelto
