// The steps that reach beyond the file: mail, other applications, the web, the media player, the devices and sensors
// of the machine, and plug-ins.

#include "engine/script/RunMode.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Slot = StepSlot;

/// The request options of a web step, shown only once there are some.
void AppendCURLOptions(Factory& f, uint32_t argument) {
    // The text is read before the dialog is appended because it decides the visibility: an empty
    // text makes Hide get true, and the entry is in the list but not shown. InsertFromURL and
    // ExecuteURL both come here, so both keep their options in this slot.
    const bool unused = f.Step().GetCalcString(f.List(), Slot::InsertFromURL::kCURLOptions).empty();
    f.AppendCalcDialog({.label = StringId::kStepCURLOptions,
                        .slot = Slot::InsertFromURL::kCURLOptions,
                        .argument = argument,
                        .popover = StringId::kStepSpecifyCURLOptions})
        ->Hide(unused);
}

void SendEvent(Factory& f) {
    f.AppendSendEventLabels();
    f.AppendStepSpecificDialog();
}

void SendMail(Factory& f) {
    f.AppendSendMailSendViaLabel();
    // A server sends without asking anyone.
    const bool viaServer = f.Step().GetNumericData<bool>(f.List(), TFMailOptions::kViaSMTPSlot) ||
                           f.Step().GetNumericData<bool>(f.List(), TFMailOptions::kViaOAuthSlot);
    // Either way of sending through a server is enough to drop the switch. With SMTP off and OAuth
    // on, viaServer is true and the list goes straight on to the mail labels.
    if (!viaServer) f.AppendWithDialogSwitch();
    f.AppendSentMailEmailLabels();
    f.AppendStepSpecificDialog();
}

void SendDDEExecute(Factory& f) {
    f.AppendDDEExecuteLabels();
    f.AppendStepSpecificDialog();
}

void DialPhone(Factory& f) {
    f.AppendWithDialogSwitch();
    f.AppendStandardCalcAsLabel({}, Slot::kMain, true);
    f.AppendStepSpecificDialog();
}

void Speak(Factory& f) {
    f.AppendLabel(f.CalcText(Slot::kMain));
    f.AppendStepSpecificDialog();
}

void PerformAppleScript(Factory& f) {
    f.AppendPerformAppleScriptLabels();
    f.AppendStepSpecificDialog();
}

void OpenURL(Factory& f) {
    f.AppendWithDialogSwitch();
    // The option is marked incompatible when the mode does not include mobile, but it stays in the
    // list.
    f.AppendBoolean({.label = StringId::kStepInExternalBrowser,
                     .flag = StepFlag::OpenURL::kInExternalBrowser,
                     .popover = StringId::kStepInExternalBrowser})
        ->MarkIncompatibleIf(!Factory::ModeIncludes(RunMode::kMobile));
    f.AppendStandardCalcAsLabel({}, Slot::kMain, true);
    f.AppendStepSpecificDialog();
}

void ExecuteSQL(Factory& f) {
    f.AppendWithDialogSwitch();
    f.AppendExecuteSQLLabels();
    f.AppendStepSpecificDialog();
}

void InsertFromURL(Factory& f) {
    f.AppendSelectAllSwitch();
    f.AppendWithDialogSwitch();
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget});
    f.AppendStandardCalcAsLabel({}, Slot::InsertFromURL::kURL, true);
    f.AppendStepSpecificDialog();
    f.AppendVerifyCertificatesSwitch();
    AppendCURLOptions(f, 3);
    // This is a plain label for a flag that is set; when the flag is clear, nothing is shown for
    // it.
    if (f.Has(StepFlag::InsertFromURL::kDontEncodeURL)) f.AppendLabel(StringId::kStepDontEncodeURL);
}

void InsertFromDevice(Factory& f) {
    AppendTargetFieldPicker(f);
    // The label combines the selected device with the step's flags, so the selection alone does
    // not determine its text.
    f.AppendLabel(
        Factory::GetMenuSelectionValue(f.Id(), static_cast<uint16_t>(f.Selection()), f.Step().GetFlags(), true));
    // The step writes its device options into this string, which then becomes a label of its own.
    unistring options;
    f.Step().AppendDeviceOptions(f.List(), options, false);
    f.AppendLabel(options);
    f.AppendInsertFromDeviceList();
}

void PerformWebScript(Factory& f) {
    namespace Web = Slot::PerformWebScript;
    const ScriptStep& step = f.Step();
    // The heading is tested first: if its localized text is empty, the whole object label is left
    // out, fallback included.
    if (const unistring head = Factory::RemoveTrailingColonForLabel(StringId::kStepObjectName); !head.empty()) {
        unistring object = f.CalcText(Web::kObjectName);
        // Without an object name the label shows the localized active object, so that there is a
        // text after the colon.
        if (object.empty())
            object = unistring(Localized(StringId::kStepActiveObject)).CleanupString(unistring::Cleanup::kLabel);
        f.AppendLabel(head + u": " + object);
    }
    // Unlike the object, the function has no fallback, so an empty name gives no label.
    if (const unistring function = f.CalcText(Web::kFunctionName); !function.empty()) {
        unistring head = Factory::RemoveTrailingColonForLabel(StringId::kStepFunctionName);
        f.AppendLabel(head.CleanupString(unistring::Cleanup::kLabel) + u": " + function);
    }
    // The count comes from the file; beyond the last slot there are no parameters to show.
    const int32_t count = std::min(step.GetNumericData<int32_t>(f.List(), Web::kParameterCount), Web::kMaxParameters);
    // The cap above limits just the upper end. A stored zero or a negative count is caught here,
    // and no parameter label is appended.
    if (count > 0) {
        unistring parameters;
        // The parameters lie in consecutive slots. A count of 3 reads kFirstParameter,
        // kFirstParameter + 1 and kFirstParameter + 2 and joins the texts as "a, b, c". The sum is
        // an int, hence the cast back to the slot type.
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) parameters += u", ";
            parameters += step.GetCalcString(f.List(), static_cast<int16_t>(Web::kFirstParameter + i));
        }
        f.AppendLabel(StringId::kStepFunctionParameters, parameters, true);
    }
    f.AppendStepSpecificDialog();
}

void AVPlayerPlay(Factory& f) { f.AppendAVPlayerPlay(); }

void AVPlayerSetPlaybackState(Factory& f) { f.AppendPausedPlayingStoppedList(); }

void AVPlayerSetOptions(Factory& f) { f.AppendAVPlayerSetOptions(); }

void InstallRegionMonitor(Factory& f) { f.AppendInstallMonitorRegionParameters(); }

void PlugIn(Factory& f) { f.AppendExternalPluginScriptStepOptions(); }

void ConfigureLocalNotification(Factory& f) { f.AppendLocalNotificationOptions(); }

void ConfigureNFCReading(Factory& f) { f.AppendConfigureNFCOptions(); }

void ConfigureCoreMLModel(Factory& f) { f.AppendConfigureCoreMLModelParameters(); }

void TriggerConnection(Factory& f) {
    namespace Connection = Slot::TriggerConnection;
    // The step's own dialog comes first here, ahead of the values that it sets.
    f.AppendStepSpecificDialog();
    f.AppendCalcDialog({.label = StringId::kStepJSONData,
                        .slot = Connection::kJSONData,
                        .argument = 2,
                        .importance = kAlways,
                        .popover = StringId::kStepJSONData});
    // The connection's dialog sets these two.
    f.AppendCalcDialog(
         {.label = StringId::kStepURL, .slot = Connection::kURL, .argument = 0, .popover = StringId::kStepURL})
        ->Hide();
    f.AppendCalcDialog({.label = StringId::kStepConnectionAuthentication,
                        .slot = Connection::kAuthentication,
                        .argument = 0,
                        .popover = StringId::kStepConnectionAuthentication})
        ->Hide();
    // The target takes argument 3, apart from the JSON data with 2 and the two hidden entries with
    // 0.
    f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = StringId::kStepTarget, .argument = 3});
}

// The URL and the cURL options use the slots of InsertFromURL. Moving those slots for one step
// moves them for the other as well.
void ExecuteURL(Factory& f) {
    f.AppendStepSpecificDialog();
    f.AppendStandardCalcAsLabel({}, Slot::InsertFromURL::kURL, true);
    f.AppendScriptPickerDialog_SpecifyScriptCheckbox({.label = StringId::kStepSpecifyScript, .argument = 2});
    f.AppendVerifyCertificatesSwitch();
    AppendCURLOptions(f, 3);
}

// Each id is paired with the function that fills its list. The functions have internal linkage, so
// leaving out a row cuts a step off from its function.
constexpr Entry kSteps[] = {
    {StepId::kSendEvent, SendEvent},
    {StepId::kSendMail, SendMail},
    {StepId::kSendDDEExecute, SendDDEExecute},
    {StepId::kDialPhone, DialPhone},
    {StepId::kSpeak, Speak},
    {StepId::kPerformAppleScript, PerformAppleScript},
    {StepId::kOpenURL, OpenURL},
    {StepId::kExecuteSQL, ExecuteSQL},
    {StepId::kInsertFromURL, InsertFromURL},
    {StepId::kInsertFromDevice, InsertFromDevice},
    {StepId::kPerformWebScript, PerformWebScript},
    {StepId::kAVPlayerPlay, AVPlayerPlay},
    {StepId::kAVPlayerSetPlaybackState, AVPlayerSetPlaybackState},
    {StepId::kAVPlayerSetOptions, AVPlayerSetOptions},
    {StepId::kInstallRegionMonitor, InstallRegionMonitor},
    {StepId::kPlugIn, PlugIn},
    {StepId::kConfigureLocalNotification, ConfigureLocalNotification},
    {StepId::kConfigureNFCReading, ConfigureNFCReading},
    {StepId::kConfigureCoreMLModel, ConfigureCoreMLModel},
    {StepId::kTriggerConnection, TriggerConnection},
    {StepId::kExecuteURL, ExecuteURL},
};

}  // namespace

// Callers get a view of the static table, which outlives them.
std::span<const Entry> DeviceSteps() { return kSteps; }

}  // namespace Zelto::StepLists
