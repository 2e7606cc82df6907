#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the data source, folder and import field forms.

void V2_ScriptStepXML::DeserializeSpecifyDataSource(Node*) { TransferNotBuilt("DeserializeSpecifyDataSource"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyDataSource(Node*) {
    TransferNotBuilt("SerializeSpecifyDataSource");
}
void V2_ScriptStepXML::DeserializeFolders(Node*) { TransferNotBuilt("DeserializeFolders"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeFolders(Node*) { TransferNotBuilt("SerializeFolders"); }
void V2_ScriptStepXML::DeserializeSpecifyImportField(Node*) { TransferNotBuilt("DeserializeSpecifyImportField"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyImportField(Node*) {
    TransferNotBuilt("SerializeSpecifyImportField");
}

}  // namespace Zelto
