#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateAVPlayerOptions.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateAVPlayerOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateAVPlayerOptions");
}

// TODO(xml/classic/steps): build GenerateInstallMonitorOptions.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateInstallMonitorOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateInstallMonitorOptions");
}

// TODO(xml/classic/steps): build GenerateLocalNotificationOptions.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateLocalNotificationOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateLocalNotificationOptions");
}

// TODO(xml/classic/steps): build GenerateNFCOptions.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateNFCOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateNFCOptions");
}

// TODO(xml/classic/steps): build GenerateConfigureCoreMLModel.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateConfigureCoreMLModel(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateConfigureCoreMLModel");
}

// TODO(xml/classic/steps): build GeneratePSOSWithCallbackScript.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GeneratePSOSWithCallbackScript(XMLScriptStep&, TF_XML_Result*, bool) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GeneratePSOSWithCallbackScript");
}

// TODO(xml/classic/steps): build GenerateExecuteUrlWithCallbackScript.
TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateExecuteUrlWithCallbackScript(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GenerateExecuteUrlWithCallbackScript");
}

// TODO(xml/classic/steps): build GetAvPlayerOptions.
void MediaDeviceAndCallbackStepOptions::GetAvPlayerOptions(XMLIScriptStep&, const TF_XML_Result*, AVPlayerPart) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetAvPlayerOptions");
}

// TODO(xml/classic/steps): build GetMonitorOptions.
void MediaDeviceAndCallbackStepOptions::GetMonitorOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetMonitorOptions");
}

// TODO(xml/classic/steps): build GetLocalNotificationOptions.
void MediaDeviceAndCallbackStepOptions::GetLocalNotificationOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetLocalNotificationOptions");
}

// TODO(xml/classic/steps): build GetNFCOptions.
void MediaDeviceAndCallbackStepOptions::GetNFCOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetNFCOptions");
}

// TODO(xml/classic/steps): build GetConfigureCoreMLOptions.
void MediaDeviceAndCallbackStepOptions::GetConfigureCoreMLOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetConfigureCoreMLOptions");
}

// TODO(xml/classic/steps): build GetPSOSwithCallbackCallbackScript.
void MediaDeviceAndCallbackStepOptions::GetPSOSwithCallbackCallbackScript(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetPSOSwithCallbackCallbackScript");
}

// TODO(xml/classic/steps): build GetExecuteUrlwithCallbackCallbackScript.
void MediaDeviceAndCallbackStepOptions::GetExecuteUrlwithCallbackCallbackScript(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("MediaDeviceAndCallbackStepOptions::GetExecuteUrlwithCallbackCallbackScript");
}

}  // namespace Zelto
