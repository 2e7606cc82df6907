#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the wrapped older forms and the small option forms.

void V2_ScriptStepXML::DeserializeGoToRecord(Node*) { TransferNotBuilt("DeserializeGoToRecord"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToRecord(Node*) { TransferNotBuilt("SerializeGoToRecord"); }
void V2_ScriptStepXML::DeserializeGoToPortalRow(Node*) { TransferNotBuilt("DeserializeGoToPortalRow"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToPortalRow(Node*) { TransferNotBuilt("SerializeGoToPortalRow"); }
void V2_ScriptStepXML::DeserializeGoToObject(Node*) { TransferNotBuilt("DeserializeGoToObject"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToObject(Node*) { TransferNotBuilt("SerializeGoToObject"); }
void V2_ScriptStepXML::DeserializeSetVariable(Node*) { TransferNotBuilt("DeserializeSetVariable"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetVariable(Node*) { TransferNotBuilt("SerializeSetVariable"); }
void V2_ScriptStepXML::DeserializeSendMail(Node*) { TransferNotBuilt("DeserializeSendMail"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendMail(Node*) { TransferNotBuilt("SerializeSendMail"); }
void V2_ScriptStepXML::DeserializeGoToRelatedRecord(Node*) { TransferNotBuilt("DeserializeGoToRelatedRecord"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToRelatedRecord(Node*) {
    TransferNotBuilt("SerializeGoToRelatedRecord");
}
void V2_ScriptStepXML::DeserializeURL(Node*) { TransferNotBuilt("DeserializeURL"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeURL(Node*) { TransferNotBuilt("SerializeURL"); }
void V2_ScriptStepXML::DeserializeSetSelection(Node*) { TransferNotBuilt("DeserializeSetSelection"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetSelection(Node*) { TransferNotBuilt("SerializeSetSelection"); }
void V2_ScriptStepXML::DeserializeSetPersistentData(Node*) { TransferNotBuilt("DeserializeSetPersistentData"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetPersistentData(Node*) {
    TransferNotBuilt("SerializeSetPersistentData");
}
void V2_ScriptStepXML::DeserializeDDEExecuteTopic(Node*) { TransferNotBuilt("DeserializeDDEExecuteTopic"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeDDEExecuteTopic(Node*) { TransferNotBuilt("SerializeDDEExecuteTopic"); }
void V2_ScriptStepXML::DeserializePauseResumeOptions(Node*) { TransferNotBuilt("DeserializePauseResumeOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializePauseResumeOptions(Node*) {
    TransferNotBuilt("SerializePauseResumeOptions");
}
void V2_ScriptStepXML::DeserializeSpeakOptions(Node*) { TransferNotBuilt("DeserializeSpeakOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpeakOptions(Node*) { TransferNotBuilt("SerializeSpeakOptions"); }
void V2_ScriptStepXML::DeserializeSendAppleScriptOptions(Node*) {
    TransferNotBuilt("DeserializeSendAppleScriptOptions");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendAppleScriptOptions(Node*) {
    TransferNotBuilt("SerializeSendAppleScriptOptions");
}
void V2_ScriptStepXML::DeserializeEnableAccountBoolean(Node*) { TransferNotBuilt("DeserializeEnableAccountBoolean"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeEnableAccountBoolean(Node*) {
    TransferNotBuilt("SerializeEnableAccountBoolean");
}
void V2_ScriptStepXML::DeserializeResetAccountBoolean(Node*) { TransferNotBuilt("DeserializeResetAccountBoolean"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeResetAccountBoolean(Node*) {
    TransferNotBuilt("SerializeResetAccountBoolean");
}

}  // namespace Zelto
