#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the page setup, print and insert-file forms.

void V2_ScriptStepXML::DeserializePageSetup(Node*) { TransferNotBuilt("DeserializePageSetup"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePageSetup(Node*, bool) { TransferNotBuilt("SerializePageSetup"); }
void V2_ScriptStepXML::DeserializePrint(Node*) { TransferNotBuilt("DeserializePrint"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePrint(Node*) { TransferNotBuilt("SerializePrint"); }
void V2_ScriptStepXML::DeserializeInsertFileOptions(Node*) { TransferNotBuilt("DeserializeInsertFileOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions(Node*) {
    TransferNotBuilt("SerializeInsertFileOptions");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Compress(Node*, const FileFilterSpec&) {
    TransferNotBuilt("SerializeInsertFileOptions_Compress");
}
void V2_ScriptStepXML::DeserializeInsertFileOptions_Compress(Node*, FileFilterSpec&) {
    TransferNotBuilt("DeserializeInsertFileOptions_Compress");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Display(Node*, const FileFilterSpec&) {
    TransferNotBuilt("SerializeInsertFileOptions_Display");
}
void V2_ScriptStepXML::DeserializeInsertFileOptions_Display(Node*, FileFilterSpec&) {
    TransferNotBuilt("DeserializeInsertFileOptions_Display");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Storage(Node*, const FileFilterSpec&) {
    TransferNotBuilt("SerializeInsertFileOptions_Storage");
}
void V2_ScriptStepXML::DeserializeInsertFileOptions_Storage(Node*, FileFilterSpec&) {
    TransferNotBuilt("DeserializeInsertFileOptions_Storage");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Filters(Node*, const FileFilterSpec&) {
    TransferNotBuilt("SerializeInsertFileOptions_Filters");
}
void V2_ScriptStepXML::DeserializeInsertFileOptions_Filters(Node*, FileFilterSpec&) {
    TransferNotBuilt("DeserializeInsertFileOptions_Filters");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Title(Node*, const FileFilterSpec&) {
    TransferNotBuilt("SerializeInsertFileOptions_Title");
}
void V2_ScriptStepXML::DeserializeInsertFileOptions_Title(Node*, FileFilterSpec&) {
    TransferNotBuilt("DeserializeInsertFileOptions_Title");
}

}  // namespace Zelto
