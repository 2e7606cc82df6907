#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the list-or-table and insert-from-device forms.

void V2_ScriptStepXML::DeserializeListOrSpecify(Node*) { TransferNotBuilt("DeserializeListOrSpecify"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeListOrSpecify(Node*) { TransferNotBuilt("SerializeListOrSpecify"); }
void V2_ScriptStepXML::DeserializeInsertFromDeviceOptions(Node*) {
    TransferNotBuilt("DeserializeInsertFromDeviceOptions");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFromDeviceOptions(Node*) {
    TransferNotBuilt("SerializeInsertFromDeviceOptions");
}

}  // namespace Zelto
