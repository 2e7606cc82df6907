#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the media player, region monitor, notification, NFC and model forms.

void V2_ScriptStepXML::DeserializeAVPlayerPlay(Node*) { TransferNotBuilt("DeserializeAVPlayerPlay"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeAVPlayerPlay(Node*) { TransferNotBuilt("SerializeAVPlayerPlay"); }
void V2_ScriptStepXML::DeserializeAVPlayerSetOptions(Node*) { TransferNotBuilt("DeserializeAVPlayerSetOptions"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeAVPlayerSetOptions(Node*) {
    TransferNotBuilt("SerializeAVPlayerSetOptions");
}
void V2_ScriptStepXML::DeserializeConfigureRegionMonitorScript(Node*) {
    TransferNotBuilt("DeserializeConfigureRegionMonitorScript");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureRegionMonitorScript(Node*) {
    TransferNotBuilt("SerializeConfigureRegionMonitorScript");
}
void V2_ScriptStepXML::DeserializeConfigureLocalNotification(Node*) {
    TransferNotBuilt("DeserializeConfigureLocalNotification");
}
ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureLocalNotification(Node*) {
    TransferNotBuilt("SerializeConfigureLocalNotification");
}
void V2_ScriptStepXML::DeserializeNFCTagReader(Node*) { TransferNotBuilt("DeserializeNFCTagReader"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeNFCTagReader(Node*) { TransferNotBuilt("SerializeNFCTagReader"); }
void V2_ScriptStepXML::DeserializeConfigureCoreML(Node*) { TransferNotBuilt("DeserializeConfigureCoreML"); }
ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureCoreML(Node*) { TransferNotBuilt("SerializeConfigureCoreML"); }

}  // namespace Zelto
