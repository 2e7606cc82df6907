#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the menu set, privilege set and data source forms.

void V2_ScriptStepXML::DeserializeInstallMenuSet(Node*) { TransferNotBuilt("DeserializeInstallMenuSet"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInstallMenuSet(Node*) { TransferNotBuilt("SerializeInstallMenuSet"); }
void V2_ScriptStepXML::DeserializePrivilegeSet(Node*) { TransferNotBuilt("DeserializePrivilegeSet"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePrivilegeSet(Node*) { TransferNotBuilt("SerializePrivilegeSet"); }
void V2_ScriptStepXML::DeserializeBooleanWithStepValue(Node*) { TransferNotBuilt("DeserializeBooleanWithStepValue"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeBooleanWithStepValue(Node*, int64_t) {
    TransferNotBuilt("SerializeBooleanWithStepValue");
}
void V2_ScriptStepXML::DeserializeDataSourceReference(Node*) { TransferNotBuilt("DeserializeDataSourceReference"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeDataSourceReference(Node*, bool) {
    TransferNotBuilt("SerializeDataSourceReference");
}

}  // namespace Zelto
