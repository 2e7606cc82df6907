// The parameters of the steps that set up something on the device that runs the script: region monitoring, local
// notifications, reading NFC tags and on-device models. Each starts with what to do, and shows only what that needs.

#include <span>

#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = Declare::Importance;

/// A calculation that a check box turns on.
struct OptionalCalculation {
    // The fields are in the order in which the tables below fill them, without names. Label and
    // flag, or flag and slot, are easily swapped when a row is added.
    ResourceId label;
    uint32_t flag;
    int16_t slot;
    DBDataType type;
};

// The first parameter of each step here. The callers read the same slot again through StoreDefault
// to decide what else to append, so both calls must name the same slot.
void AppendActionList(ParameterListFactory& f, ResourceId label, int16_t slot, ParameterListFactory::Choices choices) {
    f.AppendValueList({.label = Localized(label), .slot = slot, .readThrough = true}, choices);
}

ParameterListFactory::DialogPtr AppendOptional(ParameterListFactory& f, const OptionalCalculation& calculation) {
    // The dialog is returned so that a caller can adjust it further, as the notification step does
    // with its last option.
    return f.AppendCalcDialog_withCheckbox(
        {.label = calculation.label, .flag = calculation.flag, .slot = calculation.slot, .type = calculation.type});
}

void AppendOptionals(ParameterListFactory& f, std::span<const OptionalCalculation> calculations) {
    // The order of the table is the order in the editor line.
    for (const auto& calculation : calculations) AppendOptional(f, calculation);
}

/// The script that runs when the event happens, and its parameter.
void AppendEventScript(ParameterListFactory& f) {
    f.AppendScriptPickerDialog_SpecifyScriptCheckbox({.label = StringId::kStepScript});
    // The script's parameter takes the main slot in all three steps that call this, so their own
    // options have to use other slots.
    f.AppendStandardCalcAsLabel({}, StepSlot::kMain);
}

}  // namespace

// Lists the action and the name for every kind of region, then stops for kClear. The other actions
// add the script and its parameter, followed by the calculations that fit the region.
void ParameterListFactory::AppendInstallMonitorRegionParameters() {
    namespace Flag = StepFlag::RegionMonitor;
    namespace Slot = StepSlot::RegionMonitor;
    namespace Region = StepChoice::Region;
    AppendActionList(*this, StringId::kStepMonitor, Slot::kAction,
                     {{Region::kBeacon, StringId::kStepMonitorBeacon},
                      {Region::kGeofence, StringId::kStepMonitorGeofence},
                      {Region::kClear, StringId::kStepMonitorClear}});
    AppendOptional(*this, {StringId::kStepRegionName, Flag::kName, Slot::kName, DBDataType::kText});
    // Falls back to a beacon when the step has no action yet, so a new step lists the beacon's
    // options.
    const int32_t region = StoreDefault(Slot::kAction, Region::kBeacon);
    if (region == Region::kClear) return;
    AppendEventScript(*this);
    // Beacon and geofence options exclude each other. An action that is neither of the two and not
    // kClear ends up with the script alone.
    if (region == Region::kBeacon) {
        constexpr OptionalCalculation kBeacon[] = {
            {StringId::kStepBeaconUUID, Flag::kBeaconUUID, Slot::kBeaconUUID, DBDataType::kText},
            {StringId::kStepBeaconMajor, Flag::kBeaconMajor, Slot::kBeaconMajor, DBDataType::kNumber},
            {StringId::kStepBeaconMinor, Flag::kBeaconMinor, Slot::kBeaconMinor, DBDataType::kNumber},
        };
        AppendOptionals(*this, kBeacon);
    } else if (region == Region::kGeofence) {
        constexpr OptionalCalculation kGeofence[] = {
            {StringId::kStepLatitude, Flag::kLatitude, Slot::kLatitude, DBDataType::kNumber},
            {StringId::kStepLongitude, Flag::kLongitude, Slot::kLongitude, DBDataType::kNumber},
            {StringId::kStepRadius, Flag::kRadius, Slot::kRadius, DBDataType::kNumber},
        };
        AppendOptionals(*this, kGeofence);
    }
}

// Clearing needs only the action and the name that identifies the notification. Queueing adds the
// script, the nine calculations of the table and, last, the foreground option.
void ParameterListFactory::AppendLocalNotificationOptions() {
    namespace Flag = StepFlag::LocalNotification;
    namespace Slot = StepSlot::LocalNotification;
    namespace Action = StepChoice::Notification;
    AppendActionList(
        *this, StringId::kStepNotificationAction, Slot::kAction,
        {{Action::kQueue, StringId::kStepNotificationQueue}, {Action::kClear, StringId::kStepNotificationClear}});
    AppendOptional(*this, {StringId::kStepNotificationName, Flag::kName, Slot::kName, DBDataType::kText});
    // Tests for kQueue rather than kClear, so an unknown action also gets the short list. A step
    // without an action counts as queueing.
    if (StoreDefault(Slot::kAction, Action::kQueue) != Action::kQueue) return;
    AppendEventScript(*this);
    // The labels of the buttons come before what each of them does.
    constexpr OptionalCalculation kContent[] = {
        {StringId::kStepNotificationDelay, Flag::kDelay, Slot::kDelay, DBDataType::kNumber},
        {StringId::kStepNotificationTitle, Flag::kTitle, Slot::kTitle, DBDataType::kText},
        {StringId::kStepNotificationBody, Flag::kBody, Slot::kBody, DBDataType::kText},
        {StringId::kStepButton1Label, Flag::kButton1Label, Slot::kButton1Label, DBDataType::kText},
        {StringId::kStepButton2Label, Flag::kButton2Label, Slot::kButton2Label, DBDataType::kText},
        {StringId::kStepButton3Label, Flag::kButton3Label, Slot::kButton3Label, DBDataType::kText},
        {StringId::kStepButton1Foreground, Flag::kButton1Foreground, Slot::kButton1Foreground, DBDataType::kNumber},
        {StringId::kStepButton2Foreground, Flag::kButton2Foreground, Slot::kButton2Foreground, DBDataType::kNumber},
        {StringId::kStepButton3Foreground, Flag::kButton3Foreground, Slot::kButton3Foreground, DBDataType::kNumber},
    };
    AppendOptionals(*this, kContent);
    // Kept out of the table because AppendOptionals drops the returned dialog, which is needed
    // here to mark the option as incompatible when the mode does not include mobile.
    AppendOptional(*this, {StringId::kStepShowInForeground, Flag::kShowInForeground, Slot::kShowInForeground,
                           DBDataType::kBoolean})
        ->MarkIncompatibleIf(!ModeIncludes(RunMode::kMobile));
}

void ParameterListFactory::AppendConfigureNFCOptions() {
    namespace Flag = StepFlag::NFCReading;
    namespace Slot = StepSlot::NFCReading;
    namespace Action = StepChoice::NFC;
    AppendActionList(*this, StringId::kStepNFCAction, Slot::kAction,
                     {{Action::kRead, StringId::kStepNFCRead}, {Action::kCancel, StringId::kStepNFCCancel}});
    // Cancelling has nothing to set, so the action is then the only parameter. A step without an
    // action counts as reading and gets the script and the three options, too.
    if (StoreDefault(Slot::kAction, Action::kRead) != Action::kRead) return;
    AppendEventScript(*this);
    constexpr OptionalCalculation kReading[] = {
        {StringId::kStepNFCTimeout, Flag::kTimeout, Slot::kTimeout, DBDataType::kNumber},
        {StringId::kStepNFCReadMultiple, Flag::kReadMultiple, Slot::kReadMultiple, DBDataType::kNumber},
        {StringId::kStepNFCJSONOutput, Flag::kJSONOutput, Slot::kJSONOutput, DBDataType::kNumber},
    };
    AppendOptionals(*this, kReading);
}

void ParameterListFactory::AppendConfigureCoreMLModelParameters() {
    namespace Slot = StepSlot::CoreML;
    namespace Operation = StepChoice::CoreML;
    AppendActionList(*this, StringId::kStepDeviceModelOperation, Slot::kOperation,
                     {{Operation::kUninstall, StringId::kStepDeviceModelUnload},
                      {Operation::kVision, StringId::kStepDeviceModelVision},
                      {Operation::kGeneral, StringId::kStepDeviceModelGeneral}});
    // Appended before the operation is tested, because removing a model needs its name as well.
    // kAlways shows the label even while no name has been entered.
    AppendCalcDialog({.label = StringId::kStepDeviceModelName, .slot = Slot::kName, .importance = Importance::kAlways});
    // A model that is being removed needs no source.
    if (StoreDefault(Slot::kOperation, Operation::kUninstall) == Operation::kUninstall) return;
    AppendDialog(ScriptStepParameter::ParameterDialogType::kField,
                 {.label = StringId::kStepDeviceModelFrom, .argument = 2});
}

}  // namespace Zelto
