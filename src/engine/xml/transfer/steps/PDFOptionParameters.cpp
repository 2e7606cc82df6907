#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the PDF output option forms.

void V2_ScriptStepXML::DeserializeSaveRecordsAsPDF(Node*) { TransferNotBuilt("DeserializeSaveRecordsAsPDF"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsPDF(Node*) {
    TransferNotBuilt("SerializeSaveRecordsAsPDF");
}
void V2_ScriptStepXML::DeserializeSaveRecordsAsPDFOptions(Node*) {
    TransferNotBuilt("DeserializeSaveRecordsAsPDFOptions");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsPDFOptions(Node*) {
    TransferNotBuilt("SerializeSaveRecordsAsPDFOptions");
}
void V2_ScriptStepXML::DeserializeCreatePDFFileOptions(Node*) { TransferNotBuilt("DeserializeCreatePDFFileOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeCreatePDFFileOptions(Node*) {
    TransferNotBuilt("SerializeCreatePDFFileOptions");
}

}  // namespace Zelto
