// The options of the media player, region monitor, local notification, NFC and Core ML steps, and the callback scripts
// of Perform Script on Server with Callback and Execute URL.

#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"

#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/OptionTables.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using StepXML::ChoiceWord;
using StepXML::FlaggedCalc;
using Word = std::u16string_view;
namespace C = StepChoice;
namespace Flag = StepFlag;
namespace Slot = StepSlot;
using Part = MediaDeviceAndCallbackStepOptions::AVPlayerPart;

constexpr DBDataType kText = DBDataType::kText;
constexpr DBDataType kNumber = DBDataType::kNumber;
constexpr DBDataType kBoolean = DBDataType::kBoolean;

// Media player

constexpr Word kSource = u"Source";

constexpr ChoiceWord kSourceKinds[] = {
    {u"Object", C::MediaSource::kObject},
    {u"Field", C::MediaSource::kField},
    {u"URL", C::MediaSource::kURL},
};

constexpr ChoiceWord kPresentations[] = {
    {u"Start Full Screen", C::MediaPresentation::kStartFullScreen},
    {u"Start Embedded", C::MediaPresentation::kStartEmbedded},
    {u"Full Screen Only", C::MediaPresentation::kFullScreenOnly},
    {u"Audio Only", C::MediaPresentation::kAudioOnly},
    {u"Embedded Only", C::MediaPresentation::kEmbeddedOnly},
};

constexpr ChoiceWord kZooms[] = {
    {u"Fit", C::MediaZoom::kFit},           {u"Fill", C::MediaZoom::kFill},
    {u"Stretch", C::MediaZoom::kStretch},   {u"FitOnly", C::MediaZoom::kFitOnly},
    {u"FillOnly", C::MediaZoom::kFillOnly}, {u"StretchOnly", C::MediaZoom::kStretchOnly},
};

constexpr ChoiceWord kSequences[] = {
    {u"None", C::MediaSequence::kNone},
    {u"Next", C::MediaSequence::kNext},
    {u"Previous", C::MediaSequence::kPrevious},
};

constexpr Word kOrientationNames[] = {u"Portrait", u"Portrait Upside Down", u"Landscape Left", u"Landscape Right"};

/// The elements of the media player's options after its source, in the order they are written, with the part by
/// which the reader is handed each.
enum class AVForm : uint8_t { kCalculation, kSwitch, kChoice };

struct AVElement {
    Word name;
    Part part;
    AVForm form;
    uint32_t flag;
    int16_t slot;
    std::span<const ChoiceWord> words = {};
};

// clang-format off
const AVElement kAVElements[] = {
    {u"Presentation", Part::kPresentation, AVForm::kChoice, Flag::AVPlayer::kPresentation,
     Slot::AVPlayer::kPresentation, kPresentations},
    {u"PlaybackPosition", Part::kPlaybackPosition, AVForm::kCalculation, Flag::AVPlayer::kPosition,
     Slot::AVPlayer::kPosition},
    {u"StartOffset", Part::kStartOffset, AVForm::kCalculation, Flag::AVPlayer::kStartOffset,
     Slot::AVPlayer::kStartOffset},
    {u"EndOffset", Part::kEndOffset, AVForm::kCalculation, Flag::AVPlayer::kEndOffset, Slot::AVPlayer::kEndOffset},
    {u"Volume", Part::kVolume, AVForm::kCalculation, Flag::AVPlayer::kVolume, Slot::AVPlayer::kVolume},
    {u"HideControls", Part::kHideControls, AVForm::kSwitch, Flag::AVPlayer::kHideControls,
     Slot::AVPlayer::kHideControls},
    {u"DisableInteraction", Part::kDisableInteraction, AVForm::kSwitch, Flag::AVPlayer::kDisableInteraction,
     Slot::AVPlayer::kDisableInteraction},
    {u"DisableExternalControls", Part::kDisableExternalControls, AVForm::kSwitch,
     Flag::AVPlayer::kDisableExternalControls, Slot::AVPlayer::kDisableExternalControls},
    {u"PauseInBackground", Part::kPauseInBackground, AVForm::kSwitch, Flag::AVPlayer::kPauseInBackground,
     Slot::AVPlayer::kPauseInBackground},
    {u"Zoom", Part::kZoom, AVForm::kChoice, Flag::AVPlayer::kZoom, Slot::AVPlayer::kZoom, kZooms},
    {u"Sequence", Part::kSequence, AVForm::kChoice, Flag::AVPlayer::kSequence, Slot::AVPlayer::kSequence, kSequences},
};
// clang-format on

const AVElement* FindAVElement(Part part) {
    for (const AVElement& element : kAVElements) {
        if (element.part == part) return &element;
    }
    return nullptr;
}

// Region monitor

constexpr Word kMonitorType = u"MonitorType";

constexpr ChoiceWord kRegionKinds[] = {
    {u"iBeacon", C::Region::kBeacon},
    {u"GeoLocation", C::Region::kGeofence},
    {u"Clear", C::Region::kClear},
};

// clang-format off
const FlaggedCalc kMonitorCalcs[] = {
    {u"RangeName", Flag::RegionMonitor::kName, Slot::RegionMonitor::kName},
    {u"Latitude", Flag::RegionMonitor::kLatitude, Slot::RegionMonitor::kLatitude, kNumber, C::Region::kGeofence},
    {u"Longitude", Flag::RegionMonitor::kLongitude, Slot::RegionMonitor::kLongitude, kNumber, C::Region::kGeofence},
    {u"Radius", Flag::RegionMonitor::kRadius, Slot::RegionMonitor::kRadius, kNumber, C::Region::kGeofence},
    {u"ProximityUUID", Flag::RegionMonitor::kBeaconUUID, Slot::RegionMonitor::kBeaconUUID, kText, C::Region::kBeacon},
    {u"MajorID", Flag::RegionMonitor::kBeaconMajor, Slot::RegionMonitor::kBeaconMajor, kNumber, C::Region::kBeacon},
    {u"MinorID", Flag::RegionMonitor::kBeaconMinor, Slot::RegionMonitor::kBeaconMinor, kNumber, C::Region::kBeacon},
};
// clang-format on

// Local notification and NFC

constexpr Word kAction = u"Action";

constexpr ChoiceWord kNotificationActions[] = {
    {u"Queue", C::Notification::kQueue},
    {u"Clear", C::Notification::kClear},
};

// clang-format off
const FlaggedCalc kNotificationCalcs[] = {
    {u"Name", Flag::LocalNotification::kName, Slot::LocalNotification::kName},
    {u"Delay", Flag::LocalNotification::kDelay, Slot::LocalNotification::kDelay, kNumber, C::Notification::kQueue},
    {u"Title", Flag::LocalNotification::kTitle, Slot::LocalNotification::kTitle, kText, C::Notification::kQueue},
    {u"Body", Flag::LocalNotification::kBody, Slot::LocalNotification::kBody, kText, C::Notification::kQueue},
    {u"Button1Label", Flag::LocalNotification::kButton1Label, Slot::LocalNotification::kButton1Label, kText,
     C::Notification::kQueue},
    {u"Button2Label", Flag::LocalNotification::kButton2Label, Slot::LocalNotification::kButton2Label, kText,
     C::Notification::kQueue},
    {u"Button3Label", Flag::LocalNotification::kButton3Label, Slot::LocalNotification::kButton3Label, kText,
     C::Notification::kQueue},
    {u"Button1ForceFgnd", Flag::LocalNotification::kButton1Foreground, Slot::LocalNotification::kButton1Foreground,
     kText, C::Notification::kQueue},
    {u"Button2ForceFgnd", Flag::LocalNotification::kButton2Foreground, Slot::LocalNotification::kButton2Foreground,
     kText, C::Notification::kQueue},
    {u"Button3ForceFgnd", Flag::LocalNotification::kButton3Foreground, Slot::LocalNotification::kButton3Foreground,
     kText, C::Notification::kQueue},
    {u"ShowWhenAppInForeground", Flag::LocalNotification::kShowInForeground,
     Slot::LocalNotification::kShowInForeground, kBoolean, C::Notification::kQueue},
};
// clang-format on

constexpr ChoiceWord kNFCActions[] = {
    {u"Read", C::NFC::kRead},
    {u"Cancel", C::NFC::kCancel},
};

const FlaggedCalc kNFCCalcs[] = {
    {u"Timeout", Flag::NFCReading::kTimeout, Slot::NFCReading::kTimeout, kNumber, C::NFC::kRead},
    {u"ReadMultiple", Flag::NFCReading::kReadMultiple, Slot::NFCReading::kReadMultiple, kText, C::NFC::kRead},
    {u"JSONOutput", Flag::NFCReading::kJSONOutput, Slot::NFCReading::kJSONOutput, kText, C::NFC::kRead},
};

// Core ML

constexpr Word kConfigureCoreML = u"ConfigureCoreML";
constexpr Word kOperation = u"Operation";
constexpr Word kCoreMLName = u"Name";

constexpr ChoiceWord kCoreMLOperations[] = {
    {u"Uninstall", C::CoreML::kUninstall},
    {u"Vision", C::CoreML::kVision},
    {u"General", C::CoreML::kGeneral},
};

// Callbacks

constexpr Word kScriptName = u"ScriptName";
constexpr Word kScriptParameter = u"ScriptParameter";

/// A callback named by a calculation keeps that choice as list value 6, with 1 meaning by name.
constexpr int32_t kCallbackByCalculation = C::ScriptSelector::kByName;

/// An element whose "value" is the word of the choice, and none for a choice that has no word.
TF_XML_Result* AppendChoiceElement(XMLScriptStep& writer, TF_XML_Result* step, Word name,
                                   std::span<const ChoiceWord> words, int32_t choice) {
    TF_XML_Result* element = writer.AppendElement(step, name);
    if (const Word word = StepXML::WordOfChoice(words, choice); !word.empty()) {
        writer.SetAttribute(element, StepXML::kValue, word);
    }
    return element;
}

/// The choice that the element's "value" names.
int32_t ChoiceOfValue(const XMLIScriptStep& reader, const TF_XML_Result* element, std::span<const ChoiceWord> words,
                      int32_t fallback) {
    return StepXML::ChoiceOfWord(words, reader.GetResults()->GetAttribute(StepXML::kValue, element), fallback);
}

void WriteAVSource(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& options = writer.GetStep();
    const int16_t kind = options.GetExternalID();
    const Word word = StepXML::WordOfChoice(kSourceKinds, kind);
    if (word.empty()) return;
    TF_XML_Result* source = writer.AppendElement(step, kSource);
    writer.SetAttribute(source, StepXML::kValue, word);
    switch (kind) {
        case C::MediaSource::kObject: writer.CreateCalcNode(source, Slot::AVPlayer::kObjectName, {}, false); break;
        case C::MediaSource::kField:
            StepReferenceOptions::GenerateField(writer, source, options.GetFieldSpec(), true,
                                                ScriptStep::kTargetVariableSlot);
            break;
        case C::MediaSource::kURL: writer.CreateCalcNode(source, Slot::AVPlayer::kURL, {}, false); break;
        default: break;
    }
}

void WriteAVElement(XMLScriptStep& writer, TF_XML_Result* step, const AVElement& element) {
    const ScriptStep& options = writer.GetStep();
    if (!options.Has(element.flag)) return;
    if (element.form == AVForm::kCalculation) {
        writer.CreateCalcNode(step, element.slot, element.name, false);
        return;
    }
    int32_t value = 0;
    bool stored = !options.GetListValue(writer.GetItems(), element.slot, value);
    // Older steps keep the presentation where it was first stored.
    if (!stored && element.part == Part::kPresentation) {
        stored = !options.GetListValue(writer.GetItems(), Slot::AVPlayer::kOldPresentation, value);
    }
    if (!stored) return;
    const Word word =
        element.form == AVForm::kSwitch ? StepXML::StateWord(value != 0) : StepXML::WordOfChoice(element.words, value);
    if (word.empty()) return;
    writer.SetAttribute(writer.AppendElement(step, element.name), StepXML::kValue, word);
}

void ReadAVSource(XMLIScriptStep& reader, const TF_XML_Result* source) {
    ScriptStep& step = reader.GetStep();
    const int32_t kind = ChoiceOfValue(reader, source, kSourceKinds, -1);
    switch (kind) {
        case C::MediaSource::kObject: reader.GetStepDetailCalc(source, Slot::AVPlayer::kObjectName, kText); break;
        case C::MediaSource::kField:
            if (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(source)) {
                DBFieldSpec field(KUnknown, KUnknown, 1);
                if (StepReferenceOptions::GetField(reader, child, field, nullptr, false)) step.SetFieldSpec(field);
            }
            break;
        case C::MediaSource::kURL: reader.GetStepDetailCalc(source, Slot::AVPlayer::kURL, kText); break;
        default: return;
    }
    step.SetExternalID(static_cast<int16_t>(kind));
    step.SetStateFlag(ScriptStep::kChanged, true);
}

void ReadAVElement(XMLIScriptStep& reader, const TF_XML_Result* child, const AVElement& element) {
    ScriptStep& step = reader.GetStep();
    step.SetFlag(element.flag, true);
    switch (element.form) {
        case AVForm::kCalculation: reader.GetStepDetailCalc(child, element.slot, kText); break;
        case AVForm::kSwitch:
            step.SetListValue(reader.GetItems(), element.slot,
                              reader.GetResults()->GetAttribute(StepXML::kValue, child) == StepXML::kTrue ? 1 : 0);
            break;
        case AVForm::kChoice:
            step.SetListValue(reader.GetItems(), element.slot, ChoiceOfValue(reader, child, element.words, 0));
            break;
    }
}

}  // namespace

unistring ValueToAVPlayerOrientationString(unsigned int value) {
    return value < std::size(kOrientationNames) ? unistring(kOrientationNames[value]) : unistring();
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateAVPlayerOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* last = nullptr;
    if (writer.IsStep(StepId::kAVPlayerPlay)) {
        WriteAVSource(writer, step);
        if (writer.GetStep().GetExternalID() == C::MediaSource::kObject) {
            last = writer.CreateCalcNode(step, Slot::AVPlayer::kRepetition, StepXML::kRepetition, false);
        }
    }
    for (const AVElement& element : kAVElements) WriteAVElement(writer, step, element);
    return last;
}

void MediaDeviceAndCallbackStepOptions::GetAvPlayerOptions(XMLIScriptStep& reader, const TF_XML_Result* element,
                                                           AVPlayerPart part) {
    if (part == kSource) {
        ReadAVSource(reader, element);
    } else if (part == kRepetition) {
        reader.GetStepDetailCalc(element, Slot::AVPlayer::kRepetition, kNumber);
    } else if (const AVElement* known = FindAVElement(part)) {
        ReadAVElement(reader, element, *known);
    }
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateInstallMonitorOptions(XMLScriptStep& writer,
                                                                                TF_XML_Result* step) {
    const int32_t kind = StepXML::StoredChoiceOr(writer, Slot::RegionMonitor::kAction, C::Region::kClear);
    TF_XML_Result* monitor = AppendChoiceElement(writer, step, kMonitorType, kRegionKinds, kind);
    StepXML::WriteFlaggedCalcs(writer, monitor, kMonitorCalcs, kind);
    return monitor;
}

void MediaDeviceAndCallbackStepOptions::GetMonitorOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    reader.GetStep().SetListValue(reader.GetItems(), Slot::RegionMonitor::kAction,
                                  ChoiceOfValue(reader, element, kRegionKinds, C::Region::kClear));
    StepXML::ReadFlaggedCalcs(reader, element, kMonitorCalcs);
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateLocalNotificationOptions(XMLScriptStep& writer,
                                                                                   TF_XML_Result* step) {
    const int32_t action = StepXML::StoredChoiceOr(writer, Slot::LocalNotification::kAction, C::Notification::kClear);
    TF_XML_Result* element = AppendChoiceElement(writer, step, kAction, kNotificationActions, action);
    StepXML::WriteFlaggedCalcs(writer, element, kNotificationCalcs, action);
    return element;
}

void MediaDeviceAndCallbackStepOptions::GetLocalNotificationOptions(XMLIScriptStep& reader,
                                                                    const TF_XML_Result* element) {
    const int32_t action = ChoiceOfValue(reader, element, kNotificationActions, C::Notification::kClear);
    reader.GetStep().SetListValue(reader.GetItems(), Slot::LocalNotification::kAction, action);
    StepXML::ReadFlaggedCalcs(reader, element, kNotificationCalcs);
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateNFCOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    const int32_t action = StepXML::StoredChoiceOr(writer, Slot::NFCReading::kAction, C::NFC::kCancel);
    TF_XML_Result* element = AppendChoiceElement(writer, step, kAction, kNFCActions, action);
    StepXML::WriteFlaggedCalcs(writer, element, kNFCCalcs, action);
    return element;
}

void MediaDeviceAndCallbackStepOptions::GetNFCOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    reader.GetStep().SetListValue(reader.GetItems(), Slot::NFCReading::kAction,
                                  ChoiceOfValue(reader, element, kNFCActions, C::NFC::kCancel));
    StepXML::ReadFlaggedCalcs(reader, element, kNFCCalcs);
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateConfigureCoreMLModel(XMLScriptStep& writer,
                                                                               TF_XML_Result* step) {
    const int32_t operation = StepXML::StoredChoiceOr(writer, Slot::CoreML::kOperation, C::CoreML::kUninstall);
    TF_XML_Result* element = writer.AppendElement(step, kConfigureCoreML);
    writer.AppendElement(element, kOperation, StepXML::WordOfChoice(kCoreMLOperations, operation));
    writer.CreateCalcNode(element, Slot::CoreML::kName, kCoreMLName, false);
    // The model's field stands beside the element, where the step's own field is read.
    const ScriptStep& options = writer.GetStep();
    if (operation != C::CoreML::kUninstall && options.Has(StepFlag::kField)) {
        StepReferenceOptions::GenerateField(writer, step, options.GetFieldSpec(), true,
                                            ScriptStep::kTargetVariableSlot);
    }
    return element;
}

void MediaDeviceAndCallbackStepOptions::GetConfigureCoreMLOptions(XMLIScriptStep& reader,
                                                                  const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        if (IsNamed(child, kOperation)) {
            const int32_t operation = StepXML::ChoiceOfWord(kCoreMLOperations, child->value, C::CoreML::kUninstall);
            step.SetListValue(reader.GetItems(), Slot::CoreML::kOperation, operation);
        } else if (IsNamed(child, kCoreMLName)) {
            reader.GetStepDetailCalc(child, Slot::CoreML::kName, kText);
        } else if (IsNamed(child, StepXML::kField)) {
            DBFieldSpec field(KUnknown, KUnknown, 1);
            (void)StepReferenceOptions::GetField(reader, child, field, nullptr, false);
            step.SetFieldSpec(field);
        }
    }
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GeneratePSOSWithCallbackScript(XMLScriptStep& writer,
                                                                                 TF_XML_Result* step,
                                                                                 bool openReferencedFile) {
    namespace F = StepFlag::PerformScript;
    namespace P = StepSlot::PerformScript;
    const ScriptStep& options = writer.GetStep();
    TF_XML_Result* callback = writer.AppendElement(step, StepXML::kCallbackScript);
    if (options.Has(F::kCallbackByName)) {
        writer.CreateCalcNode(callback, P::kCallbackName, kXMLEngine_Calculated_Value, false);
    } else {
        if (options.Has(F::kCallbackFile)) {
            writer.GenerateStepFileReferenceWithStorePosition(callback, F::kCallbackFile, P::kCallbackFile);
        }
        if (options.Has(F::kCallbackScript)) {
            StepReferenceOptions::GenerateStepCallBackScript(writer, callback, P::kCallbackScript, openReferencedFile);
        }
    }
    writer.CreateCalcNode(callback, P::kCallbackParameter, kScriptParameter, false);
    return callback;
}

void MediaDeviceAndCallbackStepOptions::GetPSOSwithCallbackCallbackScript(XMLIScriptStep& reader,
                                                                          const TF_XML_Result* element) {
    namespace F = StepFlag::PerformScript;
    namespace P = StepSlot::PerformScript;
    ScriptStep& step = reader.GetStep();
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        if (IsNamed(child, kScriptName)) {
            step.SetFlag(F::kCallbackScript, true);
            StepReferenceOptions::GetStepCallBackScript(reader, child);
        } else if (IsNamed(child, StepXML::kFileReference)) {
            // A studio's data source names no file that a callback could run in.
            const unistring type = reader.GetResults()->GetAttribute(kXMLEngine_type_Attribute, child);
            if (type.CaseInsensitiveEqual(kXMLEngine_VantorStudio_Value)) continue;
            reader.GetStepDataSourceWithStorePosition(child, F::kCallbackFile, P::kCallbackFile, false);
        } else if (IsNamed(child, kScriptParameter)) {
            step.SetFlag(F::kCallbackParameter, true);
            reader.GetStepDetailCalc(child, P::kCallbackParameter, kText);
        } else if (IsNamed(child, kXMLEngine_Calculated_Value)) {
            step.SetFlag(F::kCallbackByName, true);
            step.SetFlag(F::kCallbackNameCalculation, reader.GetStepDetailCalc(child, P::kCallbackName, kText));
            step.SetListValue(reader.GetItems(), P::kCallbackSelector, kCallbackByCalculation);
        }
    }
}

TF_XML_Result* MediaDeviceAndCallbackStepOptions::GenerateExecuteUrlWithCallbackScript(XMLScriptStep& writer,
                                                                                       TF_XML_Result* step) {
    TF_XML_Result* callback = writer.AppendElement(step, StepXML::kCallbackScript);
    writer.GenerateStepFileReference(callback);
    StepReferenceOptions::GenerateStepScript(writer, callback, true);
    return callback;
}

void MediaDeviceAndCallbackStepOptions::GetExecuteUrlwithCallbackCallbackScript(XMLIScriptStep& reader,
                                                                                const TF_XML_Result* element) {
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        const unistring& name = child->name;
        if (name == StepXML::kFileReference || name == StepXML::kDataSourceReference) {
            reader.GetStepDataSource(child, false);
        } else if (name == StepXML::kOdbcDataSource) {
            reader.GetStepDataSource(child, true);
        } else if (name == StepXML::kScript || name == StepXML::kScriptReference) {
            StepReferenceOptions::GetStepScript(reader, child);
        } else {
            reader.LogUnknownElement(StepXML::kCallbackScript, child);
        }
    }
}

}  // namespace Zelto
