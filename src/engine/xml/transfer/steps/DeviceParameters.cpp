/*
 * Moves the settings of media player, region monitor, notification, NFC and machine learning steps
 * between the step's slots and XML parameters. Constant tables pair a parameter type with a flag,
 * a slot and a form; one method writes such a row, another reads it, and the step methods choose
 * the tables. For monitors, notifications and NFC reading, the kind or action is written last,
 * which puts it first in the document, and the readers depend on meeting it before the options it
 * governs. The table-driven walks stop after a set number of parameters. The list of accepted
 * types at the end draws on the same tables.
 */
#include <span>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

// Used where the node that holds the calculation has already been found, as in a media source.
// Table rows pass their own type as the name instead.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

}  // namespace

/// One option of a device step: a calculation, a switch kept as a list value, or a list value with a label.
struct V2_ScriptStepXML::DeviceItem {
    // Decides the XML shape and the storage. A switch travels as a Boolean child and a list as a
    // List child with a number, yet both are kept as list values in the step.
    enum Form : uint8_t { kCalculation, kSwitch, kList };
    /// A label of one value of a list item.
    struct ValueLabel {
        int32_t value;
        ResourceId label;
    };

    // Also serves as the name of the calculation when the form is kCalculation.
    std::u16string_view type;
    Form form;
    uint32_t flag;  ///< 0: written whatever the flags, and read without setting one.
    int16_t slot;
    // Handed to the calculation writer only. Reading does not consult it, and switches and lists
    // leave it at kNone.
    DBDataType dataType = DBDataType::kNone;
    // Needed for writing alone, since reading takes the number and not the label.
    std::span<const ValueLabel> labels = {};
};

namespace {

using DeviceItem = V2_ScriptStepXML::DeviceItem;
using ValueLabel = DeviceItem::ValueLabel;

// A value that has no entry gives an empty label. The callers still write the number beside it, so
// the value itself is not lost.
unistring LabelOf(std::span<const ValueLabel> labels, int32_t value) {
    for (const ValueLabel& entry : labels) {
        if (entry.value == value) return ScriptStepXML::Label(entry.label.id);
    }
    return {};
}

namespace AV = StepFlag::AVPlayer;
namespace AVSlot = StepSlot::AVPlayer;
namespace Monitor = StepFlag::RegionMonitor;
namespace MonitorSlot = StepSlot::RegionMonitor;
namespace Note = StepFlag::LocalNotification;
namespace NoteSlot = StepSlot::LocalNotification;
namespace NFC = StepFlag::NFCReading;
namespace NFCSlot = StepSlot::NFCReading;
using Form = DeviceItem::Form;
using Type = DBDataType;

// In this and the following label tables, the number is what the step and the document store. Row
// order has no effect, but a changed number would give stored values another label.
constexpr ValueLabel kPresentationLabels[] = {{0, StringId::kStepStartFullScreen},
                                              {1, StringId::kStepStartEmbedded},
                                              {2, StringId::kStepFullScreenOnly},
                                              {3, StringId::kStepAudioOnly},
                                              {4, StringId::kStepEmbeddedOnly}};
constexpr ValueLabel kZoomLabels[] = {{0, StringId::kStepMediaFit},      {1, StringId::kStepMediaFill},
                                      {2, StringId::kStepMediaStretch},  {3, StringId::kStepMediaFitOnly},
                                      {4, StringId::kStepMediaFillOnly}, {5, StringId::kStepMediaStretchOnly}};
constexpr ValueLabel kSequenceLabels[] = {
    {0, StringId::kStepSequenceNone}, {1, StringId::kStepSequenceNext}, {2, StringId::kStepSequencePrevious}};
// The numbers have to agree with kBeaconMonitor, kGeofenceMonitor and kClearMonitor, which steer
// the writer and the reader.
constexpr ValueLabel kMonitorLabels[] = {
    {0, StringId::kStepMonitorBeacon}, {1, StringId::kStepMonitorGeofence}, {2, StringId::kStepMonitorClear}};
// Value 0, here and in the NFC table, is the one that kScheduleAction compares against.
constexpr ValueLabel kNotificationLabels[] = {{0, StringId::kStepNotificationQueue},
                                              {1, StringId::kStepNotificationClear}};
constexpr ValueLabel kNFCLabels[] = {{0, StringId::kStepNFCRead}, {1, StringId::kStepNFCCancel}};

// The media player's options, shared by Play Media and Set Media Player Options
constexpr DeviceItem kEnd{kXMLEngine_End_Tag, Form::kCalculation, AV::kEndOffset, AVSlot::kEndOffset, Type::kNumber};
constexpr DeviceItem kStart{kXMLEngine_Start_Tag, Form::kCalculation, AV::kStartOffset, AVSlot::kStartOffset,
                            Type::kNumber};
constexpr DeviceItem kPosition{kXMLEngine_position_Attribute, Form::kCalculation, AV::kPosition, AVSlot::kPosition,
                               Type::kNumber};
constexpr DeviceItem kVolume{kXMLEngine_Volume_Tag, Form::kCalculation, AV::kVolume, AVSlot::kVolume, Type::kNumber};
constexpr DeviceItem kHide{kXMLEngine_Hide_Tag, Form::kSwitch, AV::kHideControls, AVSlot::kHideControls};
constexpr DeviceItem kDisableInteraction{kXMLEngine_DisableInteraction_Tag, Form::kSwitch, AV::kDisableInteraction,
                                         AVSlot::kDisableInteraction};
constexpr DeviceItem kDisableExternalControls{kXMLEngine_DisableExternalControls_Tag, Form::kSwitch,
                                              AV::kDisableExternalControls, AVSlot::kDisableExternalControls};
constexpr DeviceItem kPauseInBackground{kXMLEngine_PauseInBackground_Tag, Form::kSwitch, AV::kPauseInBackground,
                                        AVSlot::kPauseInBackground};
// Kept out of the two tables below because it needs steps of its own: writing can fall back on an
// older slot, and reading is followed by UpdateAVPlayerPresentationPos.
constexpr DeviceItem kPresentation{kXMLEngine_Presentation_Tag, Form::kList, AV::kPresentation,
                                   AVSlot::kPresentation,       Type::kNone, kPresentationLabels};
constexpr DeviceItem kZoom{kXMLEngine_Zoom_Tag, Form::kList, AV::kZoom, AVSlot::kZoom, Type::kNone, kZoomLabels};
constexpr DeviceItem kSequence{kXMLEngine_Sequence_Tag, Form::kList, AV::kSequence,
                               AVSlot::kSequence,       Type::kNone, kSequenceLabels};

/// In the order of writing, which the document reverses; Presentation and Source are written after them.
constexpr DeviceItem kPlayItems[] = {kEnd, kStart, kPosition, kHide, kDisableInteraction};
// Contains the five rows of kPlayItems too, so an option such as the start offset has the same
// flag and slot in both steps.
constexpr DeviceItem kOptionItems[] = {
    kSequence,          kZoom, kVolume, kEnd, kStart, kPosition, kPauseInBackground, kDisableExternalControls, kHide,
    kDisableInteraction};

// Configure Region Monitor Script
constexpr DeviceItem kMonitorName{kXMLEngine_Name_Tag, Form::kCalculation, Monitor::kName, MonitorSlot::kName,
                                  Type::kText};
// Written as radius, longitude, latitude, so latitude comes first in the document. The reader
// searches either these rows or the beacon rows, by the kind it holds at that moment.
constexpr DeviceItem kGeofenceItems[] = {
    {kXMLEngine_Radius_Tag, Form::kCalculation, Monitor::kRadius, MonitorSlot::kRadius, Type::kNumber},
    {kXMLEngine_Longitude_Tag, Form::kCalculation, Monitor::kLongitude, MonitorSlot::kLongitude, Type::kNumber},
    {kXMLEngine_Latitude_Tag, Form::kCalculation, Monitor::kLatitude, MonitorSlot::kLatitude, Type::kNumber}};
constexpr DeviceItem kBeaconItems[] = {
    {kXMLEngine_Minor_Tag, Form::kCalculation, Monitor::kBeaconMinor, MonitorSlot::kBeaconMinor, Type::kText},
    {kXMLEngine_Major_Tag, Form::kCalculation, Monitor::kBeaconMajor, MonitorSlot::kBeaconMajor, Type::kNumber},
    {kXMLEngine_UUID_Tag, Form::kCalculation, Monitor::kBeaconUUID, MonitorSlot::kBeaconUUID, Type::kNumber}};
// Also the kind assumed when the step has no list value for its action.
constexpr int32_t kBeaconMonitor = 0;
constexpr int32_t kGeofenceMonitor = 1;
// Keeps the name, but takes no script and no geofence or beacon options in either direction.
constexpr int32_t kClearMonitor = 2;

// Configure Local Notification
constexpr DeviceItem kNotificationName{kXMLEngine_Name_Tag, Form::kCalculation, Note::kName, NoteSlot::kName,
                                       Type::kText};
// These rows apply to scheduling only; the name is a separate item because it goes with every
// action. The buttons are written from 3 down to 1 and so appear as 1 to 3 in the document.
constexpr DeviceItem kNotificationItems[] = {
    {u"ShowInForeground", Form::kCalculation, Note::kShowInForeground, NoteSlot::kShowInForeground, Type::kBoolean},
    {u"Button3Foreground", Form::kCalculation, Note::kButton3Foreground, NoteSlot::kButton3Foreground, Type::kNumber},
    {u"Button2Foreground", Form::kCalculation, Note::kButton2Foreground, NoteSlot::kButton2Foreground, Type::kNumber},
    {u"Button1Foreground", Form::kCalculation, Note::kButton1Foreground, NoteSlot::kButton1Foreground, Type::kNumber},
    {u"Button3Label", Form::kCalculation, Note::kButton3Label, NoteSlot::kButton3Label, Type::kText},
    {u"Button2Label", Form::kCalculation, Note::kButton2Label, NoteSlot::kButton2Label, Type::kText},
    {u"Button1Label", Form::kCalculation, Note::kButton1Label, NoteSlot::kButton1Label, Type::kText},
    {kXMLEngine_Body_Tag, Form::kCalculation, Note::kBody, NoteSlot::kBody, Type::kText},
    {kXMLEngine_Title_Tag, Form::kCalculation, Note::kTitle, NoteSlot::kTitle, Type::kText},
    {kXMLEngine_Delay_Tag, Form::kCalculation, Note::kDelay, NoteSlot::kDelay, Type::kNumber}};

// NFC Tag Reader
constexpr DeviceItem kNFCItems[] = {
    {kXMLEngine_ReadMultiple_Tag, Form::kCalculation, NFC::kReadMultiple, NFCSlot::kReadMultiple, Type::kNumber},
    {kXMLEngine_JSONOutput_Tag, Form::kCalculation, NFC::kJSONOutput, NFCSlot::kJSONOutput, Type::kNumber},
    {kXMLEngine_Timeout_Tag, Form::kCalculation, NFC::kTimeout, NFCSlot::kTimeout, Type::kNumber}};

/// The action of notifications and NFC reading that takes the script and the options.
constexpr int32_t kScheduleAction = 0;

// How many parameters each reader acts on at most.
constexpr int kPlayLimit = 7;
// The ten rows of kOptionItems plus Presentation; likewise, kPlayLimit is five rows plus
// Presentation and Source. A new row needs a higher limit, or a document that uses every option is
// cut one short.
constexpr int kOptionsLimit = 11;
// Three geofence and three beacon rows, plus the kind, the name and the script.
constexpr int kMonitorLimit = 9;
// Ten rows plus the action, the name and the script.
constexpr int kNotificationLimit = 13;
constexpr int kNFCLimit = 12;

/// The names of the operations of Configure Machine Learning Model.
unistring ModelOperationName(int32_t operation) {
    // These are fixed words of the XML vocabulary, not step labels. An unknown operation gets an
    // empty name, though its number is still written.
    switch (operation) {
        case 0: return unistring(kXMLEngine_uninstall_Attribute);
        case 1: return unistring(kXMLEngine_vision_Attribute);
        case 2: return unistring(kXMLEngine_general_Attribute);
        default: return {};
    }
}

/// Play Media's source: a layout object, a field or a URL.
constexpr int16_t kSourceLayoutObject = 0;
// The source is kept in the step's external ID, unlike the kinds and actions of the other steps
// here, which are list values.
constexpr int16_t kSourceField = 1;
constexpr int16_t kSourceURL = 2;

// The result points into the table, which has static storage, and is null for a type without a
// row. The comparison ignores case, and the first match wins.
const DeviceItem* FindItem(std::span<const DeviceItem> items, const unistring& type) {
    for (const DeviceItem& item : items) {
        if (type.CaseInsensitiveEqual(item.type)) return &item;
    }
    return nullptr;
}

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializeListValueSwitch(Node* element, View type, int16_t slot) {
    int32_t value = 0;
    // Fetched before anything is added, so a slot that cannot be read leaves no empty parameter
    // behind. Any value but 0 is written as true: a stored 7 comes back from ReadDeviceItem as 1.
    if (mStep.GetListValue(mList, slot, value) != Error::kNone) return nullptr;
    Node* parameter = AddParameter(element, type);
    Node* item = mXML->AddChild(kXMLEngine_Boolean_Value, {}, parameter);
    SetAttribute(kXMLEngine_type_Attribute, type, item);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(value != 0), item);
    return parameter;
}

void V2_ScriptStepXML::WriteDeviceItems(std::span<const DeviceItem> items, Node* element) {
    // The document reverses the order of writing, so a table lists its last parameter first.
    for (const DeviceItem& item : items) WriteDeviceItem(item, element);
}

void V2_ScriptStepXML::WriteDeviceItem(const DeviceItem& item, Node* element) {
    // The flag, and not the slot, says that an option is in use: with the flag unset, the option
    // is skipped even if its slot holds a value.
    if (item.flag != 0 && !mStep.Has(item.flag)) return;
    switch (item.form) {
        case Form::kCalculation: SerializeCalculation(element, item.dataType, item.slot, unistring(item.type)); break;
        case Form::kSwitch: SerializeListValueSwitch(element, item.type, item.slot); break;
        case Form::kList: {
            int32_t value = 0;
            // When the value cannot be read, the parameter is left out, so the initial 0 is not
            // mistaken for a setting.
            if (mStep.GetListValue(mList, item.slot, value) == Error::kNone) {
                SerializeListValueItem(element, item.type, value, LabelOf(item.labels, value));
            }
            break;
        }
    }
}

void V2_ScriptStepXML::ReadDeviceItem(const DeviceItem& item, Node* parameter, Node* element) {
    // WriteDeviceItem skips a row whose flag is unset, so without this an option just read would
    // be missing when the step is written again.
    if (item.flag != 0) {
        mStep.SetFlag(item.flag, true);
        MarkModified();
    }
    switch (item.form) {
        // Works from the whole element and the row's type, whereas the two forms below read a
        // child of the parameter at hand.
        case Form::kCalculation: DeserializeCalculation(element, item.slot, unistring(item.type)); break;
        case Form::kSwitch: {
            const Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, parameter);
            // A false switch is stored as 0 and not ignored; together with the flag set above, it
            // is written out again as an explicit false.
            mStep.SetListValue(mList, item.slot, IsTrue(kXMLEngine_value_Attribute, value) ? 1 : 0);
            break;
        }
        case Form::kList: {
            const Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, parameter);
            mStep.SetListValue(mList, item.slot,
                               static_cast<int32_t>(AttributeNumber(kXMLEngine_value_Attribute, list)));
            break;
        }
    }
}

// Play Media and Set Media Player Options

void V2_ScriptStepXML::SerializeMediaPresentation(Node* element) {
    if (!mStep.Has(AV::kPresentation)) return;
    int32_t value = 0;
    // The older slot is tried only after the current one fails, and nothing is written when both
    // do. With 3 in the older slot alone, the document gets 3 with the audio-only label.
    if (mStep.GetListValue(mList, AVSlot::kPresentation, value) != Error::kNone &&
        mStep.GetListValue(mList, AVSlot::kOldPresentation, value) != Error::kNone) {
        return;
    }
    SerializeListValueItem(element, kXMLEngine_Presentation_Tag, value, LabelOf(kPresentationLabels, value));
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeAVPlayerPlay(Node* element) {
    if (!element || !mXML) return nullptr;
    // Has to run before InnerForm is set up below, because these calculations are named by their
    // row's type and not by kCalculationName.
    WriteDeviceItems(kPlayItems, element);
    SerializeMediaPresentation(element);

    // The Source tag is used twice, as the parameter's type and as the child that carries the type
    // attribute and the contents. ReadMediaSource descends the same way.
    Node* source = mXML->AddChild(kXMLEngine_Source_Tag, {}, AddParameter(element, kXMLEngine_Source_Tag));
    InnerForm inner(*this);
    switch (mStep.GetExternalID()) {
        case kSourceURL:
            SerializeCalculation(source, DBDataType::kText, AVSlot::kURL, kCalculationName);
            SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_URL_Tag, source);
            break;
        case kSourceField:
            SerializeSpecifyField(source);
            SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_FieldReference_Tag, source);
            break;
        case kSourceLayoutObject:
            SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_LayoutObject_Tag, source);
            // Without a data key the object's repetition and name are left out, and the source
            // carries only its type.
            if (mStep.HasDataKey()) {
                Older().SerializeRepetitionCalc_INTERNAL(mXML->AddChild(kXMLEngine_repetition_Attribute, {}, source),
                                                         AVSlot::kRepetition);
                SerializeCalculation(mXML->AddChild(kXMLEngine_Name_Tag, {}, source), DBDataType::kText,
                                     AVSlot::kObjectName, kCalculationName);
            }
            break;
        // Reached by an external ID outside the three sources; the Source node is still written,
        // with no contents.
        default: SetAttribute(kXMLEngine_type_Attribute, {}, source); break;
    }
    return element;
}

void V2_ScriptStepXML::ReadMediaSource(Node* parameter) {
    // Mirrors the switch in SerializeAVPlayerPlay, but goes by the type attribute and sets the
    // external ID from it.
    Node* source = mXML->GetNextChildByName(kXMLEngine_Source_Tag, parameter);
    if (!source) return;
    InnerForm inner(*this);
    const unistring type = Attribute(kXMLEngine_type_Attribute, source);
    if (type.CaseInsensitiveEqual(kXMLEngine_LayoutObject_Tag)) {
        mStep.SetExternalID(kSourceLayoutObject);
        DeserializeCalculation(mXML->GetNextChildByName(kXMLEngine_Name_Tag, source), AVSlot::kObjectName,
                               kCalculationName);
        // The repetition is optional, and its slot is left alone when the document has none.
        if (Node* repetition = mXML->GetNextChildByName(kXMLEngine_repetition_Attribute, source)) {
            Older().DeserializeRepetitionCalc_INTERNAL(repetition, AVSlot::kRepetition);
        }
    } else if (type.CaseInsensitiveEqual(kXMLEngine_FieldReference_Tag)) {
        mStep.SetExternalID(kSourceField);
        DeserializeSpecifyField(source);
    } else if (type.CaseInsensitiveEqual(kXMLEngine_URL_Tag)) {
        mStep.SetExternalID(kSourceURL);
        DeserializeCalculation(source, AVSlot::kURL, kCalculationName);
    } else {
        // An unrecognized type changes nothing and does not mark the step as modified here.
        return;
    }
    MarkModified();
}

void V2_ScriptStepXML::ReadMediaItems(Node* element, std::span<const DeviceItem> items, int limit) {
    // Shared by both player steps, which differ in table and limit. Only parameters that were
    // acted on count: an unknown type does not use up the limit, but a repeated one does.
    if (!element || !mStep.IsStepIDValid()) return;
    int acted = 0;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node && acted < limit;
         node = node->next) {
        // The loop starts at the first parameter and then follows plain siblings, so nodes with
        // other names have to be stepped over.
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_Presentation_Tag)) {
            ReadDeviceItem(kPresentation, node, element);
            // Comes after ReadDeviceItem so that the new presentation is already stored in the
            // step.
            mStep.UpdateAVPlayerPresentationPos(mList);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Source_Tag) && mStep.Id() == StepId::kAVPlayerPlay) {
            // Reached by Play Media only. For Set Media Player Options a Source parameter goes on
            // to the table search, finds no row and is passed over.
            ReadMediaSource(node);
        } else if (const DeviceItem* item = FindItem(items, type)) {
            ReadDeviceItem(*item, node, element);
        } else {
            continue;
        }
        ++acted;
    }
}

void V2_ScriptStepXML::DeserializeAVPlayerPlay(Node* element) { ReadMediaItems(element, kPlayItems, kPlayLimit); }

ScriptStepXML::Node* V2_ScriptStepXML::SerializeAVPlayerSetOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteDeviceItems(kOptionItems, element);
    // Written after the table, so Presentation comes ahead of the other options in the document.
    SerializeMediaPresentation(element);
    return element;
}

void V2_ScriptStepXML::DeserializeAVPlayerSetOptions(Node* element) {
    ReadMediaItems(element, kOptionItems, kOptionsLimit);
}

// Configure Region Monitor Script

ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureRegionMonitorScript(Node* element) {
    if (!element || !mXML) return nullptr;
    // The kind picks the options. An unlisted kind such as 5 writes the script, the name and the
    // number 5 with an empty label, but no geofence or beacon options.
    const int32_t kind = mStep.GetListValueOr(mList, MonitorSlot::kAction, kBeaconMonitor);
    if (kind == kGeofenceMonitor) WriteDeviceItems(kGeofenceItems, element);
    if (kind == kBeaconMonitor) WriteDeviceItems(kBeaconItems, element);
    if (kind != kClearMonitor) SerializeSpecifyScript(element, 0);
    WriteDeviceItem(kMonitorName, element);
    // Must stay the last write. The reader picks its table by this kind, so the kind has to come
    // first in the reversed document.
    SerializeListValueItem(element, kXMLEngine_Monitor_Tag, kind, LabelOf(kMonitorLabels, kind));
    return element;
}

void V2_ScriptStepXML::DeserializeConfigureRegionMonitorScript(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // Starts from the step's own kind, which holds until a Monitor parameter replaces it. Order
    // matters: if the step holds a beacon and Radius comes before a Monitor value of 1, Radius is
    // sought among the beacon rows and skipped.
    int32_t kind = mStep.GetListValueOr(mList, MonitorSlot::kAction, kBeaconMonitor);
    int acted = 0;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node && acted < kMonitorLimit;
         node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_Monitor_Tag)) {
            kind = static_cast<int32_t>(
                AttributeNumber(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, node)));
            mStep.SetListValue(mList, MonitorSlot::kAction, kind);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kMonitorName.type)) {
            // Tested ahead of the clear check, because the name goes with every kind.
            ReadDeviceItem(kMonitorName, node, element);
        } else if (kind == kClearMonitor) {
            // A script or option met while clearing is ignored and does not count toward the
            // limit.
            continue;
        } else if (type.CaseInsensitiveEqual(kXMLEngine_ScriptReference_Tag)) {
            DeserializeSpecifyScript(element, 0);
        } else if (const DeviceItem* item = FindItem(kind == kGeofenceMonitor ? std::span(kGeofenceItems)
                                                     : kind == kBeaconMonitor ? std::span(kBeaconItems)
                                                                              : std::span<const DeviceItem>(),
                                                     type)) {
            // An unlisted kind searches an empty span, so no option row is found for it.
            ReadDeviceItem(*item, node, element);
        } else {
            continue;
        }
        ++acted;
    }
}

// Configure Local Notification and Configure NFC Reading: an action, and for scheduling a script and options

ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureLocalNotification(Node* element) {
    if (!element || !mXML) return nullptr;
    const int32_t action = mStep.GetListValueOr(mList, NoteSlot::kAction, kScheduleAction);
    // For other actions, options still held by the step stay out of the document, and only the
    // name and the action are written.
    if (action == kScheduleAction) {
        WriteDeviceItems(kNotificationItems, element);
        SerializeSpecifyScript(element, 0);
    }
    WriteDeviceItem(kNotificationName, element);
    SerializeListValueItem(element, kXMLEngine_action_Attribute, action, LabelOf(kNotificationLabels, action));
    return element;
}

void V2_ScriptStepXML::ReadScheduledItems(Node* element, std::span<const DeviceItem> items, const DeviceItem* name,
                                          int16_t actionSlot, int limit) {
    // Serves notifications and NFC reading, which share the rule that action 0 carries the script
    // and the options. The caller supplies the table, the action's slot and the limit.
    if (!element || !mStep.IsStepIDValid()) return;
    // Holds until the document gives an action. Once a 1 has been read, the script and table
    // options that follow are passed over.
    int32_t action = mStep.GetListValueOr(mList, actionSlot, kScheduleAction);
    int acted = 0;
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node && acted < limit;
         node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_action_Attribute)) {
            action = static_cast<int32_t>(
                AttributeNumber(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, node)));
            mStep.SetListValue(mList, actionSlot, action);
            MarkModified();
        } else if (name && type.CaseInsensitiveEqual(name->type)) {
            // Accepted for every action, as the writer includes it for every action.
            ReadDeviceItem(*name, node, element);
        } else if (action != kScheduleAction) {
            continue;
        } else if (type.CaseInsensitiveEqual(kXMLEngine_ScriptReference_Tag)) {
            DeserializeSpecifyScript(element, 0);
        } else if (const DeviceItem* item = FindItem(items, type)) {
            ReadDeviceItem(*item, node, element);
        } else {
            continue;
        }
        ++acted;
    }
}

void V2_ScriptStepXML::DeserializeConfigureLocalNotification(Node* element) {
    ReadScheduledItems(element, kNotificationItems, &kNotificationName, NoteSlot::kAction, kNotificationLimit);
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeNFCTagReader(Node* element) {
    if (!element || !mXML) return nullptr;
    const int32_t action = mStep.GetListValueOr(mList, NFCSlot::kAction, kScheduleAction);
    if (action == kScheduleAction) {
        WriteDeviceItems(kNFCItems, element);
        SerializeSpecifyScript(element, 0);
    }
    // Comes after the options for the same reason as in the notification writer: the reader needs
    // the action first.
    SerializeListValueItem(element, kXMLEngine_action_Attribute, action, LabelOf(kNFCLabels, action));
    return element;
}

void V2_ScriptStepXML::DeserializeNFCTagReader(Node* element) {
    // The null says that this step has no name item, so a Name parameter gets no special
    // treatment.
    ReadScheduledItems(element, kNFCItems, nullptr, NFCSlot::kAction, kNFCLimit);
}

// Configure Machine Learning Model

ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureCoreML(Node* element) {
    namespace Slot = StepSlot::CoreML;
    if (!element || !mXML) return nullptr;
    // A step without a stored operation is written as 0, the uninstall operation.
    const int32_t operation = mStep.GetListValueOr(mList, Slot::kOperation, 0);
    SerializeCalculation(element, DBDataType::kText, Slot::kName, unistring(kXMLEngine_name_Attribute));
    SerializeListValueItem(element, kXMLEngine_operation_Attribute, operation, ModelOperationName(operation));
    // Uninstalling writes no field. The reader takes a field whatever the operation, so the order
    // of the two does not matter there.
    if (operation != 0) SerializeSpecifyField(element);
    return element;
}

void V2_ScriptStepXML::DeserializeConfigureCoreML(Node* element) {
    namespace Slot = StepSlot::CoreML;
    if (!element || !mStep.IsStepIDValid()) return;
    // This walk has no limit and carries no state from one parameter to the next. A repeated
    // operation replaces the earlier value.
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_operation_Attribute)) {
            mStep.SetListValue(mList, Slot::kOperation,
                               static_cast<int32_t>(AttributeNumber(
                                   kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, node))));
        } else if (type.CaseInsensitiveEqual(kXMLEngine_name_Attribute)) {
            // Works on the parameter already found, under the plain calculation name, whereas the
            // writer passes the element and the parameter's type.
            Older().DeserializeCalculation(node, Slot::kName, kCalculationName);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_FieldReference_Tag)) {
            DeserializeSpecifyField(element);
        }
    }
}

// The types that the readers above take

std::optional<std::vector<std::u16string_view>> V2_ScriptStepXML::DeviceTypesRead(StepParameterKind kind) {
    // Tells which parameter types the reader of a step kind acts on. The types named by hand must
    // follow the branches of the readers, while the others come from the tables. No value, as
    // opposed to an empty list, means that the kind is not covered here.
    std::vector<std::u16string_view> types;
    const auto add = [&](std::span<const DeviceItem> items) {
        for (const DeviceItem& item : items) types.push_back(item.type);
    };
    switch (kind) {
        case StepParameterKind::kMediaPlay:
            // The assignment replaces the whole list, so it has to come before add.
            types = {kXMLEngine_Presentation_Tag, kXMLEngine_Source_Tag};
            add(kPlayItems);
            break;
        case StepParameterKind::kMediaOptions:
            types = {kXMLEngine_Presentation_Tag};
            add(kOptionItems);
            break;
        case StepParameterKind::kRegionMonitor:
            types = {kXMLEngine_Monitor_Tag, kMonitorName.type, kXMLEngine_ScriptReference_Tag};
            // Both sets are listed because only the kind of step is known here, not the kind of
            // monitor, which decides the set that the reader takes.
            add(kGeofenceItems);
            add(kBeaconItems);
            break;
        case StepParameterKind::kLocalNotification:
            types = {kXMLEngine_action_Attribute, kNotificationName.type, kXMLEngine_ScriptReference_Tag};
            add(kNotificationItems);
            break;
        case StepParameterKind::kNFCReader:
            types = {kXMLEngine_action_Attribute, kXMLEngine_ScriptReference_Tag};
            add(kNFCItems);
            break;
        case StepParameterKind::kModelConfiguration:
            types = {kXMLEngine_operation_Attribute, kXMLEngine_name_Attribute, kXMLEngine_FieldReference_Tag};
            break;
        default: return std::nullopt;
    }
    return types;
}

}  // namespace Zelto
