/*
 * Builds script steps in one file, writes them as XML, reads them into another file and compares
 * what they hold before and after. Where a fallback or an error is expected, the tests start from
 * a hand-written document and check the values read, the error number and the log. A step keeps
 * its options in an external id, in flags and in numbered slots for calculations, texts and
 * numbers, so the checks ask whether an element reached the right place. Some tests call one
 * generating method of XMLScriptStep directly, to see its elements without the rest of the step.
 */
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace Slot = StepSlot;

// Each case stores a choice in the external id, looks for the word in the written text and then
// checks the number that the word reads back as.
TEST_F(StepXMLTest, ChoicesTravelAsTheirWords) {
    struct Case {
        StepId id;
        int16_t choice;
        const char* element;
        // This may differ from the choice that went in: a Perform Script step holding 0 is written
        // as Pause, and Pause reads back as 4.
        int16_t readBack;
    };
    // Not every choice travels as a single word. The orientations are bits in the order in which
    // they are listed: 5 is 1 + 4, so the first and the third, Portrait and Landscape Left, are On
    // and the other two are Off. The encoding of Write to Data File is written as its number.
    const Case cases[] = {
        {S::kPerformScript, StepChoice::RunningScript::kResume, "<CurrentScript value=\"Resume\">", 3},
        {S::kPerformScript, 0, "<CurrentScript value=\"Pause\">", 4},
        {S::kGoToRecord, StepChoice::Record::kNext, "<RowPageLocation value=\"Next\">", 4},
        {S::kViewAs, StepChoice::View::kTable, "<View value=\"Table\">", 3},
        {S::kSetMultiUser, 0, "<MultiUser value=\"False\">", StepChoice::MultiUser::kOff},
        {S::kSetZoomLevel, StepChoice::Zoom::kIn, "<Zoom value=\"ZoomIn\">", 9},
        {S::kArrangeAllWindows, 2, "<WindowArrangement value=\"TileVertically\">", 2},
        {S::kSetWebViewer, 0, "<Action value=\"Reset\">", StepChoice::WebViewer::kReset},
        {S::kSaveACopyAs, 0, "<SaveAsType value=\"Copy\">", StepChoice::SaveACopy::kCopy},
        {S::kWriteToDataFile, StepChoice::Encoding::kUTF8, "<DataSourceType value=\"2\">", 2},
        {S::kSetAllowedOrientations, 5,
         "<AllowedOrientations value=\"Portrait:On;Portrait Upside Down:Off;Landscape Left:On;Landscape Right:Off;\">",
         5},
        {S::kSetDictionary, StepChoice::Dictionary::kBrazilianPortuguese,
         "<MainDictionary value=\"Portugu\xC3\xAAs (Brasil)\">", 1},
        {S::kAVPlayerSetPlaybackState, StepChoice::Playback::kPlaying, "<PlaybackState value=\"Playing\">", 2},
    };
    for (const Case& c : cases) {
        ScriptStep& step = AddStep(c.id, false);
        step.SetExternalID(c.choice);
        // The flag says that the external id holds a choice. The reader sets it as well, which the
        // next test checks.
        step.SetFlag(StepFlag::kChoice, true);
        const std::string written = Write(step);
        EXPECT_NE(written.find(c.element), std::string::npos) << written;
        EXPECT_EQ(Read(written).GetExternalID(), c.readBack) << written;
    }
}

// A word that a step does not know still yields a choice. Whether it also counts as an error
// depends on the element, so the cases give both numbers.
TEST_F(StepXMLTest, ChoicesThatAStepDoesNotKnow) {
    struct Case {
        const char* document;
        int16_t choice;
        int error;
    };
    // Spiral falls back to 3 with kInvalidName, while Scanner falls back to 3 without an error.
    // For the LLM type, Other is a word of its own that gives 20, whereas Nobody gives 1 and an
    // error. In the list of orientations the unknown Sideways is passed over and Landscape Right
    // still counts, as the fourth bit, 8.
    const Case cases[] = {
        {R"(<Step enable="True" id="120"><WindowArrangement value="Spiral"/></Step>)", 3, Error::kInvalidName},
        {R"(<Step enable="True" id="161"><InsertFrom value="Scanner"/></Step>)", 3, 0},
        {R"(<Step enable="True" id="178"><PlaybackState value="Rewinding"/></Step>)", 0, 0},
        {R"(<Step enable="True" id="178"><PlaybackState value="Stopped"/></Step>)", 0, 0},
        {R"(<Step enable="True" id="1"><ContentType value="File"/></Step>)", 0, Error::kInvalidName},
        {R"(<Step enable="True" id="212"><LLMType value="Other"/></Step>)", 20, 0},
        {R"(<Step enable="True" id="212"><LLMType value="Nobody"/></Step>)", 1, Error::kInvalidName},
        {R"(<Step enable="True" id="176"><AllowedOrientations value="Landscape Right:On;Sideways:On;"/></Step>)", 8, 0},
    };
    for (const Case& c : cases) {
        DBError error;
        const ScriptStep& step = Read(c.document, &error);
        EXPECT_EQ(step.GetExternalID(), c.choice) << c.document;
        // The flag is set even where the choice is a fallback, so the step does not look as if no
        // choice had been given.
        EXPECT_TRUE(step.Has(StepFlag::kChoice)) << c.document;
        EXPECT_EQ(error.GetNumber(), c.error) << c.document;
    }
    // "Zoom" belongs to the media player there, not to a zoom level.
    ScriptStep& zoom = AddStep(S::kSetZoomLevel, false);
    zoom.SetExternalID(StepChoice::Zoom::k50Percent);
    zoom.SetFlag(StepFlag::kChoice, true);
    EXPECT_EQ(ElementOf(Write(zoom), "Zoom"), "<Zoom value=\"50\"></Zoom>");
}

TEST_F(StepXMLTest, ChoicesKeptOutsideTheExternalId) {
    // Send Event sends a text until it is told otherwise.
    ScriptStep& event = AddStep(S::kSendEvent, false);
    // The step now has a data key but no content kind in its slot, so the word Text below is the
    // default of the writer and not a stored value.
    event.MakeDataKey(*mList);
    EXPECT_NE(Write(event).find("<ContentType value=\"Text\">"), std::string::npos);
    event.SetNumericData<int16_t>(*mList, StepChoice::EventContent::kCalculation, Slot::SendEvent::kContentKind);
    // Stored and Paste give the state of a step before and after the trip, so this comparison
    // covers the whole step and not just the content kind.
    EXPECT_EQ(Paste(event), Stored(event));

    ScriptStep& replace = AddStep(S::kReplaceFieldContents, false);
    // Here the choice sits in a numeric slot, so neither the external id nor kChoice is set.
    replace.SetNumericData<int32_t>(*mList, StepChoice::Replacement::kSerialNumbers, Slot::Replace::kKind);
    EXPECT_NE(Write(replace).find("<With value=\"SerialNumbers\">"), std::string::npos);

    ScriptStep& loop = AddStep(S::kLoop, false);
    // The flush type of a loop has two parts, a list value and a flag that says it is there. Both
    // are set here and both have to arrive.
    loop.SetListValue(*mList, Slot::Loop::kFlushType, StepChoice::LoopFlush::kDefer);
    loop.SetFlag(StepFlag::Loop::kFlushType, true);
    const ScriptStep& pasted = Read(Write(loop));
    // The default passed in is 0, so a value that got lost would show up as 0 instead of kDefer.
    EXPECT_EQ(pasted.GetListValueOr(Pasted(), Slot::Loop::kFlushType, 0), StepChoice::LoopFlush::kDefer);
    EXPECT_TRUE(pasted.Has(StepFlag::Loop::kFlushType));
}

// The element named in a case only shows that the writer knows its name. That the formulas return
// to the right slots is shown by comparing the stored steps.
TEST_F(StepXMLTest, CalculationsComeBackInTheirSlots) {
    struct Case {
        StepId id;
        std::vector<int16_t> slots;
        const char* element;
    };
    const Case cases[] = {
        {S::kIf, {0}, "<Calculation><![CDATA[\"a\" & 1]]></Calculation>"},
        {S::kSetVariable, {Slot::Variable::kValue, ScriptStep::kVariableRepetitionSlot}, "<Repetition>"},
        {S::kSendDDEExecute, {Slot::DDE::kService, Slot::DDE::kTopic, Slot::DDE::kCommands}, "<Topic>"},
        {S::kMoveResizeWindow, {Slot::Window::kName, Slot::Window::kHeight, Slot::Window::kLeft}, "<DistanceFromLeft>"},
        {S::kSetWindowTitle, {Slot::Window::kName, Slot::Window::kNewTitle}, "<NewName>"},
        {S::kPerformFindReplace, {Slot::FindReplace::kFind, Slot::FindReplace::kReplace}, "<ReplaceCalc>"},
        {S::kInstallTimerScript,
         {Slot::InstallTimerScript::kParameter, Slot::InstallTimerScript::kInterval},
         "<Interval>"},
        {S::kInsertFromURL, {Slot::InsertFromURL::kURL, Slot::InsertFromURL::kCURLOptions}, "<CURLOptions>"},
        {S::kGoToObject, {Slot::Object::kName, Slot::Object::kRepetition}, "<ObjectName>"},
        {S::kTriggerConnection,
         {Slot::TriggerConnection::kURL, Slot::TriggerConnection::kAuthentication, Slot::TriggerConnection::kJSONData},
         "<Auth>"},
        {S::kSetPersistentData,
         {Slot::SetPersistentData::kValue, Slot::SetPersistentData::kInstanceID},
         "<InstanceId>"},
        {S::kSaveAsXML, {Slot::SaveAsXML::kJSONOptions}, "<SaXML><JSONOptions>"},
    };
    for (const Case& c : cases) {
        ScriptStep& step = AddStep(c.id, false);
        // The formula carries the number of its slot plus one: slot 0 gets "a" & 1 and slot 3 gets
        // "a" & 4. Two formulas that trade slots therefore differ in content and fail the
        // comparison.
        for (const int16_t slot : c.slots) SetFormula(step, slot, u"\"a\" & " + unistring::NumToString(slot + 1));
        const std::string written = Write(step);
        EXPECT_NE(written.find(c.element), std::string::npos) << written;
        DBError error;
        const ScriptStep& pasted = Read(written, &error);
        EXPECT_EQ(error.GetNumber(), 0) << written;
        EXPECT_EQ(StoredPasted(pasted), Stored(step)) << written;
        // The formulas name no field or table, so nothing in the text depends on the file and the
        // pasted step must write exactly the same document.
        EXPECT_EQ(WritePasted(pasted), written);
    }
}

TEST_F(StepXMLTest, AFormulaThatDoesNotParseIsKeptAsAComment) {
    StepLog log;
    DBError error;
    const ScriptStep& step =
        Read(R"(<Step enable="True" id="68"><Calculation><![CDATA[NoSuchFunction ( 1]]></Calculation></Step>)", &error,
             &log);
    EXPECT_NE(error.GetNumber(), 0);
    unistring formula;
    // The return value does not tell a broken formula from a good one: it is false for the
    // readable formulas in the tests below as well. What shows the outcome is the text.
    EXPECT_FALSE(step.GetCalculationString(Pasted(), formula, 0));
    // The source text survives word for word between comment marks, so a user can still find and
    // repair it in the pasted step.
    EXPECT_EQ(formula, u"/*NoSuchFunction ( 1*/");
    EXPECT_NE(log.lines.find("missing: NoSuchFunction."), std::string::npos) << log.lines;
}

// A formula that names what the file lacks is logged as a formula, naming what it lacks as the formula writes it.
TEST_F(StepXMLTest, AFormulaNamingWhatTheFileLacksIsLoggedAsAFormula) {
    // An expected line holds the error number between bars, then the sentence, then a line break.
    // The break makes sure that the entry ends with the missing name. For Invoices::Amount that
    // name is the table and not the field.
    const struct {
        const char* formula;
        const char* line;
    } cases[] = {
        {"$sum + Invoices::Amount", "|106|A formula names a table that is missing: Invoices.\n"},
        {"Amount + 1", "|102|A formula names a field that is missing: Amount.\n"},
        {"1 + NoSuchFunction ( 1 )", "|1208|A formula calls a function that is missing: NoSuchFunction.\n"},
    };
    for (const auto& c : cases) {
        StepLog log;
        DBError error;
        (void)Read("<Step enable=\"True\" id=\"68\"><Calculation><![CDATA[" + std::string(c.formula) +
                       "]]></Calculation></Step>",
                   &error, &log);
        EXPECT_NE(log.lines.find(c.line), std::string::npos) << log.lines;
    }
}

TEST_F(StepXMLTest, TheParametersOfAWebViewerFunctionComeBackInOrder) {
    ScriptStep& step = AddStep(S::kPerformWebScript, false);
    SetFormula(step, Slot::PerformWebScript::kObjectName, u"\"viewer\"");
    SetFormula(step, Slot::PerformWebScript::kFunctionName, u"\"draw\"");
    // Only the second parameter gets a formula. The first stays empty on purpose, to see that it
    // keeps its place.
    SetFormula(step, Slot::PerformWebScript::kFirstParameter + 1, u"\"second\"");
    // The count is stored apart from the formulas. It covers the empty first parameter too, so it
    // is 2 although only one formula was set.
    step.SetNumericData<int32_t>(*mList, 2, Slot::PerformWebScript::kParameterCount);
    const std::string written = Write(step);
    // The empty P1 has to be written. Without it, "second" would be the first entry of the list
    // and would reach the function as its first argument.
    EXPECT_EQ(ElementOf(written, "Parameters"),
              "<Parameters Count=\"2\"><P1><Calculation></Calculation></P1><P2><Calculation><![CDATA[\"second\"]]>"
              "</Calculation></P2></Parameters>");
    EXPECT_EQ(Paste(step), Stored(step));
}

TEST_F(StepXMLTest, AHugeParameterCountStopsAtTheLastSlot) {
    // A count past the 16-bit slots would wrap around onto the object's and the function's names.
    const ScriptStep& step =
        Read(R"(<Step enable="True" id="175"><ObjectName><Calculation>"viewer"</Calculation></ObjectName>)"
             R"(<FunctionName><Calculation>"draw"</Calculation></FunctionName>)"
             R"(<Parameters Count="2147483647"><P1><Calculation>"one"</Calculation></P1></Parameters></Step>)");
    // The count in the document is the largest signed 32-bit number. What the step stores is cut
    // down to kMaxParameters, so later loops over the count stay within the slots.
    EXPECT_EQ(step.GetNumericData<int32_t>(Pasted(), Slot::PerformWebScript::kParameterCount),
              Slot::PerformWebScript::kMaxParameters);
    unistring name;
    // The two names were read before the parameter list, so a slot number that wrapped around
    // would have overwritten them by now.
    EXPECT_FALSE(step.GetCalculationString(Pasted(), name, Slot::PerformWebScript::kObjectName));
    EXPECT_EQ(name, u"\"viewer\"");
    EXPECT_FALSE(step.GetCalculationString(Pasted(), name, Slot::PerformWebScript::kFunctionName));
    EXPECT_EQ(name, u"\"draw\"");
    // Cutting the count down does not drop the parameters that are really there.
    EXPECT_FALSE(step.GetCalculationString(Pasted(), name, Slot::PerformWebScript::kFirstParameter));
    EXPECT_EQ(name, u"\"one\"");
}

TEST_F(StepXMLTest, EveryParameterThatStandsInTheListIsReadWhateverTheCount) {
    // A parameter added by hand after the count, or a list that gives none, loses nothing.
    for (const char* count : {R"( Count="1")", ""}) {
        const ScriptStep& step = Read(std::string(R"(<Step enable="True" id="175"><Parameters)") + count +
                                      R"(><P1><Calculation>"one"</Calculation></P1>)"
                                      R"(<P2><Calculation>"two"</Calculation></P2></Parameters></Step>)");
        // The stored count follows the parameters found and not the attribute, so writing the step
        // again would not lose the second one.
        EXPECT_EQ(step.GetNumericData<int32_t>(Pasted(), Slot::PerformWebScript::kParameterCount), 2) << count;
        unistring name;
        EXPECT_FALSE(step.GetCalculationString(Pasted(), name, Slot::PerformWebScript::kFirstParameter + 1));
        EXPECT_EQ(name, u"\"two\"") << count;
    }
}

TEST_F(StepXMLTest, MailKeepsItsRecipientsAndHowItSends) {
    using Mail = TFMailOptions;
    ScriptStep& step = AddStep(S::kSendMail, false);
    SetFormula(step, Mail::kTo, u"\"ada@example.com\"");
    SetFormula(step, Mail::kSMTPServer, u"\"smtp.example.com\"");
    // The Cc recipients come from the found set, so this flag is set and no Cc formula is given.
    step.SetNumericData<bool>(*mList, true, Mail::kCollectCCSlot);
    step.SetNumericData<bool>(*mList, true, Mail::kViaSMTPSlot);
    // The template argument fixes the width of the stored number, which is 8 bits for the
    // encryption and 16 bits for the authentication and the provider. The casts are needed because
    // scoped enumerations do not convert by themselves.
    step.SetNumericData<int8_t>(*mList, static_cast<int8_t>(Mail::Encryption::kStartTLS), Mail::kEncryptionSlot);
    step.SetNumericData<int16_t>(*mList, static_cast<int16_t>(Mail::Authentication::kCramMD5),
                                 Mail::kAuthenticationSlot);
    step.SetNumericData<int16_t>(*mList, static_cast<int16_t>(Mail::OAuthProvider::kMicrosoft),
                                 Mail::kOAuthProviderSlot);
    const std::string written = Write(step);
    // A recipient taken from the found set is written without a calculation.
    EXPECT_EQ(ElementOf(written, "Cc"), "<Cc UseFoundSet=\"True\"></Cc>");
    // StartTLS is written with the word SMTPEncryptionTLS. The full comparison at the end shows
    // that this word reads back as the same value.
    EXPECT_EQ(ElementOf(written, "SMTPEncryptionType"),
              "<SMTPEncryptionType type=\"SMTPEncryptionTLS\">"
              "</SMTPEncryptionType>");
    // Bcc has neither a formula nor the found set flag, so it gets no element, not even an empty
    // one.
    EXPECT_EQ(written.find("<Bcc"), std::string::npos);
    // The mail elements stand once.
    EXPECT_EQ(written.find("<SMTPServer>"), written.rfind("<SMTPServer>"));
    EXPECT_EQ(Paste(step), Stored(step));
}

// A newer step keeps a formula for each button, an older one just a plain label. Reading fills
// both, so that code which knows only labels still has something to show.
TEST_F(StepXMLTest, TheButtonsOfADialogKeepTheLabelsOfOlderSteps) {
    using namespace Slot::CustomDialog;
    const ScriptStep& step = Read(
        R"(<Step enable="True" id="87"><Buttons><Button CommitState="True"><Calculation>"OK"</Calculation></Button>)"
        R"(<Button><Calculation>Get ( CurrentDate )</Calculation></Button><Button/><Button/></Buttons></Step>)");
    // The formula is a plain text constant, so its value without the quotes can serve as the
    // label.
    EXPECT_EQ(step.GetTextData(Pasted(), kFirstButtonLabel), u"OK");
    // Get ( CurrentDate ) has no fixed text to use as a label. The label becomes a single space,
    // so it is not empty.
    EXPECT_EQ(step.GetTextData(Pasted(), kFirstButtonLabel + 1), u" ");
    EXPECT_TRUE(step.GetNumericData<bool>(Pasted(), kFirstButtonCommits));
    unistring formula;
    // The formula is kept beside the label, with its quotes. As above, false is the normal answer
    // here.
    EXPECT_FALSE(step.GetCalculationString(Pasted(), formula, kFirstButton));
    EXPECT_EQ(formula, u"\"OK\"");
}

TEST_F(StepXMLTest, TextsAndNumbersOfParticularSteps) {
    ScriptStep& serials = AddStep(S::kReplaceFieldContents, false);
    serials.SetNumericData<int32_t>(*mList, StepChoice::Replacement::kSerialNumbers, Slot::Replace::kKind);
    serials.SetTextData(*mList, u"A100", Slot::Replace::kStartValue);
    // The increment is negative, so the sign has to survive both the text and the numeric slot.
    serials.SetNumericData<int32_t>(*mList, -5, Slot::Replace::kIncrement);
    serials.SetNumericData<bool>(*mList, true, Slot::Replace::kUpdateNextSerial);
    EXPECT_EQ(ElementOf(Write(serials), "SerialNumbers"),
              "<SerialNumbers PerformAutoEnter=\"False\" UpdateEntryOptions=\"True\" increment=\"-5\" "
              "InitialValue=\"A100\" UseEntryOptions=\"False\"></SerialNumbers>");
    EXPECT_EQ(Paste(serials), Stored(serials));

    ScriptStep& speak = AddStep(S::kSpeak, false);
    SetFormula(speak, 0, u"\"Hello\"");
    // The four characters are packed into one 32-bit number for the slot and are written as
    // characters again, as VoiceCreator="appl".
    speak.SetNumericData<uint32_t>(*mList, QuadChar("appl").AsUInt32(), Slot::Speak::kVoiceCreator);
    // This is above 2147483647, the largest signed 32-bit number. If it passed through a signed
    // type on the way, it would be written as -294967296.
    speak.SetNumericData<uint32_t>(*mList, 4000000000u, Slot::Speak::kVoiceID);
    speak.SetTextData(*mList, u"Ava", Slot::Speak::kVoiceName);
    EXPECT_EQ(ElementOf(Write(speak), "SpeechOptions"),
              "<SpeechOptions WaitForCompletion=\"False\" VoiceName=\"Ava\" VoiceId=\"4000000000\" "
              "VoiceCreator=\"appl\"></SpeechOptions>");
    EXPECT_EQ(Paste(speak), Stored(speak));

    ScriptStep& event = AddStep(S::kSendEvent, false);
    // Class and id of the event are packed characters too. The text written for them is not looked
    // at here, only that the whole step comes back equal.
    event.SetNumericData<uint32_t>(*mList, QuadChar("aevt").AsUInt32(), Slot::SendEvent::kEventClass);
    event.SetNumericData<uint32_t>(*mList, QuadChar("odoc").AsUInt32(), Slot::SendEvent::kEventID);
    event.SetTextData(*mList, u"Preview", Slot::SendEvent::kTargetName);
    event.SetTextData(*mList, u"report.pdf", Slot::SendEvent::kText);
    event.SetNumericData<bool>(*mList, true, Slot::SendEvent::kCopyResult);
    event.SetNumericData<int16_t>(*mList, StepChoice::EventContent::kText, Slot::SendEvent::kContentKind);
    EXPECT_EQ(Paste(event), Stored(event));

    ScriptStep& excel = AddStep(S::kSaveRecordsAsExcel, false);
    excel.SetNumericData<int16_t>(*mList, StepChoice::Records::kCurrent, Slot::SaveRecordsAsExcel::kRecords);
    // The step keeps 0 where the field names head the columns, as the workbook writer and the other grammar read it.
    excel.SetNumericData<bool>(*mList, false, Slot::SaveRecordsAsExcel::kUseFieldNames);
    SetFormula(excel, Slot::SaveRecordsAsExcel::kTitle, u"\"Sales\"");
    const std::string written = Write(excel);
    EXPECT_NE(written.find("<SaveType value=\"CurrentRecord\"></SaveType><UseFieldNames state=\"True\">"),
              std::string::npos)
        << written;
    // The value is turned around twice, from a stored 0 to True in the text and back to 0 on
    // reading. If only one side changed, this comparison would fail.
    EXPECT_EQ(Paste(excel), Stored(excel));
}

TEST_F(StepXMLTest, ANewWindowDescribesItsStyleInWords) {
    ScriptStep& step = AddStep(S::kNewWindow, false);
    // The step gets a data key but no style, so the words and the number expected below are what
    // the writer puts in for a window without one.
    step.MakeDataKey(*mList);
    auto tree = MakeRefCounted<TF_XML_Results>(16);
    XMLScriptStep writer(tree, RefCountedObjPtr<DBCatalogItemList>(mList), step);
    // Only the texts and numbers are generated, into a bare Step element. That is why the expected
    // document has no attributes on Step and no other children.
    writer.GenerateStepTextAndOrNumericData(tree->AddPeer(u"Step", {}));
    EXPECT_EQ(WriteDocument(tree),
              "<Step><NewWndStyles Style=\"Document\" Close=\"Yes\" Minimize=\"Yes\" "
              "Maximize=\"Yes\" Resize=\"Yes\" Styles=\"3606018\"></NewWndStyles></Step>");

    DBError error;
    // 4294967295 is the largest unsigned 32-bit number, with all bits set. It must not be cut to a
    // signed value or be taken for a failure.
    const ScriptStep& read = Read(R"(<Step enable="True" id="122"><NewWndStyles Styles="4294967295"/></Step>)", &error);
    EXPECT_EQ(read.GetNumericData<uint32_t>(Pasted(), Slot::Window::kStyle), 0xFFFFFFFF);
    // The words describe the style for a human reader. Without the number in Styles there is
    // nothing to store, so a word alone counts as missing data.
    Read(R"(<Step enable="True" id="122"><NewWndStyles Style="Card"/></Step>)", &error);
    EXPECT_EQ(error.GetNumber(), Error::kDataMissing);
}

TEST_F(StepXMLTest, MissingAttributesOfOptionsAreReported) {
    StepLog log;
    DBError error;
    // The document puts elements of several kinds of steps into one, so a single read meets all
    // the missing attributes.
    Read(R"(<Step enable="True" id="91"><SerialNumbers UseEntryOptions="False"/><SaveType/>)"
         R"(<SpeechOptions VoiceName="Ava"/><SMTPAuthenticationType type="Kerberos"/></Step>)",
         &error, &log);
    EXPECT_EQ(error.GetNumber(), Error::kDataMissing);
    // InitialValue and increment belong to SerialNumbers, value to SaveType and VoiceId to
    // SpeechOptions. All four must be in the log, so reading goes on after the first one that is
    // missing.
    for (const char* name : {"InitialValue", "increment", "value", "VoiceId"}) {
        EXPECT_NE(log.lines.find(name), std::string::npos) << name << "\n" << log.lines;
    }
    const ScriptStep& mail = Read(R"(<Step enable="True" id="63"><SMTPAuthenticationType type="Kerberos"/>)"
                                  R"(<OAuthProvider type="OAuthProviderGoogle"/></Step>)");
    // The authentication type and the provider both read as 1, but from different slots, so each
    // is checked on its own.
    EXPECT_EQ(mail.GetNumericData<int16_t>(Pasted(), TFMailOptions::kAuthenticationSlot), 1);
    EXPECT_EQ(mail.GetNumericData<int16_t>(Pasted(), TFMailOptions::kOAuthProviderSlot), 1);
}

TEST_F(StepXMLTest, FindAndReplaceOptions) {
    ScriptStep& blank = AddStep(S::kPerformFindReplace, false);
    blank.SetStepEnabled(false);
    // Without a data key there are no options to describe and the element is written bare. This
    // differs from a step whose options all have their defaults, which follows.
    blank.ClearDataKey();
    EXPECT_EQ(ElementOf(Write(blank), "FindReplaceOperation"), "<FindReplaceOperation></FindReplaceOperation>");
    // An empty data key is enough for the writer to list every option with its default value.
    blank.MakeDataKey(*mList);
    EXPECT_EQ(ElementOf(Write(blank), "FindReplaceOperation"),
              "<FindReplaceOperation MatchWholeWords=\"False\" MatchCase=\"False\" WithinOptions=\"All\" "
              "AcrossOptions=\"All\" direction=\"Forward\" type=\"FindNext\"></FindReplaceOperation>");

    ScriptStep& step = AddStep(S::kPerformFindReplace, false);
    // Slot 2 is left unset between the others, so the comparison also covers an option that was
    // not stored.
    step.SetNumericData<int32_t>(*mList, StepChoice::FindReplace::kReplaceAll, 0);
    step.SetNumericData<int32_t>(*mList, 2, 1);
    step.SetNumericData<int32_t>(*mList, 1, 3);
    step.SetNumericData<bool>(*mList, true, 4);
    EXPECT_EQ(Paste(step), Stored(step));

    StepLog log;
    DBError error;
    const ScriptStep& read =
        Read(R"(<Step enable="True" id="128"><FindReplaceOperation type="Swap" AcrossOptions="Some" )"
             R"(WithinOptions="Few" MatchCase="yes"/></Step>)",
             &error, &log);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
    // Each word that is not known falls back by itself: Swap to kFindNext, Some and Few to 1.
    // MatchCase with "yes" reads as false, so that word does not switch it on.
    EXPECT_EQ(read.GetNumericData<int32_t>(Pasted(), 0), StepChoice::FindReplace::kFindNext);
    EXPECT_EQ(read.GetNumericData<int32_t>(Pasted(), 2), 1);
    EXPECT_EQ(read.GetNumericData<int32_t>(Pasted(), 3), 1);
    EXPECT_FALSE(read.GetNumericData<bool>(Pasted(), 4));
    // With the bar after it, the name must end there, as a field of the log line, and cannot match
    // as part of a longer word.
    EXPECT_NE(log.lines.find("AcrossOptions|"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("WithinOptions|"), std::string::npos) << log.lines;
}

TEST_F(StepXMLTest, TheCompiledFormOfAScriptTravelsInHexadecimal) {
    ScriptStep& step = AddStep(S::kPerformAppleScript, false);
    // The bytes begin with 0x00, which would end the data at once if it were handled as a C
    // string. The second one, 0x1F, checks the digits within a byte: it must become 1F and not F1.
    const uint8_t bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    step.SetBlob(*mList, BlobProxy(bytes, sizeof bytes));
    // The length, 4, is kept as a number in slot 0 beside the bytes, and the stored steps are
    // equal only if both come back.
    step.SetNumericData<uint32_t>(*mList, sizeof bytes, 0);
    step.SetStepEnabled(false);
    const std::string written = Write(step);
    EXPECT_NE(written.find("<CompiledScript><![CDATA[001FA0FF]]></CompiledScript>"), std::string::npos) << written;
    EXPECT_EQ(Paste(step), Stored(step));

    // An empty element still leaves a number in slot 0 next to a blob of no bytes, so empty data
    // can be told from data that was not there.
    const ScriptStep& empty = Read(R"(<Step enable="True" id="67"><OLEData></OLEData></Step>)");
    EXPECT_TRUE(empty.HasNumericData(Pasted(), 0));
    EXPECT_EQ(empty.GetBlob(Pasted()).size(), 0u);
}

TEST_F(StepXMLTest, PathsAndWhetherAFileIsReferenced) {
    ScriptStep& step = AddStep(S::kInsertPicture, false);
    // There are two paths, and one contains a space, so a reader that splits the list at spaces
    // would fail the comparison.
    step.SetUniversalPathList(
        *mList, {UniversalPath::FromPosixPath("/tmp/a.png"), UniversalPath::FromPosixPath("/tmp/b c.png")}, 0);
    // kPath says that the step has paths. kStoreReference makes the type Reference, and reading
    // Embedded leaves that flag clear, as the next part shows.
    step.SetFlag(StepFlag::kPath | StepFlag::kStoreReference, true);
    const std::string written = Write(step);
    EXPECT_NE(written.find("<UniversalPathList type=\"Reference\">"), std::string::npos) << written;
    EXPECT_EQ(Paste(step), Stored(step));

    // Insert Picture may leave its file to be asked for; other steps need one.
    const ScriptStep& empty = Read(R"(<Step enable="True" id="56"><UniversalPathList type="Embedded"/></Step>)");
    EXPECT_FALSE(empty.Has(StepFlag::kStoreReference));
    DBError error;
    Read(R"(<Step enable="True" id="132"><UniversalPathList type="Embedded"/></Step>)", &error);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
    const ScriptStep& odd =
        Read(R"(<Step enable="True" id="56"><UniversalPathList type="Linked">file:a.png</UniversalPathList></Step>)",
             &error);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
    // The type Linked is not known. It is reported, and the step then refers to the file as if the
    // type had been Reference.
    EXPECT_TRUE(odd.Has(StepFlag::kStoreReference));

    ScriptStep& mail = AddStep(S::kSendMail, false);
    mail.SetFlag(StepFlag::kPath, true);
    // The flag is set but no path was given, so the mail keeps an empty Attachment element.
    // Without it a reader could not know that the step attaches a file at all.
    EXPECT_EQ(ElementOf(Write(mail), "Attachment"), "<Attachment></Attachment>");
}

// The cases follow the order in which a source is looked for: first by its name, then by its
// paths, and only then is a new one made.
TEST_F(StepXMLTest, ADataSourceIsFoundByNameOrPlaceOrMadeInTheOtherFile) {
    // Makes a data source with one path and returns its key. It uses EXPECT throughout, since the
    // fatal ASSERT macros return without a value and would not compile in a function that returns
    // one.
    const auto addSource = [](TFFileUser& file, const unistring& name, const std::string& path) {
        DBFileReference source(file.GetFileRefCatalog());
        EXPECT_EQ(source.Create(), Error::kNone);
        EXPECT_EQ(source.SetName(name), Error::kNone);
        EXPECT_EQ(source.SetUniversalPathList({UniversalPath::FromPosixPath(path)}), Error::kNone);
        // The source is committed before its key is handed out, so it is in the catalog when a
        // step refers to it.
        EXPECT_EQ(source.Commit(), Error::kNone);
        return source.GetKey();
    };
    // Writes an Open File step for a source of the first file, reads it into the other file and
    // returns the key that the step holds there.
    const auto pasteOpenFile = [&](const HBAbstractKey& source, StepLog& log) {
        ScriptStep& step = AddStep(S::kOpenFile, false);
        step.SetFileReferenceKey(*mList, source);
        const ScriptStep& pasted = Read(Write(step), nullptr, &log);
        return pasted.GetFileReferenceKey(Pasted());
    };

    // By name, whatever the paths.
    const HBAbstractKey named = addSource(mOther.File(), u"Sales", "/srv/elsewhere.tfp12");
    StepLog log;
    EXPECT_EQ(pasteOpenFile(addSource(mDatabase.File(), u"Sales", "/srv/sales.tfp12"), log), named);
    EXPECT_EQ(log.lines, "");

    // By its paths, under another name.
    const HBAbstractKey placed = addSource(mOther.File(), u"Stock", "/srv/stock.tfp12");
    EXPECT_EQ(pasteOpenFile(addSource(mDatabase.File(), u"Inventory", "/srv/stock.tfp12"), log), placed);
    EXPECT_NE(log.lines.find("Inventory"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Stock"), std::string::npos) << log.lines;

    // Made anew.
    log.lines.clear();
    const HBAbstractKey archive = addSource(mDatabase.File(), u"Archive", "/srv/archive.tfp12");
    // Neither the name nor the path exists in the other file yet. The step then refers to a new
    // source there, which must have taken over both.
    const DBFileReference made(mOther.File().GetFileRefCatalog(), pasteOpenFile(archive, log));
    EXPECT_EQ(made.GetName(), u"Archive");
    EXPECT_EQ(made.GetUniversalPathListAsString(),
              DBFileReference(mDatabase.File().GetFileRefCatalog(), archive).GetUniversalPathListAsString());
    EXPECT_NE(log.lines.find("Archive"), std::string::npos) << log.lines;

    // Without a name nothing is made.
    DBError error;
    // The reference has an id and a path but no name. The path alone is not enough to make a
    // source from, so the step is left with KUnknown.
    const ScriptStep& nameless =
        Read(R"(<Step enable="True" id="33"><FileReference id="9"><UniversalPathList>file:x</UniversalPathList>)"
             R"(</FileReference></Step>)",
             &error);
    EXPECT_EQ(error.GetNumber(), Error::kDataMissing);
    EXPECT_EQ(nameless.GetFileReferenceKey(Pasted()), KUnknown);
}

TEST_F(StepXMLTest, AFormulaThatNoFileCouldKeepIsKeptAsACommentAndNamedWhereverItStands) {
    // The formula is a 1 inside 501 pairs of parentheses. They are balanced, so nothing but the
    // depth can be what is wrong with it.
    const std::string deep = std::string(501, '(') + "1" + std::string(501, ')');
    struct Case {
        int id;
        // The two halves of the element go around the formula, so the same formula can be put into
        // very different places.
        const char* before;
        const char* after;
    };
    // The formula stands on its own, in the title and the filters of a dialog, in the login of a
    // data source and in profiles. Each place must notice the depth and pass the error on.
    const Case cases[] = {
        {141, "<Repetition><Calculation>", "</Calculation></Repetition>"},
        {131, "<DialogOptions><Title><Calculation>", "</Calculation></Title></DialogOptions>"},
        {131, "<DialogOptions><FilterList><Filter id=\"0\"><name><Calculation>",
         "</Calculation></name><List>a</List></Filter></FilterList></DialogOptions>"},
        {33, "<OdbcDataSource name=\"Remote\" DSN=\"remote\"><Username><Calculation>",
         "</Calculation></Username></OdbcDataSource>"},
        // The formulas of import and export profiles: the document's, the style sheet's and the query's.
        {35, "<Profile DataType=\"XML \" XMLType=\"XMLCalculation\"><XMLCalc><Calculation>",
         "</Calculation></XMLCalc></Profile>"},
        {36, "<Profile DataType=\"XMLE\" XSLType=\"XSLCalculation\"><XSLCalc><Calculation>",
         "</Calculation></XSLCalc></Profile>"},
        {35, "<Profile DataType=\"ODBC\" QueryType=\"Calculation\"><QueryCalc><Calculation>",
         "</Calculation></QueryCalc></Profile>"},
    };
    for (const Case& c : cases) {
        StepLog log;
        DBError error;
        (void)Read(StepWith(c.id, c.before + deep + c.after), &error, &log);
        EXPECT_EQ(error.GetNumber(), Error::kCalcNestedTooDeep) << c.before;
        // The entry says why and not what the formula is, which may be long.
        EXPECT_NE(log.lines.find("|1220|The formula of "), std::string::npos) << c.before << log.lines;
        // The entry has two parts that matter, which formula it was and why it could not be kept.
        // They are looked for separately, as the name between them differs from case to case.
        EXPECT_NE(log.lines.find("is kept as a comment: The calculation is nested too deeply."), std::string::npos)
            << log.lines;
        EXPECT_EQ(log.lines.find(deep), std::string::npos) << c.before;

        // One that merely does not read here is kept as a comment, as before, without a word from the options.
        if (c.id == 141) continue;
        // The text (1 + 2 lacks its closing parenthesis, an ordinary mistake. The log is emptied
        // first, so an entry with 1220 could only come from this read. The repetition has left the
        // loop by now, as it is a calculation of the step and not part of any options.
        log.lines.clear();
        (void)Read(StepWith(c.id, c.before + std::string("(1 + 2") + c.after), &error, &log);
        EXPECT_EQ(log.lines.find("|1220|"), std::string::npos) << c.before << log.lines;
        EXPECT_NE(error.GetNumber(), Error::kCalcNestedTooDeep) << c.before;
    }
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(StepXMLTest, ElementsGoToTheSlotsOfTheirStep) {
    struct Case {
        const char* document;
        // The slot in which the calculation must end up, or -1 where the step must not keep it at
        // all.
        int16_t slot;
        int error;
    };
    // One element name can mean different slots: Repetition goes to three of them, depending on
    // the id of the step. Upper and lower case do not matter, as AUTH is read here and Auth is
    // written elsewhere. An element that a step does not know is put into kMain by 211 but is an
    // error for 195.
    const Case cases[] = {
        {R"(<Step id="179" enable="True"><Repetition><Calculation>2</Calculation></Repetition></Step>)",
         ScriptStep::kTargetRepetitionSlot, 0},
        {R"(<Step id="145" enable="True"><Repetition><Calculation>2</Calculation></Repetition></Step>)",
         StepSlot::Object::kRepetition, 0},
        {R"(<Step id="141" enable="True"><Repetition><Calculation>2</Calculation></Repetition></Step>)",
         ScriptStep::kVariableRepetitionSlot, 0},
        {R"(<Step id="193" enable="True"><COUNT><Calculation>2</Calculation></COUNT></Step>)",
         StepSlot::DataFile::kAmount, 0},
        {R"(<Step id="195" enable="True"><Position><Calculation>2</Calculation></Position></Step>)", -1,
         Error::kInvalidName},
        {R"(<Step id="228" enable="True"><rowlist><Calculation>2</Calculation></rowlist></Step>)",
         StepSlot::Layout::kRecordList, 0},
        {R"(<Step id="211" enable="True"><AUTH><Calculation>2</Calculation></AUTH></Step>)",
         StepSlot::TriggerConnection::kAuthentication, 0},
        {R"(<Step id="211" enable="True"><Anything><Calculation>2</Calculation></Anything></Step>)", StepSlot::kMain,
         0},
        {R"(<Step id="238" enable="True"><InstanceId><Calculation>2</Calculation></InstanceId></Step>)",
         StepSlot::SetPersistentData::kInstanceID, 0},
        {R"(<Step id="87" enable="True"><Button2><Calculation>2</Calculation></Button2></Step>)",
         StepSlot::CustomDialog::kFirstButton + 1, 0},
    };
    for (const Case& c : cases) {
        DBError error;
        const ScriptStep& step = Read(c.document, &error);
        EXPECT_EQ(error.GetNumber(), c.error) << c.document;
        const StoredStep stored = StoredPasted(step);
        if (c.slot < 0) {
            EXPECT_TRUE(stored.calculations.empty()) << c.document;
        } else {
            // The whole map is compared and not just one slot, so a calculation that was stored in
            // a second place as well would be noticed.
            EXPECT_EQ(stored.calculations, (std::map<int, std::string>{{c.slot, "2"}})) << c.document;
        }
    }
    // The step whose data file amount was read knows that it has one.
    EXPECT_TRUE(Read(cases[3].document).Has(StepFlag::DataFile::kAmount));
}

TEST_F(StepXMLTest, OptionsOfStepsThatWriteMoreThanThis) {
    // Generates only the calculations of a step into a bare Step element. What the tests find in
    // the result, or miss, therefore comes from that one method.
    const auto written = [&](const ScriptStep& step) {
        auto tree = MakeRefCounted<TF_XML_Results>(16);
        XMLScriptStep writer(tree, RefCountedObjPtr<DBCatalogItemList>(mList), step);
        TF_XML_Result* element = tree->AddPeer(u"Step", {});
        writer.GenerateStepCalculations(element);
        return WriteDocument(tree);
    };

    // A dialog button of an older step has only its label, which is written as a text constant.
    ScriptStep& dialog = AddStep(S::kShowCustomDialog, false);
    SetFormula(dialog, StepSlot::CustomDialog::kTitle, u"\"Save?\"");
    // The label belongs to the second button and no button has a formula. The writer turns the
    // label OK into the formula "OK", and the buttons on both sides of it keep their places as
    // empty elements.
    dialog.SetTextData(*mList, u"OK", StepSlot::CustomDialog::kFirstButtonLabel + 1);
    dialog.SetNumericData<bool>(*mList, true, StepSlot::CustomDialog::kFirstButtonCommits + 1);
    EXPECT_EQ(ElementOf(written(dialog), "Buttons"),
              "<Buttons><Button CommitState=\"False\"></Button><Button CommitState=\"True\"><Calculation>"
              "<![CDATA[\"OK\"]]></Calculation></Button><Button CommitState=\"False\"></Button></Buttons>");

    // Print to PDF writes an empty password to say that it asks for none, unless the print settings hold it.
    ScriptStep& print = AddStep(S::kPrintPDF, false);
    // The flags announce a password, but no formula was set. The element is then written with an
    // empty calculation.
    print.SetFlag(StepFlag::kCalculation | StepFlag::PDFFile::kPassword, true);
    EXPECT_EQ(ElementOf(written(print), "Password"), "<Password><Calculation></Calculation></Password>");
    // With kSpecification the print settings belong to the step, and the password element
    // disappears although its flag is still set.
    print.SetFlag(StepFlag::kSpecification, true);
    EXPECT_EQ(ElementOf(written(print), "Password"), "");

    // The URL of a web viewer says whether it is a custom one.
    ScriptStep& viewer = AddStep(S::kSetWebViewer, false);
    SetFormula(viewer, StepSlot::SetWebViewer::kURL, u"\"https://example.com\"");
    viewer.SetNumericData<uint16_t>(*mList, 0x8000, 0);
    viewer.SetExternalID(StepChoice::WebViewer::kGoToURL);
    EXPECT_NE(written(viewer).find("<URL custom=\"True\">"), std::string::npos);
    // This goes through the complete writer and reader, unlike the check before it, so the
    // address, the number and the choice all have to return.
    EXPECT_EQ(Paste(viewer), Stored(viewer));

    // Revert Transaction writes the parts that its flags say it has.
    ScriptStep& revert = AddStep(S::kAbortTransaction, false);
    SetFormula(revert, StepSlot::AbortTransaction::kCondition, u"1");
    SetFormula(revert, StepSlot::AbortTransaction::kErrorCode, u"2");
    // Both formulas are stored but only the condition has its flag. The error code 2 is left out
    // of the text, so a value that was switched off does not travel.
    revert.SetFlag(StepFlag::AbortTransaction::kCondition, true);
    EXPECT_EQ(written(revert).find("ErrorCode"), std::string::npos);
    const ScriptStep& pasted = Read(Write(revert));
    EXPECT_TRUE(pasted.Has(StepFlag::AbortTransaction::kCondition));
    // The reader sets a flag for the part it finds. As the error code was not written, its flag
    // stays clear on the other side.
    EXPECT_FALSE(pasted.Has(StepFlag::AbortTransaction::kErrorCode));

    // Trigger Connection keeps its name as a text beside its calculations.
    ScriptStep& trigger = AddStep(S::kTriggerConnection, false);
    trigger.SetTextData(*mList, u"orders", StepSlot::TriggerConnection::kName);
    SetFormula(trigger, StepSlot::TriggerConnection::kJSONData, u"\"{}\"");
    // The name is written in a Flow element directly before the calculations, so text and formulas
    // of this step come from the same method.
    EXPECT_NE(written(trigger).find("<Flow>orders</Flow><JSONData>"), std::string::npos) << written(trigger);
}

TEST_F(StepXMLTest, DisplayFormsAreWrittenAlongAndNotRead) {
    ScriptStep& step = AddStep(S::kSetWindowTitle, false);
    SetFormula(step, StepSlot::Window::kNewTitle, u"\"Orders \" & Get ( CurrentDate )");
    // The switch is static and so shared by every writer. It is turned off again right after the
    // one call that needs it, since any document written later would otherwise have the extra
    // elements too.
    XMLScriptStep::mShowDisplayCalc = true;
    const std::string written = Write(step);
    XMLScriptStep::mShowDisplayCalc = false;
    EXPECT_NE(written.find("<NewName><Calculation><![CDATA[\"Orders \" & Get ( CurrentDate )]]></Calculation>"
                           "<DisplayCalculation>"),
              std::string::npos)
        << written;
    DBError error;
    const ScriptStep& pasted = Read(written, &error);
    EXPECT_EQ(error.GetNumber(), 0);
    // The display form repeats the formula for human readers. If the reader took it for a second
    // calculation, the pasted step would hold more than the original, or the other text in its
    // place.
    EXPECT_EQ(StoredPasted(pasted), Stored(step));
}

}  // namespace
}  // namespace Zelto::Test
