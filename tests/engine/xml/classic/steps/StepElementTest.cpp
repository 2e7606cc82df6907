#include <set>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace Slot = StepSlot;

TEST_F(StepXMLTest, EveryStepWithItsDefaultsComesBackEqualInAnotherFile) {
    // A first paste keeps what the grammar carries; pasted again, the step is the same, and so is its text.
    int compared = 0;
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool enabled : {true, false}) {
            ScriptStep& step = AddStep(static_cast<StepId>(id), true);
            step.SetStepEnabled(enabled);
            const std::string written = Write(step);
            const ScriptStep& pasted = Read(written);
            EXPECT_EQ(pasted.GetSignedID(), step.GetSignedID()) << written;
            const std::string again = WritePasted(pasted);
            EXPECT_EQ(again, written);
            EXPECT_EQ(StoredPasted(Read(again)), StoredPasted(pasted)) << written;
            ++compared;
        }
    }
    EXPECT_GT(compared, 300);
}

TEST_F(StepXMLTest, EveryFlagThatAStepOffersComesBack) {
    // The flags that stand for data are set by the data itself.
    constexpr uint32_t kDataFlags = StepFlag::kField | StepFlag::kChoice | StepFlag::kText | StepFlag::kLayout |
                                    StepFlag::kFileReference | StepFlag::kPath | StepFlag::kScript |
                                    StepFlag::kCalculation | StepFlag::kSpecification | StepFlag::kBlob |
                                    StepFlag::kStoreReference | StepFlag::kHasSwitch;
    // The second option has an element only for these steps.
    // Insert File carries it as whether its dialog options are in use.
    const std::set<StepId> kSecondOptionNamed = {
        S::kSaveAsXML,           S::kInsertFile,         S::kExportRecords,    S::kSaveACopyAs,
        S::kExportFieldContents, S::kSaveRecordsAsExcel, S::kSaveRecordsAsPDF, S::kSaveAsReferenceFile,
        S::kCreateDataFile,      S::kSaveRecordsAsJSONL, S::kClosePDFFile,     S::kPaste,
        S::kGoToRelatedRecord,   S::kCommitRecord,       S::kOpenTransaction,  S::kRefreshWindow,
        S::kConvertFile,         S::kInstallMenuSet,     S::kWriteToDataFile,  S::kPrintPDF,
        S::kLLMDebugLog,         S::kFineTuneLLM};
    for (int id = 1; id < kStepIdCount; ++id) {
        ScriptStep& step = AddStep(static_cast<StepId>(id), false);
        const uint32_t offered = ScriptStep::GetApplicableOptions(step.Id(), true) & ~kDataFlags;
        step.SetFlags(offered);
        uint32_t expected = offered;
        // Exit after the last record is offered only while the step goes to the next or the previous one.
        if ((offered & StepFlag::kExitAfterLast) && step.Id() != S::kLLMRequestWithTools) {
            step.SetExternalID(StepChoice::Record::kNext);
            step.SetFlag(StepFlag::kChoice, true);
        }
        // An AI account checks certificates only with a custom endpoint; a retrieval space's flags follow its action.
        if (step.Id() == S::kSetLLMAccount) {
            step.SetExternalID(StepChoice::LLMProvider::kCustom);
            step.SetFlag(StepFlag::kChoice, true);
        }
        if (step.Id() == S::kRAGSpace) step.SetListValue(*mList, Slot::RAGSpace::kAction, StepChoice::RAGAction::kAdd);
        // Go to Layout has no word for a choice it never makes.
        if (step.Id() == S::kGoToLayout) step.SetExternalID(StepChoice::Layout::kOriginal);
        // Loop keeps its first option as its flush choice, and Perform Script its last as its choice by calculation.
        if (step.Id() == S::kLoop) expected &= ~StepFlag::kOption;
        if (step.Id() == S::kPerformScript || step.Id() == S::kPerformScriptOnServer) expected &= ~StepFlag::kRestore;
        if (!kSecondOptionNamed.contains(step.Id())) expected &= ~StepFlag::kCreateDirectories;
        // The callback's flag comes back with its script; a plug-in's step writes only its own flag element.
        if (step.Id() == S::kPerformScriptOnServerWithCallback) expected &= ~StepFlag::PerformScript::kCallbackScript;
        if (step.Id() == S::kPlugIn) expected &= StepFlag::kSelectAll;
        // A retrieval space streams only its answers to a prompt.
        if (step.Id() == S::kRAGSpace) expected &= ~StepFlag::RAGSpace::kStream;

        const std::string written = Write(step);
        const ScriptStep& pasted = Read(written);
        EXPECT_EQ(pasted.GetFlags() & offered, expected) << written;
        EXPECT_EQ(WritePasted(pasted), written);
    }
}

TEST_F(StepXMLTest, AStepIsNamedAndWrittenAsTheClipboardShowsIt) {
    ScriptStep& halt = AddStep(S::kHaltScript);
    constexpr const char* kCollapsed = "<DisableStepCollapsed state=\"False\"></DisableStepCollapsed>";
    EXPECT_EQ(Write(halt),
              std::string("<Step enable=\"True\" id=\"90\" name=\"Halt Script\">") + kCollapsed + "</Step>");
    halt.SetStepEnabled(false);
    EXPECT_EQ(Write(halt),
              std::string("<Step enable=\"False\" id=\"90\" name=\"Halt Script\">") + kCollapsed + "</Step>");

    ScriptStep& next = AddStep(S::kGoToRecord, false);
    next.SetExternalID(StepChoice::Record::kNext);
    next.SetFlag(StepFlag::kChoice | StepFlag::kExitAfterLast, true);
    EXPECT_EQ(Write(next),
              std::string("<Step enable=\"True\" id=\"16\" name=\"Go to Record\"><NoInteract state=\"False\">"
                          "</NoInteract><Exit state=\"True\"></Exit>") +
                  kCollapsed + "<RowPageLocation value=\"Next\"></RowPageLocation></Step>");

    ScriptStep& perform = AddStep(S::kPerformScript, false);
    perform.SetExternalID(StepChoice::RunningScript::kResume);
    EXPECT_EQ(Write(perform).find("CurrentScript"), std::string::npos);
    // Buttons and menus write the choice even when the step has not made it.
    EXPECT_NE(Write(perform, false, true).find("<CurrentScript value=\"Resume\"></CurrentScript>"), std::string::npos);
}

TEST_F(StepXMLTest, TheIdComesFromTheNameFirstAndAnUnusableOneIsReported) {
    struct Case {
        const char* document;
        int16_t signedId;
        int error;
    };
    const Case cases[] = {
        {R"(<Step enable="True" id="90" name="Halt Script"/>)", 90, 0},
        {R"(<Step enable="True" id="68" name="Halt Script"/>)", 90, 0},
        {R"(<Step enable="True" id="247" name="No such step"/>)", 247, 0},
        {R"(<Step id="90"/>)", -90, 0},
        {R"(<Step enable="true" id="90"/>)", -90, 0},
        {R"(<Step enable="True" id="0"/>)", 0, Error::kInvalidName},
        {R"(<Step enable="True" id="248"/>)", 0, Error::kInvalidName},
        {R"(<Step enable="True" id="-5"/>)", 0, Error::kInvalidName},
        {R"(<Step enable="True" name=""/>)", 0, Error::kInvalidName},
        {R"(<Step enable="True" id="99999999999999999999"/>)", 0, Error::kInvalidName},
    };
    for (const Case& c : cases) {
        DBError error;
        const ScriptStep& step = Read(c.document, &error);
        EXPECT_EQ(step.GetSignedID(), c.signedId) << c.document;
        EXPECT_EQ(error.GetNumber(), c.error) << c.document;
    }
}

TEST_F(StepXMLTest, AChildThatNothingTakesIsLoggedAndTheRestIsRead) {
    StepLog log;
    DBError error;
    const ScriptStep& step = Read(R"(<Step enable="True" id="68" name="If"><StepText>If [ 1 ]</StepText><Bogus/>)"
                                  R"(<Calculation><![CDATA[1 + 1]]></Calculation><ImportOptions/></Step>)",
                                  &error, &log);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
    unistring formula;
    EXPECT_FALSE(step.GetCalculationString(Pasted(), formula, 0));
    EXPECT_EQ(formula, u"1 + 1");
    // Each line carries the step, the element it stands in and the name that was not taken.
    EXPECT_NE(log.lines.find("If::Step|11|"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("StepText"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Bogus"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("ImportOptions"), std::string::npos) << log.lines;
}

TEST_F(StepXMLTest, FlagElementsAreNamedByStep) {
    ScriptStep& server = AddStep(S::kPerformScriptOnServer, false);
    server.SetFlag(StepFlag::kOption, true);
    const std::string written = Write(server);
    EXPECT_NE(written.find("<WaitForCompletion state=\"False\">"), std::string::npos) << written;
    EXPECT_TRUE(Read(written).Has(StepFlag::kOption));

    // Go to Record List names its switch after what it does; only "Set" also marks a switch.
    const ScriptStep& shown = Read(R"(<Step enable="True" id="74"><ShowInNewWindow state="True"/></Step>)");
    EXPECT_TRUE(shown.Has(StepFlag::kSwitchOn));
    EXPECT_FALSE(shown.Has(StepFlag::kHasSwitch));
    const ScriptStep& set = Read(R"(<Step enable="True" id="84"><Set state="False"/></Step>)");
    EXPECT_FALSE(set.Has(StepFlag::kSwitchOn));
    EXPECT_TRUE(set.Has(StepFlag::kHasSwitch));

    // "Stream" is a different flag under a step that streams its answer and under one that streams its tools.
    EXPECT_TRUE(Read(R"(<Step enable="True" id="214"><Stream state="True"/></Step>)").Has(StepFlag::kSelectAll));
    EXPECT_TRUE(Read(R"(<Step enable="True" id="220"><Stream state="True"/></Step>)").Has(StepFlag::kSpecification));
    // A flag name of another step is no flag here.
    DBError error;
    Read(R"(<Step enable="True" id="90"><WaitForCompletion state="True"/></Step>)", &error);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
}

TEST(XMLScriptUtilsTest, FourCharacterCodes) {
    EXPECT_EQ(XMLScriptUtils::GetAsQuadChar(u"AB"), QuadChar('A', 'B', 0, 0));
    EXPECT_EQ(XMLScriptUtils::GetAsQuadChar(u""), QuadChar("????"));
    EXPECT_EQ(XMLScriptUtils::GetAsQuadChar(u"ABCDE"), QuadChar("ABCD"));
    EXPECT_EQ(XMLScriptUtils::GetAttribAsUnistring(QuadChar('A', 0, 'B', 'C')), u"ABC");
    EXPECT_EQ(XMLScriptUtils::GetAttribAsUnistring(int16_t{-7}), u"-7");
    EXPECT_EQ(XMLScriptUtils::GetAttribAsUnistring(uint64_t{4294967296}), u"4294967296");
}

TEST_F(StepXMLTest, ScriptsAndFoldersAreWrittenWithTheirSwitches) {
    const HBAbstractKey key = AddScript(u"Report", {}, DBCatalogMember::kHidden);
    TFScript script(Scripts(), key);
    auto tree = MakeRefCounted<TF_XML_Results>(16);
    TF_XML_Result* element = XMLScriptUtils::GenerateScript(tree, nullptr, script, true, true, true);
    XMLScriptUtils::GenerateScriptGroupEnd(tree, element);
    const std::string id = std::to_string(key.GetSerialKeyValue());
    EXPECT_EQ(WriteDocument(tree),
              "<Script includeInMenu=\"False\" SiriShortcutVisible=\"False\" runFullAccess="
              "\"False\" id=\"" +
                  id +
                  "\" name=\"Report\"></Script><Script groupEnd=\"True\" "
                  "name=\"--\"></Script>");

    const HBAbstractKey folderKey =
        AddScript(u"Reports", {}, DBCatalogMember::kFolderStart | DBCatalogMember::kCollapsed);
    TFScript folder(Scripts(), folderKey);
    auto groups = MakeRefCounted<TF_XML_Results>(16);
    const TF_XML_Result* group = XMLScriptUtils::GenerateScriptGroup(groups, nullptr, folder);
    EXPECT_TRUE(XMLScriptUtils::IsScriptGroup(group));
    EXPECT_EQ(groups->GetAttribute(u"groupCollapsed", group), u"True");
    EXPECT_EQ(groups->GetAttribute(u"includeInMenu", group), u"True");
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(StepXMLTest, PastedStepsAreStoredWithTheScript) {
    // Adding a step moves the others, so each is set up before the next is added.
    std::vector<StoredStep> copied;
    const auto copy = [&](const ScriptStep& step) {
        copied.push_back(Stored(step));
        Read(Write(step));
    };
    ScriptStep& formula = AddStep(StepId::kSetVariable, false);
    formula.SetTextData(*mList, u"$total", 0);
    SetFormula(formula, StepSlot::Variable::kValue, u"Sum ( 1 ; 2 )");
    copy(formula);
    ScriptStep& comment = AddStep(StepId::kComment, false);
    comment.SetTextData(*mList, u"Sums <1> & \"2\"", 0);
    copy(comment);
    ScriptStep& compiled = AddStep(StepId::kPerformAppleScript, false);
    const uint8_t bytes[] = {1, 2, 3};
    compiled.SetBlob(*mList, BlobProxy(bytes, sizeof bytes));
    compiled.SetNumericData<uint32_t>(*mList, sizeof bytes, 0);
    copy(compiled);
    ASSERT_EQ(mPasted->Commit(), Error::kNone);
    const HBAbstractKey key = mPasted->GetKey();
    mPastedSteps = {};
    mPasted.reset();

    TFScript reopened(static_cast<TFFileUser&>(mOther.Reopen()).GetScriptCatalog(), key);
    ScriptStepListIter steps = reopened.GetStepList();
    ASSERT_EQ(steps.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StoredStep((*steps)[i], *steps), copied[i]) << i;
}

}  // namespace
}  // namespace Zelto::Test
