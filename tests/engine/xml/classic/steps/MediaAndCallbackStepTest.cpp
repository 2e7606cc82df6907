// The options of the media player, region monitor, notification, NFC and Core ML steps, and the callback scripts of
// server scripts and URLs, copied into another file.

#include <string>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace C = StepChoice;
namespace Flag = StepFlag;
namespace Slot = StepSlot;

// The serial value as decimal text, the form in which ids stand in the XML attributes.
std::string Id(const HBAbstractKey& key) { return std::to_string(key.GetSerialKeyValue()); }

using MediaAndCallbackStepTest = StepFieldTest;

// Sets each option the player has, for three kinds of source and for the step that only sets
// options, and expects the pasted step to store the same as the original.
TEST_F(MediaAndCallbackStepTest, PlayerOptionsComeBackForEachKindOfSource) {
    struct Case {
        StepId id;
        int16_t source;
    };
    // The step that sets options has no source, so its case carries 0.
    for (const Case c : {Case{S::kAVPlayerPlay, C::MediaSource::kObject}, Case{S::kAVPlayerPlay, C::MediaSource::kURL},
                         Case{S::kAVPlayerPlay, C::MediaSource::kField}, Case{S::kAVPlayerSetOptions, 0}}) {
        ScriptStep& step = AddStep(c.id, false);
        const bool plays = c.id == S::kAVPlayerPlay;
        step.SetExternalID(c.source);
        // Only an object source has a name and a repetition; the other kinds leave these slots
        // empty, and no Repetition element may be written for them.
        if (plays && c.source == C::MediaSource::kObject) {
            SetFormula(step, Slot::AVPlayer::kObjectName, u"\"movie\"");
            SetFormula(step, Slot::AVPlayer::kRepetition, u"2");
        }
        if (plays && c.source == C::MediaSource::kURL) {
            SetFormula(step, Slot::AVPlayer::kURL, u"\"https://example.com/a.mp4\"");
        }
        if (plays && c.source == C::MediaSource::kField) step.SetFieldSpec(mField);
        for (const int16_t slot : {Slot::AVPlayer::kPosition, Slot::AVPlayer::kStartOffset, Slot::AVPlayer::kEndOffset,
                                   Slot::AVPlayer::kVolume}) {
            // Each slot gets a different number, its own plus ten, so two options swapped on the
            // way would show in the comparison.
            SetFormula(step, slot, unistring::NumToString(slot + 10));
        }
        using namespace Flag::AVPlayer;
        // The flags say which options are present, while their values are kept in the formulas and
        // list values; an option needs both to be written.
        step.SetFlag(kHideControls | kDisableInteraction | kDisableExternalControls | kPauseInBackground |
                         kPresentation | kSequence | kPosition | kStartOffset | kEndOffset | kZoom | kVolume,
                     true);
        step.SetListValue(*mList, Slot::AVPlayer::kPresentation, C::MediaPresentation::kAudioOnly);
        step.SetListValue(*mList, Slot::AVPlayer::kHideControls, 1);
        // This option is present with the value 0, which must come back as an explicit "off" and
        // not as a missing option.
        step.SetListValue(*mList, Slot::AVPlayer::kDisableInteraction, 0);
        step.SetListValue(*mList, Slot::AVPlayer::kDisableExternalControls, 1);
        step.SetListValue(*mList, Slot::AVPlayer::kPauseInBackground, 1);
        step.SetListValue(*mList, Slot::AVPlayer::kZoom, C::MediaZoom::kStretchOnly);
        step.SetListValue(*mList, Slot::AVPlayer::kSequence, C::MediaSequence::kPrevious);
        const std::string written = Write(step);
        // Compares what the two steps store, options, formulas and list values together, so a loss
        // in either writing or reading fails here.
        EXPECT_EQ(Paste(step), Stored(step)) << written;
        EXPECT_EQ(written.find("<Source") != std::string::npos, plays) << written;
        EXPECT_EQ(written.find("<Repetition") != std::string::npos, plays && c.source == C::MediaSource::kObject)
            << written;
        if (plays && c.source == C::MediaSource::kField) {
            // The document holds the field id of the source file, together with the table and
            // field names.
            EXPECT_EQ(ElementNamed(written, "Source"), "<Source value=\"Field\"><Field table=\"Items\" id=\"" +
                                                           Id(mField.GetFieldKey()) +
                                                           "\" name=\"Name\"></Field></Source>");
            // After reading, the step refers to the field of the other file, not to the one whose
            // id was written.
            EXPECT_EQ(Read(written).GetFieldSpec(), mOtherField);
        }
    }
}

// Fixes the exact words of the choices, since these are what a reader has to match, and then shows
// what becomes of words that do not match.
TEST_F(MediaAndCallbackStepTest, PlayerChoicesAreWrittenAsWords) {
    ScriptStep& step = AddStep(S::kAVPlayerPlay, false);
    step.SetExternalID(C::MediaSource::kObject);
    // Older steps keep the presentation in another slot; a paste moves it.
    step.SetFlag(Flag::AVPlayer::kPresentation | Flag::AVPlayer::kZoom | Flag::AVPlayer::kHideControls, true);
    step.SetListValue(*mList, Slot::AVPlayer::kOldPresentation, C::MediaPresentation::kEmbeddedOnly);
    step.SetListValue(*mList, Slot::AVPlayer::kZoom, C::MediaZoom::kFillOnly);
    step.SetListValue(*mList, Slot::AVPlayer::kHideControls, 1);
    // Only the three flagged options appear. The source is empty because no object name was set,
    // and the words are not uniform: "Embedded Only" has a blank and "FillOnly" has none.
    EXPECT_EQ(Write(step),
              "<Step enable=\"True\" id=\"177\" name=\"Play Media\"><DisableStepCollapsed "
              "state=\"False\"></DisableStepCollapsed><Source value=\"Object\"></Source><Presentation "
              "value=\"Embedded Only\"></Presentation><HideControls value=\"True\"></HideControls><Zoom "
              "value=\"FillOnly\"></Zoom></Step>");
    const StoredStep pasted = Paste(step);
    EXPECT_EQ(pasted.listValues.at(Slot::AVPlayer::kPresentation), C::MediaPresentation::kEmbeddedOnly);
    // The old slot must be gone after the paste, or the step would hold the presentation twice.
    EXPECT_FALSE(pasted.listValues.contains(Slot::AVPlayer::kOldPresentation));

    // A word in another case, or one that no table has, reads as the first choice, with the option still set.
    const ScriptStep& odd = Read(StepDocument(179,
                                              "<HideControls value=\"true\"/><Zoom value=\"Huge\"/>"
                                              "<Source value=\"URL\"><Calculation>\"x\"</Calculation></Source>"));
    // Both flags are set because the elements are there, whatever their values say.
    EXPECT_TRUE(odd.Has(Flag::AVPlayer::kHideControls | Flag::AVPlayer::kZoom));
    const StoredStep stored = StoredPasted(odd);
    // "true" does not match "True", the word written for 1, so it falls back to choice 0.
    EXPECT_EQ(stored.listValues.at(Slot::AVPlayer::kHideControls), 0);
    EXPECT_EQ(stored.listValues.at(Slot::AVPlayer::kZoom), C::MediaZoom::kFit);
    // The player that sets options has no source.
    EXPECT_FALSE(stored.calculations.contains(Slot::AVPlayer::kURL));
    // The Source element in the document is passed over as a whole: neither its formula nor its
    // kind reaches the step.
    EXPECT_EQ(odd.GetExternalID(), 0);

    EXPECT_EQ(ValueToAVPlayerOrientationString(0), u"Portrait");
    EXPECT_EQ(ValueToAVPlayerOrientationString(3), u"Landscape Right");
    // A value past the last orientation gives an empty string.
    EXPECT_EQ(ValueToAVPlayerOrientationString(4), u"");
}

// For each choice, the writer must put out just the options that this choice uses, even when flags
// for others are set.
TEST_F(MediaAndCallbackStepTest, MonitorsNotificationsAndNFCWriteTheirChoiceAndWhatItUses) {
    // One step to build: the slot that holds its choice, the choice itself, the option flags to
    // set, and the exact element expected from them.
    struct Case {
        StepId id;
        int16_t choiceSlot;
        int32_t choice;
        uint32_t flags;
        const char* element;
    };
    namespace Monitor = Flag::RegionMonitor;
    namespace Notice = Flag::LocalNotification;
    // The formula in slot n is "cn", so the number in the expected text tells which slot a value
    // came from. Several cases set a flag that their choice does not use: the geofence has a
    // beacon UUID, the beacon a latitude, and the cleared notification a title and a body. None of
    // these may be written. In the queued notification the elements do not follow the slot
    // numbers: c10 comes before c7.
    const Case cases[] = {
        {S::kInstallRegionMonitor, Slot::RegionMonitor::kAction, C::Region::kGeofence,
         Monitor::kName | Monitor::kLatitude | Monitor::kLongitude | Monitor::kRadius | Monitor::kBeaconUUID,
         "<MonitorType value=\"GeoLocation\"><RangeName><Calculation><![CDATA[\"c1\"]]></Calculation></RangeName>"
         "<Latitude><Calculation><![CDATA[\"c2\"]]></Calculation></Latitude><Longitude><Calculation><![CDATA["
         "\"c3\"]]></Calculation></Longitude><Radius><Calculation><![CDATA[\"c4\"]]></Calculation></Radius>"
         "</MonitorType>"},
        {S::kInstallRegionMonitor, Slot::RegionMonitor::kAction, C::Region::kBeacon,
         Monitor::kBeaconUUID | Monitor::kBeaconMajor | Monitor::kBeaconMinor | Monitor::kLatitude,
         "<MonitorType value=\"iBeacon\"><ProximityUUID><Calculation><![CDATA[\"c5\"]]></Calculation></ProximityUUID>"
         "<MajorID><Calculation><![CDATA[\"c6\"]]></Calculation></MajorID><MinorID><Calculation><![CDATA[\"c7\"]]>"
         "</Calculation></MinorID></MonitorType>"},
        {S::kConfigureLocalNotification, Slot::LocalNotification::kAction, C::Notification::kClear,
         Notice::kName | Notice::kTitle | Notice::kBody,
         "<Action value=\"Clear\"><Name><Calculation><![CDATA[\"c2\"]]></Calculation></Name></Action>"},
        {S::kConfigureLocalNotification, Slot::LocalNotification::kAction, C::Notification::kQueue,
         Notice::kName | Notice::kDelay | Notice::kButton3Label | Notice::kButton1Foreground |
             Notice::kShowInForeground,
         "<Action value=\"Queue\"><Name><Calculation><![CDATA[\"c2\"]]></Calculation></Name><Delay><Calculation><!["
         "CDATA[\"c3\"]]></Calculation></Delay><Button3Label><Calculation><![CDATA[\"c10\"]]></Calculation>"
         "</Button3Label><Button1ForceFgnd><Calculation><![CDATA[\"c7\"]]></Calculation></Button1ForceFgnd>"
         "<ShowWhenAppInForeground><Calculation><![CDATA[\"c12\"]]></Calculation></ShowWhenAppInForeground>"
         "</Action>"},
        {S::kConfigureNFCReading, Slot::NFCReading::kAction, C::NFC::kRead,
         Flag::NFCReading::kTimeout | Flag::NFCReading::kJSONOutput,
         "<Action value=\"Read\"><Timeout><Calculation><![CDATA[\"c2\"]]></Calculation></Timeout><JSONOutput>"
         "<Calculation><![CDATA[\"c4\"]]></Calculation></JSONOutput></Action>"},
        {S::kConfigureNFCReading, Slot::NFCReading::kAction, C::NFC::kCancel, Flag::NFCReading::kTimeout,
         "<Action value=\"Cancel\"></Action>"},
    };
    for (const Case& c : cases) {
        ScriptStep& step = AddStep(c.id, false);
        step.SetListValue(*mList, c.choiceSlot, c.choice);
        step.SetFlag(c.flags, true);
        // Formulas go into all twelve slots, flagged or not, which shows that a formula without
        // its flag stays out of the document. The slot of the choice is left alone because it
        // holds a list value.
        for (int16_t slot = 1; slot <= 12; ++slot) {
            if (slot != c.choiceSlot) SetFormula(step, slot, u"\"c" + unistring::NumToString(slot) + u"\"");
        }
        const std::string written = Write(step);
        // The region monitor keeps its choice in an element with a name of its own; the other two
        // steps share "Action".
        const std::string name = c.id == S::kInstallRegionMonitor ? "MonitorType" : "Action";
        EXPECT_EQ(ElementNamed(written, name), c.element);
        // What is read back is what was written; written again, it gives the same text.
        const ScriptStep& pasted = Read(written);
        // Comparing the text written a second time covers each option at once, without listing the
        // slots of every step.
        EXPECT_EQ(WritePasted(pasted), written);
        EXPECT_EQ(StoredPasted(pasted).listValues.at(c.choiceSlot), c.choice) << written;
    }

    // A type that the monitor does not know clears the monitor; the notification and NFC take it as their second.
    for (const auto& [id, element, slot, expected] :
         {std::tuple<int, const char*, int16_t, int32_t>{185, "MonitorType", Slot::RegionMonitor::kAction,
                                                         C::Region::kClear},
          {187, "Action", Slot::LocalNotification::kAction, C::Notification::kClear},
          {201, "Action", Slot::NFCReading::kAction, C::NFC::kCancel}}) {
        // "Sideways" is a word that none of the three steps has, so each shows its own fallback.
        const ScriptStep& step = Read(StepDocument(id, std::string("<") + element + " value=\"Sideways\"/>"));
        EXPECT_EQ(StoredPasted(step).listValues.at(slot), expected) << id;
    }
}

// The field belongs to the step and not to the model's options, so it is written after the
// ConfigureCoreML element and not inside it.
TEST_F(MediaAndCallbackStepTest, ACoreMLModelKeepsItsFieldBesideItsOptions) {
    ScriptStep& step = AddStep(S::kConfigureCoreMLModel, false);
    step.SetListValue(*mList, Slot::CoreML::kOperation, C::CoreML::kGeneral);
    SetFormula(step, Slot::CoreML::kName, u"\"classifier\"");
    step.SetFieldSpec(mField);
    const std::string written = Write(step);
    EXPECT_NE(written.find("<ConfigureCoreML><Operation>General</Operation><Name><Calculation><![CDATA["
                           "\"classifier\"]]></Calculation></Name></ConfigureCoreML><Field table=\"Items\""),
              std::string::npos)
        << written;
    const ScriptStep& pasted = Read(written);
    // As with other field references, reading gives the matching field of the other file.
    EXPECT_EQ(pasted.GetFieldSpec(), mOtherField);
    EXPECT_EQ(StoredPasted(pasted).listValues.at(Slot::CoreML::kOperation), C::CoreML::kGeneral);
    EXPECT_EQ(StoredPasted(pasted).calculations.at(Slot::CoreML::kName), "\"classifier\"");

    // Uninstalling names no field.
    step.SetListValue(*mList, Slot::CoreML::kOperation, C::CoreML::kUninstall);
    // The field and the name are still set on the step from before; it is the operation alone that
    // keeps the field out.
    EXPECT_EQ(Write(step).find("<Field"), std::string::npos);
    const ScriptStep& unknown =
        Read(StepDocument(202, "<ConfigureCoreML><Operation>Audio</Operation></ConfigureCoreML>"));
    // An operation that is not known reads as uninstalling.
    EXPECT_EQ(StoredPasted(unknown).listValues.at(Slot::CoreML::kOperation), C::CoreML::kUninstall);
}

// Covers the two ways to name a callback script, by reference and by calculation, and then a data
// source that must be ignored.
TEST_F(MediaAndCallbackStepTest, AServerCallbackIsNamedByItsScriptOrByACalculation) {
    namespace CallbackFlag = Flag::PerformScript;
    namespace CallbackSlot = Slot::PerformScript;
    const HBAbstractKey source = AddScript(u"Done");
    // Another script is added first, so "Done" takes a later place in this file than it would
    // alone, which helps to tell a match by name from one by id.
    Zelto::Test::AddScript(mOther.File(), u"Spare");
    const HBAbstractKey destination = Zelto::Test::AddScript(mOther.File(), u"Done");

    ScriptStep& byScript = AddStep(S::kPerformScriptOnServerWithCallback, false);
    // The parameter needs its own flag beside its formula; the script is set with the flag and the
    // slot it belongs to.
    byScript.SetFlag(CallbackFlag::kCallbackParameter, true);
    byScript.SetScriptKeyWithStorePosition(*mList, CallbackFlag::kCallbackScript, CallbackSlot::kCallbackScript,
                                           source);
    SetFormula(byScript, CallbackSlot::kCallbackParameter, u"\"result\"");
    const std::string written = Write(byScript);
    // The element holds the id and name from the source file, followed by the parameter.
    EXPECT_EQ(ElementNamed(written, "CallbackScript"),
              "<CallbackScript><ScriptName id=\"" + Id(source) +
                  "\" name=\"Done\"></ScriptName><ScriptParameter><Calculation><![CDATA[\"result\"]]></Calculation>"
                  "</ScriptParameter></CallbackScript>");
    const ScriptStep& pasted = Read(written);
    EXPECT_TRUE(pasted.Has(CallbackFlag::kCallbackScript | CallbackFlag::kCallbackParameter));
    // The key is looked up in the list of the pasted step, and it must be that of "Done" in the
    // other file.
    EXPECT_EQ(
        pasted.GetScriptKeyWithStorePosition(Pasted(), CallbackFlag::kCallbackScript, CallbackSlot::kCallbackScript),
        destination);

    ScriptStep& byName = AddStep(S::kPerformScriptOnServerWithCallback, false);
    byName.SetFlag(CallbackFlag::kCallbackByName, true);
    // The name is a formula of two parts, so it can be seen that the formula itself is kept and
    // not its result "Done".
    SetFormula(byName, CallbackSlot::kCallbackName, u"\"Do\" & \"ne\"");
    const ScriptStep& calculated = Read(Write(byName));
    // Only kCallbackByName was set before writing. Reading adds the flag for a calculated name,
    // and below also the selector that says the script is found by name.
    EXPECT_TRUE(calculated.Has(CallbackFlag::kCallbackByName | CallbackFlag::kCallbackNameCalculation));
    const StoredStep stored = StoredPasted(calculated);
    EXPECT_EQ(stored.calculations.at(CallbackSlot::kCallbackName), "\"Do\" & \"ne\"");
    EXPECT_EQ(stored.listValues.at(CallbackSlot::kCallbackSelector), C::ScriptSelector::kByName);

    // A studio's data source names no file in which a callback could run, in whatever case it is written.
    const ScriptStep& studio = Read(StepDocument(210,
                                                 "<CallbackScript><FileReference type=\"vantorSTUDIO\" id=\"3\" "
                                                 "name=\"Cloud\"/></CallbackScript>"));
    // Neither the flag nor a formula for the file may be left behind, or the callback would seem
    // to name a file.
    EXPECT_FALSE(studio.Has(CallbackFlag::kCallbackFile));
    EXPECT_FALSE(StoredPasted(studio).calculations.contains(CallbackSlot::kCallbackFile));
}

TEST_F(MediaAndCallbackStepTest, AURLCallbackFindsItsScriptByNameInTheOtherFile) {
    // Formerly only the ids of the callback's children were read: a script reference was lost and a paste kept the
    // script of the source's id, and the element itself was reported for lacking an id.
    const HBAbstractKey source = AddScript(u"Loaded");
    const HBAbstractKey spare = Zelto::Test::AddScript(mOther.File(), u"Spare");
    const HBAbstractKey destination = Zelto::Test::AddScript(mOther.File(), u"Loaded");
    // With equal ids a match by id would pass as a match by name, and the checks below would prove
    // nothing, so the test stops here in that case.
    ASSERT_NE(Id(source), Id(destination));

    ScriptStep& step = AddStep(S::kExecuteURL, false);
    // This step keeps its callback as its ordinary script reference, not in a separate slot as the
    // server step does, so it is read back with GetReferenceKey.
    step.SetScriptKey(source);
    SetFormula(step, Slot::InsertFromURL::kURL, u"\"https://example.com\"");
    const std::string written = Write(step);
    EXPECT_NE(ElementNamed(written, "CallbackScript").find("<Script id=\"" + Id(source) + "\" name=\"Loaded\">"),
              std::string::npos)
        << written;

    // The name and the id contradict each other on purpose: the name is that of "Loaded" and the
    // id that of "Spare". The name has to win, for both element names in which the reference may
    // be written.
    for (const std::string& reference : {"<Script name=\"Loaded\" id=\"" + Id(spare) + "\"/>",
                                         "<ScriptReference name=\"Loaded\" id=\"" + Id(spare) + "\"/>"}) {
        StepLog log;
        DBError error;
        const ScriptStep& pasted =
            Read(StepDocument(224, "<CallbackScript>" + reference + "</CallbackScript>"), &error, &log);
        // The callback element has no id itself, and this must not be reported as an error; the
        // log is shown if it is.
        EXPECT_EQ(error.GetNumber(), 0) << log.lines;
        EXPECT_TRUE(pasted.Has(StepFlag::kScript)) << reference;
        EXPECT_EQ(pasted.GetReferenceKey(), destination) << reference;
    }
    DBError error;
    // The document written from the source file carries that file's id, and it too must lead to
    // the script of this name in the other file.
    EXPECT_EQ(Read(written, &error).GetReferenceKey(), destination);
    EXPECT_EQ(error.GetNumber(), 0);
}

}  // namespace
}  // namespace Zelto::Test
