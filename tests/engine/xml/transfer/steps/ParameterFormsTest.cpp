/*
 * Checks how the parameters of script steps are written to XML and read back, in an older and a
 * newer form of the document. Many of the tests set up a step in the fixture's list, send it
 * through CopyThrough and compare the copy with what was set. Others compare the rendered XML with
 * literal text, or alter the elements between writing and reading to see what the reader ignores.
 * A read appends its step to the list, so the index of the latest step is taken from the list's
 * count, and fixed indexes are used only for steps added at the start of a test.
 */
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto::Test {
namespace {

using enum StepId;

// Gives the label as the expected XML has it. The '&' that a resource string may hold is not part
// of the written text, so a comparison with the raw string would fail for such a label.
std::string LabelText(int64_t id) {
    unistring text = DBResource::GetResourceString(StringTable::kGeneral, id);
    text.DeleteChar(u'&');
    return text.ToUTF8();
}

class ParameterFormsTest : public StepXMLFixture {
protected:
    /// The step as a new one of the list, written in the form of `version` and read back; the test fails when a
    /// second write of the copy gives other parameters.
    ScriptStep& CopyThrough(const char16_t* version, int index) {
        NewDocument(version);
        TF_XML_Result* written = Write(index);
        Read(written);
        // Reading appends the copy behind the steps already present, so it is the last one
        // whatever index was written.
        const int copyIndex = mList->GetCount() - 1;
        // Equal output alone does not prove that an option survived: one that the writer drops is
        // missing from both texts, and they still match. That is why the tests also check flags,
        // choices and calculations on the returned copy. EXPECT is used because the ASSERT macros
        // need a function that returns void.
        EXPECT_EQ(Parameters(Write(copyIndex)), Parameters(written)) << unistring(version).ToUTF8();
        // This refers to an element of mList, not to a separate object. Callers finish with it
        // before they add the next step.
        return (*mList)[copyIndex];
    }

    /// The "ParameterValues" of a "Step" element as text; empty when there is none.
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        return parameters ? Render(parameters) : std::string();
    }

    // The formula in one slot as UTF-8. A slot without a formula is expected to give an empty
    // string, which the test of a cancelled NFC reading relies on.
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
};

// Each step's switches, all on and then all off, come back in both forms.
TEST_F(ParameterFormsTest, SwitchesComeBackInBothForms) {
    const struct {
        StepId id;
        uint32_t switches;
        bool olderToo;
    } cases[] = {
        {kDeleteRecord, StepFlag::kNoInteract, true},
        {kEnterPreviewMode, StepFlag::kPause, true},
        {kCommitRecord, StepFlag::Commit::kSkipValidation | StepFlag::kNoInteract | StepFlag::Commit::kESSForceCommit,
         true},
        {kRefreshWindow, StepFlag::RefreshWindow::kFlushJoins | StepFlag::RefreshWindow::kFlushSQLData, true},
        {kAllowUserAbort, StepFlag::kSwitchOn, true},
        {kSetErrorCapture, StepFlag::kSwitchOn, true},
        {kOpenTransaction,
         StepFlag::Block::kCollapsed | StepFlag::Commit::kSkipAutoEntry | StepFlag::Commit::kSkipValidation | 0x200,
         false},
    };
    for (const auto& c : cases) {
        for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
            // A case with olderToo false, here kOpenTransaction, runs in the newer form alone.
            if (!c.olderToo && version == kOlderVersion) continue;
            // Both states are needed because kNoInteract is stored the other way round: a set bit
            // is written as "False" and a clear bit as "True". A reader that missed the inversion,
            // or took an absent value for one fixed state, would fail in one of the two runs.
            for (bool on : {true, false}) {
                ScriptStep& step = AddStep(c.id, true);
                step.SetFlag(c.switches, on);
                // Taken by value before CopyThrough adds another step to the list, so the
                // comparison does not depend on the reference staying valid while the list grows.
                const ScriptStep original = step;
                const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
                EXPECT_EQ(copy.GetFlags(), original.GetFlags())
                    << static_cast<int>(c.id) << ' ' << unistring(version).ToUTF8() << ' ' << on;
            }
        }
    }
}

// The certificate switch of an AI account means something only for one kind of account.
TEST_F(ParameterFormsTest, SwitchValuesFollowTheStepsRules) {
    NewDocument(kNewerVersion);
    // The flag is set for both kinds, so only the kind can make the difference: 20 writes "True",
    // while 3 writes "False" in spite of the set bit.
    for (const int16_t kind : {20, 3}) {
        ScriptStep& account = AddStep(kSetLLMAccount, true);
        account.SetExternalID(kind);
        account.SetFlag(StepFlag::kVerifySSLCertificates, true);
        TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
        // The serializer is created directly and asked for this one switch, which keeps the rest
        // of the step's form out of the check. SerializeBoolean returns the element it wrote, so
        // the two rounds can share a document without a search finding the wrong one.
        const auto serializer = ScriptStepXML::CREATE(&account, mList, kCurrentXMLVersion, mXML, parameters);
        const TF_XML_Result* value = serializer->SerializeBoolean(parameters, 320, StepFlag::kVerifySSLCertificates);
        EXPECT_EQ(Attribute(value, u"value"), kind == 20 ? "True" : "False") << kind;
    }
}

TEST_F(ParameterFormsTest, SwitchesAreWrittenAsTheFormsSay) {
    ScriptStep& step = AddStep(kCommitRecord, true);
    // Two of the three switches have their bit set, yet only one is expected as "True". Mask 0x100
    // is written as it stands; 0x80 belongs to the dialog switch, whose set bit gives "False";
    // 0x200 is clear and gives "False" as well.
    step.SetFlags(StepFlag::Commit::kSkipValidation | StepFlag::kNoInteract);

    NewDocument(kNewerVersion);
    // The newer form wraps each switch in a "Parameter" and identifies it by its mask in decimal,
    // so 0x100 appears as id="256". The number of parameters stands in "membercount".
    const auto newer = [](uint32_t mask, int64_t label, const char* value) {
        return "<Parameter type=\"Boolean\"><Boolean type=\"" + LabelText(label) + "\" id=\"" + std::to_string(mask) +
               "\" value=\"" + value + "\"></Boolean></Parameter>";
    };
    // The dialog switch is on when its bit is clear.
    EXPECT_EQ(Parameters(Write(0)), "<ParameterValues membercount=\"3\">" + newer(0x100, 630, "True") +
                                        newer(0x80, 159, "False") + newer(0x200, 296, "False") + "</ParameterValues>");

    NewDocument(kOlderVersion);
    // The older form has neither wrapper nor count, and its "position" is the resource number of
    // the label instead of the mask: label 630 gives position="630".
    const auto older = [](int64_t label, const char* value) {
        return "<Boolean type=\"" + LabelText(label) + "\" position=\"" + std::to_string(label) + "\" value=\"" +
               value + "\"></Boolean>";
    };
    EXPECT_EQ(Parameters(Write(0)), "<ParameterValues>" + older(630, "True") + older(159, "False") +
                                        older(296, "False") + "</ParameterValues>");
}

TEST_F(ParameterFormsTest, ReadersFindTheirSwitchAmongOthers) {
    ScriptStep& step = AddStep(kCommitRecord, true);
    // With no bit set, a flag found on the copy later must have come from the elements added
    // below.
    step.SetFlags(0);
    NewDocument(kNewerVersion);
    TF_XML_Result* written = Write(0);
    TF_XML_Result* parameters = Child(written, u"ParameterValues");
    // A switch of another mask, a kind that the step does not have, and one whose "id" is not that of the parameter
    // it sits in: none of them is read into a slot of its own.
    TF_XML_Result* stray = mXML->AddChild(u"Parameter", {}, parameters);
    mXML->SetAttribute(u"type", u"Boolean", stray);
    TF_XML_Result* strayValue = mXML->AddChild(u"Boolean", {}, stray);
    mXML->SetAttribute(u"id", u"4096", strayValue);
    mXML->SetAttribute(u"value", u"True", strayValue);
    TF_XML_Result* unknown = mXML->AddChild(u"Parameter", {}, parameters);
    mXML->SetAttribute(u"type", u"Bogus", unknown);
    mXML->SetAttribute(u"value", u"True", mXML->AddChild(u"Boolean", {}, unknown));

    // The options word is zeroed so that it cannot supply a flag either; what the copy has is then
    // decided by the parameters.
    mXML->GetNextChildByName(u"Options", written)->value = u"0";
    // The parameter that the step does not take is logged by name; the others are not.
    struct Log : DBLogger {
        void LogString(const unistring& text, int) override { lines.push_back(text.ToUTF8()); }
        std::vector<std::string> lines;
    };
    const auto log = std::make_shared<Log>();
    const auto transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_ScriptSteps, kCurrentXMLVersion, nullptr);
    // The logger has to be attached before the step is read. This is also why the list is called
    // directly here and not through Read, which takes no transfer object.
    transfer->SetXMLDeserializeLogger(log);
    const int16_t index = mList->DeserializeFromXML(mXML, written, transfer.get());
    // ASSERT, because the next line indexes the first entry and must not run on an empty list. The
    // count of one also shows that the stray mask 4096 was passed over without a message.
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_NE(log->lines[0].find("\"Bogus\""), std::string::npos) << log->lines[0];
    const ScriptStep& copy = (*mList)[index];
    EXPECT_FALSE(copy.Has(StepFlag::Commit::kSkipAutoEntry));
    EXPECT_FALSE(copy.Has(StepFlag::Commit::kSkipValidation));
    EXPECT_FALSE(copy.Has(StepFlag::kNoInteract));

    // Older elements straight inside "ParameterValues" are read by the newer form too, and older documents may name
    // a switch by a label that has been renamed since.
    ScriptStep& older = AddStep(kDeleteRecord, true);
    NewDocument(kNewerVersion);
    TF_XML_Result* element = mXML->AddChild(u"Step", {}, mRoot);
    mXML->SetAttribute(u"id", u"9", element);
    // The inner call makes "ParameterValues" first and the "Boolean" goes straight into it, with
    // no "Parameter" between them, as in the older form.
    TF_XML_Result* legacy = mXML->AddChild(u"Boolean", {}, mXML->AddChild(u"ParameterValues", {}, element));
    mXML->SetAttribute(u"value", u"False", legacy);
    // Position is all that identifies this switch, since the element has neither an "id" nor a
    // label text. Its value "False" means no dialog, so kNoInteract is expected to be set.
    mXML->SetAttribute(u"position", u"157", legacy);
    older.SetFlags(0);
    EXPECT_TRUE(Read(element).Has(StepFlag::kNoInteract));
    // Holds on to the document in which the element was made, because the element is still the
    // source for DuplicateNode after NewDocument has started the next one.
    const auto newer = mXML;
    NewDocument(kOlderVersion);
    mXML->DuplicateNode(element, mRoot);
    EXPECT_TRUE(Read(mXML->GetNextChildByName(u"Step", mRoot)).Has(StepFlag::kNoInteract));
}

TEST_F(ParameterFormsTest, ListChoicesComeBackWithTheirLabels) {
    const struct {
        StepId id;
        int16_t choice;
        const char16_t* label;
    } cases[] = {
        {kViewAs, 3, nullptr},
        {kSetZoomLevel, 11, nullptr},
        {kAdjustWindow, 5, nullptr},
        {kToggleMenubar, 2, nullptr},
    };
    for (const auto& c : cases) {
        for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
            // The menubar choice is checked in the newer form only.
            if (c.id == kToggleMenubar && version == kOlderVersion) continue;
            ScriptStep& step = AddStep(c.id, true);
            step.SetExternalID(c.choice);
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            EXPECT_EQ(copy.GetExternalID(), c.choice) << static_cast<int>(c.id);
            // The test sets nothing but the external ID, so kChoice has to come along with the
            // choice.
            EXPECT_TRUE(copy.Has(StepFlag::kChoice));
        }
    }
    NewDocument(kOlderVersion);
    ScriptStep& view = AddStep(kViewAs, true);
    view.SetExternalID(3);
    const TF_XML_Result* list = Child(Child(Write(mList->GetCount() - 1), u"ParameterValues"), u"List");
    // The older list element carries the number of the choice and its label together: choice 3 of
    // kViewAs goes with string 374.
    EXPECT_EQ(Render(list), "<List value=\"3\" name=\"" + LabelText(374) + "\"></List>");
}

TEST_F(ParameterFormsTest, CalculationsComeBackByPositionInBothForms) {
    // The two formulas differ, so a reader that swapped the slots or put both into one would be
    // noticed.
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& byName = AddStep(kSetFieldByName, true);
        SetFormula(byName, 0, u"\"target\"");
        SetFormula(byName, 1, u"\"value\"");
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(Calculation(copy, 0), "\"target\"") << unistring(version).ToUTF8();
        EXPECT_EQ(Calculation(copy, 1), "\"value\"") << unistring(version).ToUTF8();
    }
    // Step 175 names its calculations otherwise; the older form carries them in "Calculation" elements too.
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& web = AddStep(kPerformWebScript, true);
        SetFormula(web, 0, u"\"viewer\"");
        SetFormula(web, 1, u"\"go\"");
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(Calculation(copy, 0), "\"viewer\"") << unistring(version).ToUTF8();
        EXPECT_EQ(Calculation(copy, 1), "\"go\"") << unistring(version).ToUTF8();
    }
}

TEST_F(ParameterFormsTest, ACalculationParameterIsTypedByItsName) {
    ScriptStep& step = AddStep(kResetAccountPassword, true);
    // Slot 1 is filled and slot 0 is left empty. The parameter must therefore be typed "Password"
    // with position 1, and no "Name" parameter may appear in place of the empty slot.
    SetFormula(step, 1, u"\"secret\"");
    NewDocument(kNewerVersion);
    const TF_XML_Result* parameters = Child(Write(0), u"ParameterValues");
    const TF_XML_Result* password = mXML->GetNextPeerByAttributeValue(u"type", u"Password", parameters);
    // Stops the test if the parameter is missing, as the following check looks inside it.
    ASSERT_TRUE(password);
    EXPECT_EQ(Attribute(Child(password, u"Calculation"), u"position"), "1");
    EXPECT_EQ(mXML->GetNextPeerByAttributeValue(u"type", u"Name", parameters), nullptr);
}

TEST_F(ParameterFormsTest, WindowOptionsComeBackWithTheirBoundsAndName) {
    namespace Slot = StepSlot::Window;
    ScriptStep& move = AddStep(kMoveResizeWindow, true);
    move.SetExternalID(2);
    move.SetFlag(StepFlag::kLimitToCurrentFile, true);
    SetFormula(move, Slot::kName, u"\"Main\"");
    // Only two of the bounds are given, each with its own value, so a mix-up between height and
    // left would show.
    SetFormula(move, Slot::kHeight, u"100");
    SetFormula(move, Slot::kLeft, u"20");
    const ScriptStep& copy = CopyThrough(kNewerVersion, 0);
    EXPECT_EQ(copy.GetExternalID(), 2);
    EXPECT_TRUE(copy.Has(StepFlag::kLimitToCurrentFile));
    EXPECT_EQ(Calculation(copy, Slot::kName), "\"Main\"");
    EXPECT_EQ(Calculation(copy, Slot::kHeight), "100");
    EXPECT_EQ(Calculation(copy, Slot::kLeft), "20");

    ScriptStep& title = AddStep(kSetWindowTitle, true);
    SetFormula(title, Slot::kNewTitle, u"\"New\"");
    EXPECT_EQ(Calculation(CopyThrough(kNewerVersion, mList->GetCount() - 1), Slot::kNewTitle), "\"New\"");
    NewDocument(kNewerVersion);
    // CopyThrough has appended the copy, so the last step written here is the one read back, not
    // the title step itself. With no window named it must select the current one, and it carries
    // "Rename" without "Bounds".
    const TF_XML_Result* window =
        Child(Child(Child(Write(mList->GetCount() - 1), u"ParameterValues"), u"Parameter"), u"WindowReference");
    EXPECT_EQ(Attribute(Child(window, u"Select"), u"type"), "current");
    EXPECT_TRUE(Child(window, u"Rename"));
    EXPECT_FALSE(Child(window, u"Bounds"));
}

TEST_F(ParameterFormsTest, TheNewerFormCountsParametersAndDropsAnEmptyList) {
    NewDocument(kNewerVersion);
    AddStep(kFieldCommand, true);
    AddStep(kNewRecord, true);
    EXPECT_FALSE(Child(Write(0), u"ParameterValues"));
    EXPECT_FALSE(Child(Write(1), u"ParameterValues"));
    // A plug-in step always tells how many parameters it has, none included.
    AddStep(kPlugIn, true);
    EXPECT_EQ(Parameters(Write(2)), "<ParameterValues membercount=\"0\"></ParameterValues>");
    NewDocument(kOlderVersion);
    // The older form keeps the empty element for the same kNewRecord step that loses it in the
    // newer one, and writes no count.
    EXPECT_EQ(Parameters(Write(1)), "<ParameterValues></ParameterValues>");
}

TEST_F(ParameterFormsTest, SmallOptionFormsComeBack) {
    ScriptStep& speak = AddStep(kSpeak, true);
    SetFormula(speak, 0, u"\"Hello\"");
    speak.SetNumericData<bool>(*mList, false, StepSlot::Speak::kWaitForCompletion);
    // Numeric slot 1 becomes the "value" of the voice and slot 2 its "id", so 3 and 7 must give
    // value="3" id="7". The wait switch is set to false so that its "False" has to be written out
    // rather than left away.
    speak.SetNumericData<int32_t>(*mList, 3, 1);
    speak.SetNumericData<int32_t>(*mList, 7, 2);
    NewDocument(kNewerVersion);
    const std::string written = Parameters(Write(0));
    EXPECT_NE(written.find("<Parameter type=\"Voice\"><Voice value=\"3\" id=\"7\"></Voice></Parameter>"
                           "<Parameter type=\"Wait\"><Boolean type=\"Wait\" value=\"False\"></Boolean></Parameter>"),
              std::string::npos)
        << written;
    const ScriptStep& spoken = CopyThrough(kNewerVersion, 0);
    EXPECT_EQ(spoken.GetNumericData<int32_t>(*mList, 1), 3);
    EXPECT_EQ(spoken.GetNumericData<int32_t>(*mList, 2), 7);
    EXPECT_EQ(Calculation(spoken, 0), "\"Hello\"");

    // Several steps appear with choice 0 as well as 1, since a 0 must come back as a real choice.
    // kPauseResumeScript keeps its calculation only in the row with choice 1.
    const struct {
        StepId id;
        int16_t choice;
        int16_t slot;  ///< of a calculation that the choice keeps; -1 for none
    } cases[] = {
        {kSendDDEExecute, 1, StepSlot::DDE::kTopic},
        {kPauseResumeScript, 1, 0},
        {kPauseResumeScript, 0, -1},
        {kPerformAppleScript, 0, 0},
        {kEnableAccount, 1, -1},
        {kEnableAccount, 0, -1},
        {kResetAccountPassword, 1, -1},
        {kResetAccountPassword, 0, -1},
    };
    for (const auto& c : cases) {
        ScriptStep& step = AddStep(c.id, true);
        step.SetExternalID(c.choice);
        if (c.slot >= 0) SetFormula(step, c.slot, u"\"x\"");
        const ScriptStep& copy = CopyThrough(kNewerVersion, mList->GetCount() - 1);
        EXPECT_EQ(copy.GetExternalID(), c.choice) << static_cast<int>(c.id);
        if (c.slot >= 0) {
            EXPECT_EQ(Calculation(copy, c.slot), "\"x\"") << static_cast<int>(c.id);
        }
    }

    ScriptStep& text = AddStep(kPerformAppleScript, true);
    // With choice 1 the script is held as text data, while the row with choice 0 above keeps a
    // calculation in the slot.
    text.SetExternalID(1);
    text.SetTextData(*mList, u"tell application", 0);
    EXPECT_EQ(CopyThrough(kNewerVersion, mList->GetCount() - 1).GetTextData(*mList, 0), u"tell application");
}

TEST_F(ParameterFormsTest, DeviceStepsKeepTheirOptions) {
    namespace AV = StepFlag::AVPlayer;
    namespace AVSlot = StepSlot::AVPlayer;
    ScriptStep& options = AddStep(kAVPlayerSetOptions, true);
    // Each option has a flag of its own besides its value. Zoom, controls and presentation hold
    // list values, while the volume is a formula, so both ways of storing are covered.
    options.SetFlag(AV::kZoom | AV::kHideControls | AV::kVolume | AV::kPresentation, true);
    options.SetListValue(*mList, AVSlot::kZoom, 4);
    options.SetListValue(*mList, AVSlot::kHideControls, 1);
    options.SetListValue(*mList, AVSlot::kPresentation, 7);
    SetFormula(options, AVSlot::kVolume, u"50");
    const ScriptStep& copy = CopyThrough(kNewerVersion, 0);
    // The fallback of -1 differs from every value set above, so a slot that was lost fails the
    // check instead of passing by chance.
    EXPECT_EQ(copy.GetListValueOr(*mList, AVSlot::kZoom, -1), 4);
    EXPECT_EQ(copy.GetListValueOr(*mList, AVSlot::kHideControls, -1), 1);
    EXPECT_EQ(copy.GetListValueOr(*mList, AVSlot::kPresentation, -1), 7);
    EXPECT_EQ(Calculation(copy, AVSlot::kVolume), "50");
    EXPECT_TRUE(copy.Has(AV::kZoom | AV::kHideControls | AV::kVolume | AV::kPresentation));

    ScriptStep& play = AddStep(kAVPlayerPlay, true);
    play.SetExternalID(2);
    SetFormula(play, AVSlot::kURL, u"\"https://example.org/a.mp4\"");
    const ScriptStep& played = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(played.GetExternalID(), 2);
    EXPECT_EQ(Calculation(played, AVSlot::kURL), "\"https://example.org/a.mp4\"");

    // A cleared monitor names no script; its coordinates are not read even when a document has them.
    ScriptStep& monitor = AddStep(kInstallRegionMonitor, true);
    monitor.SetListValue(*mList, StepSlot::RegionMonitor::kAction, 2);
    monitor.SetFlag(StepFlag::RegionMonitor::kName, true);
    SetFormula(monitor, StepSlot::RegionMonitor::kName, u"\"Office\"");
    NewDocument(kNewerVersion);
    TF_XML_Result* written = Write(mList->GetCount() - 1);
    EXPECT_EQ(Attribute(mXML->GetNextChildByName(u"Parameter", Child(written, u"ParameterValues")), u"type"),
              "Monitor");
    const ScriptStep& cleared = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(Calculation(cleared, StepSlot::RegionMonitor::kName), "\"Office\"");
    EXPECT_EQ(cleared.GetListValueOr(*mList, StepSlot::RegionMonitor::kAction, -1), 2);

    ScriptStep& model = AddStep(kConfigureCoreMLModel, true);
    model.SetListValue(*mList, StepSlot::CoreML::kOperation, 0);
    SetFormula(model, StepSlot::CoreML::kName, u"\"classifier\"");
    const ScriptStep& configured = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(Calculation(configured, StepSlot::CoreML::kName), "\"classifier\"");

    // Once the document has named the clearing action, the options of a schedule are not read.
    ScriptStep& reader = AddStep(kConfigureNFCReading, true);
    reader.SetListValue(*mList, StepSlot::NFCReading::kAction, 0);
    reader.SetFlag(StepFlag::NFCReading::kTimeout, true);
    SetFormula(reader, StepSlot::NFCReading::kTimeout, u"5");
    // The step is written with action 0 and its timeout, then the document is changed before
    // reading. CopyThrough would leave no room for that change.
    NewDocument(kNewerVersion);
    TF_XML_Result* nfc = Write(mList->GetCount() - 1);
    TF_XML_Result* action = mXML->GetNextPeerByAttributeValue(u"type", u"action", Child(nfc, u"ParameterValues"));
    ASSERT_TRUE(action);
    mXML->SetAttribute(u"value", u"1", Child(action, u"List"));
    // Without this the kTimeout bit could still arrive through the options word, and the check
    // would not show what the reader does with the parameter.
    mXML->GetNextChildByName(u"Options", nfc)->value = u"0";
    const ScriptStep& cancelled = Read(nfc);
    EXPECT_EQ(cancelled.GetListValueOr(*mList, StepSlot::NFCReading::kAction, -1), 1);
    EXPECT_FALSE(cancelled.Has(StepFlag::NFCReading::kTimeout));
    // The timeout formula is still in the XML; the reader has to leave it out because the action
    // read before it is now 1.
    EXPECT_EQ(Calculation(cancelled, StepSlot::NFCReading::kTimeout), "");

    ScriptStep& notification = AddStep(kConfigureLocalNotification, true);
    notification.SetListValue(*mList, StepSlot::LocalNotification::kAction, 1);
    notification.SetFlag(StepFlag::LocalNotification::kTitle, true);
    SetFormula(notification, StepSlot::LocalNotification::kTitle, u"\"unused\"");
    NewDocument(kNewerVersion);
    // The same rule on the writing side: with action 1 the title is not written, although both its
    // flag and its formula are set.
    EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)).find("Title"), std::string::npos);
}

}  // namespace
}  // namespace Zelto::Test
