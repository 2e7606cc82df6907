#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the spreadsheet, send-event, file-encoding and plug-in forms.

void V2_ScriptStepXML::DeserializeSaveRecordsAsExcelOptions(Node*) {
    TransferNotBuilt("DeserializeSaveRecordsAsExcelOptions");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsExcelOptions(Node*) {
    TransferNotBuilt("SerializeSaveRecordsAsExcelOptions");
}
void V2_ScriptStepXML::DeserializeSendEvent(Node*) { TransferNotBuilt("DeserializeSendEvent"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendEvent(Node*) { TransferNotBuilt("SerializeSendEvent"); }
void V2_ScriptStepXML::DeserializeUserFileEncoding(Node*) { TransferNotBuilt("DeserializeUserFileEncoding"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeUserFileEncoding(Node*) {
    TransferNotBuilt("SerializeUserFileEncoding");
}
void V2_ScriptStepXML::DeserializeExternalPluginOptions(Node*) { TransferNotBuilt("DeserializeExternalPluginOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeExternalPluginOptions(Node*) {
    TransferNotBuilt("SerializeExternalPluginOptions");
}

}  // namespace Zelto
