/*
 * Each method here, covering related records, URLs, selections, window settings and text, passes a
 * string with its own name to TransferNotBuilt and leaves its arguments unread. The methods share
 * no state and need no order of calls.
 */
#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older related-record, URL, selection, window and text forms.

void V1_ScriptStepXML::DeserializeGoToRelatedRecord(Node*) { TransferNotBuilt("DeserializeGoToRelatedRecord"); }
// The name in the call is a plain string literal that the compiler does not tie to the method, so
// renaming a method means changing its literal too. A body that takes the place of the call has to
// return a Node* on every path.
ScriptStepXML::Node* V1_ScriptStepXML::SerializeGoToRelatedRecord(Node*) {
    TransferNotBuilt("SerializeGoToRelatedRecord");
}
void V1_ScriptStepXML::DeserializeURL(Node*) { TransferNotBuilt("DeserializeURL"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeURL(Node*) { TransferNotBuilt("SerializeURL"); }
void V1_ScriptStepXML::DeserializeSetSelection(Node*) { TransferNotBuilt("DeserializeSetSelection"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSetSelection(Node*) { TransferNotBuilt("SerializeSetSelection"); }
void V1_ScriptStepXML::DeserializeWindowOptions(Node*) { TransferNotBuilt("DeserializeWindowOptions"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeWindowOptions(Node*) { TransferNotBuilt("SerializeWindowOptions"); }
void V1_ScriptStepXML::DeserializeNewWindowHeader(Node*) { TransferNotBuilt("DeserializeNewWindowHeader"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowHeader(Node*) { TransferNotBuilt("SerializeNewWindowHeader"); }
void V1_ScriptStepXML::DeserializeNewWindowFooter(Node*) { TransferNotBuilt("DeserializeNewWindowFooter"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeNewWindowFooter(Node*) { TransferNotBuilt("SerializeNewWindowFooter"); }
void V1_ScriptStepXML::DeserializeText(Node*, const unistring&, int16_t) { TransferNotBuilt("DeserializeText"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeText(Node*, bool, const unistring&, int16_t) {
    TransferNotBuilt("SerializeText");
}

}  // namespace Zelto
