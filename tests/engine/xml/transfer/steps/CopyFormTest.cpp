#include <fstream>
#include <map>
#include <set>
#include <string>

#include "StepXMLFixture.h"
#include "basekit/io/UniversalPath.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"

namespace Zelto::Test {
namespace {

/// The steps whose parameters, beyond the switches that their options word keeps, a copy document leaves out: every
/// step that only the newer dispatcher lists, with more than switches. And whether a classic snippet carries them
/// whole instead. docs/text-solutions.md lists the same steps.
constexpr struct LeftOut {
    StepId id;
    bool classicCarries;
} kLeftOutOfCopies[] = {
    {StepId::kSaveAsXML, true},
    {StepId::kEnterFindMode, true},
    {StepId::kPerformFind, true},
    {StepId::kOpenFile, true},
    {StepId::kCloseFile, true},
    {StepId::kImportRecords, true},
    {StepId::kExportRecords, true},
    {StepId::kSaveACopyAs, true},
    {StepId::kInsertPicture, true},
    {StepId::kSendEvent, false},
    {StepId::kPauseResumeScript, true},
    {StepId::kSendDDEExecute, true},
    {StepId::kDialPhone, true},
    {StepId::kSpeak, true},
    {StepId::kPerformAppleScript, true},
    {StepId::kChangePassword, true},
    {StepId::kShowCustomDialog, false},
    {StepId::kComment, true},
    {StepId::kReplaceFieldContents, true},
    {StepId::kRecoverFile, true},
    {StepId::kSetNextSerialValue, true},
    {StepId::kExecuteSQL, true},
    {StepId::kConstrainFoundSet, true},
    {StepId::kExtendFoundSet, true},
    {StepId::kPerformFindReplace, true},
    {StepId::kAddAccount, true},
    {StepId::kDeleteAccount, true},
    {StepId::kResetAccountPassword, true},
    {StepId::kEnableAccount, true},
    {StepId::kRelogin, true},
    {StepId::kConvertFile, true},
    {StepId::kInstallMenuSet, true},
    {StepId::kSaveRecordsAsExcel, true},
    {StepId::kSaveRecordsAsPDF, true},
    {StepId::kSetWebViewer, false},
    {StepId::kInstallTimerScript, true},
    {StepId::kSaveAsReferenceFile, true},
    {StepId::kInsertPDF, true},
    {StepId::kInsertFromDevice, true},
    {StepId::kToggleMenubar, true},
    {StepId::kAVPlayerPlay, true},
    {StepId::kAVPlayerSetOptions, true},
    {StepId::kGetFolderPath, false},
    {StepId::kTruncateTable, true},
    {StepId::kInstallRegionMonitor, true},
    {StepId::kPlugIn, true},
    {StepId::kConfigureLocalNotification, true},
    {StepId::kGetFileExists, true},
    {StepId::kGetFileSize, true},
    {StepId::kCreateDataFile, true},
    {StepId::kOpenDataFile, true},
    {StepId::kWriteToDataFile, true},
    {StepId::kReadFromDataFile, false},
    {StepId::kGetDataFilePosition, true},
    {StepId::kSetDataFilePosition, false},
    {StepId::kCloseDataFile, true},
    {StepId::kDeleteFile, true},
    {StepId::kRenameFile, true},
    {StepId::kSetErrorLogging, true},
    {StepId::kConfigureNFCReading, true},
    {StepId::kConfigureCoreMLModel, true},
    {StepId::kAbortTransaction, false},
    {StepId::kSetDictionary, true},
    {StepId::kPerformScriptOnServerWithCallback, true},
    {StepId::kSetLLMAccount, true},
    {StepId::kFineTuneLLM, true},
    {StepId::kLLMRequest, true},
    {StepId::kLLMEmbedding, true},
    {StepId::kLLMBulkEmbedding, true},
    {StepId::kLLMDebugLog, true},
    {StepId::kLLMSemanticSearch, false},
    {StepId::kRAGSpace, true},
    {StepId::kLLMRequestWithTools, true},
    {StepId::kLLMCreateFind, true},
    {StepId::kLLMTrain, false},
    {StepId::kExecuteURL, true},
    {StepId::kSaveRecordsAsJSONL, true},
    {StepId::kConfigureLLMTemplate, true},
    {StepId::kConfigureRAGAccount, true},
    {StepId::kGoToRecordList, true},
    {StepId::kValidateScript, true},
    {StepId::kInsertImageCaptionInFoundSet, true},
    {StepId::kInsertImageCaption, true},
    {StepId::kPrintPDF, true},
    {StepId::kCreatePDFFile, true},
    {StepId::kAppendPDFFile, true},
    {StepId::kClosePDFFile, true},
    {StepId::kOpenPDFFile, true},
};

const LeftOut* FindLeftOut(int id) {
    for (const LeftOut& entry : kLeftOutOfCopies) {
        if (static_cast<int>(entry.id) == id) return &entry;
    }
    return nullptr;
}

using Parameters = std::map<std::string, std::string>;

/// The types of the parameters that differ between the two, or that only one of them has.
std::set<std::string> Differences(const Parameters& kept, const Parameters& copied) {
    std::set<std::string> types;
    for (const auto& [type, text] : kept) {
        const auto found = copied.find(type);
        if (found == copied.end() || found->second != text) types.insert(type);
    }
    for (const auto& [type, text] : copied) {
        if (!kept.contains(type)) types.insert(type);
    }
    return types;
}

std::string Listed(const std::set<std::string>& types) {
    std::string text;
    for (const std::string& type : types) text += " [" + type + "]";
    return text;
}

class CopyFormTest : public StepXMLFixture {
protected:
    /// A new step with the options that a new one has, or with all it can have, and something in each of its first
    /// calculations, texts, list values and its path list.
    int NewFilledStep(int id, bool everyOption) {
        ScriptStep& step = AddStep(static_cast<StepId>(id), true);
        if (everyOption) step.SetFlag(ScriptStep::GetApplicableOptions(static_cast<StepId>(id), true), true);
        for (int16_t slot = 0; slot < 12; ++slot) {
            (void)step.SetCalculation(*mList, KUnknown, Text(u"\"c" + unistring::NumToString(slot) + u"\""),
                                      DBDataType::kText, slot);
            step.SetListValue(*mList, slot, 1);
        }
        for (int16_t slot = 0; slot < 4; ++slot) step.SetTextData(*mList, u"t" + unistring::NumToString(slot), slot);
        step.SetUniversalPathList(*mList, {UniversalPath::FromUserEntryFormat(u"file:kept.txt")}, 0);
        return mList->GetCount() - 1;
    }

    /// The parameters of the step in the newer form, by their type.
    Parameters NewerParameters(int index) {
        NewDocument(kNewerVersion);
        Parameters parameters;
        const TF_XML_Result* values = Child(Write(index), u"ParameterValues");
        for (const TF_XML_Result* child = values ? values->FirstChild() : nullptr; child; child = child->next) {
            std::string type = Attribute(child, u"type");
            while (parameters.contains(type)) type += "+";
            parameters[type] = Render(child);
        }
        return parameters;
    }

    /// The index of the step read back from a document of the version.
    int CopiedAs(int index, const char16_t* version) {
        NewDocument(version);
        Read(Write(index));
        return mList->GetCount() - 1;
    }

    /// The index of the step read back from a classic snippet.
    int CopiedAsClassic(int index) {
        auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
        TF_XML_Result* root = SetupDestinationXMLDocument(tree);
        const RefCountedObjPtr<DBCatalogItemList> items(mList);
        XMLCalc::sDDR1Processing = true;
        TF_XML_Result* element =
            XMLScriptStep::GenerateScriptStep(tree, root, items, (*mList)[index], false, false, false);
        XMLCalc::sDDR1Processing = false;
        const int16_t added = mList->Add(static_cast<StepId>(0), true);
        XMLIScriptStep reader(tree, element, items, (*mList)[added], nullptr, nullptr);
        (void)reader.Import();
        return added;
    }

    /// What a copy document leaves out of the step, compared with a document of the newer form.
    std::set<std::string> LostInCopy(int index) {
        return Differences(NewerParameters(CopiedAs(index, kNewerVersion)),
                           NewerParameters(CopiedAs(index, kOlderVersion)));
    }
};

// Every step id: a copy keeps every parameter of the steps that the list leaves out, and the system names the same
// steps as the list. Steps of the list that their filling cannot show a loss of (find requests, data sources, import
// mappings and the like, which it does not fill) are still listed from their dispatch rows.
TEST_F(CopyFormTest, ACopyLeavesOutTheParametersOfTheListedStepsAlone) {
    for (int id = 1; id < kStepIdCount; ++id) {
        const LeftOut* listed = FindLeftOut(id);
        EXPECT_EQ(OlderFormLeavesOutParameters(static_cast<int16_t>(id)), listed != nullptr) << id;
        EXPECT_EQ(OlderFormLeavesOutParameters(static_cast<int16_t>(-id)), listed != nullptr) << -id;
        if (listed) continue;
        for (const bool everyOption : {false, true}) {
            const std::set<std::string> lost = LostInCopy(NewFilledStep(id, everyOption));
            EXPECT_TRUE(lost.empty()) << id << (everyOption ? " every option:" : ":") << Listed(lost);
        }
    }
}

TEST_F(CopyFormTest, ACopyLeavesOutACommentsTextAndAnAIAccountsNameAndKey) {
    ScriptStep& comment = AddStep(StepId::kComment, true);
    comment.SetTextData(*mList, u"Check the totals", StepSlot::kMain);
    EXPECT_EQ(LostInCopy(mList->GetCount() - 1), (std::set<std::string>{"Comment"}));

    ScriptStep& account = AddStep(StepId::kSetLLMAccount, true);
    SetFormula(account, StepSlot::LLMAccount::kName, u"\"Helper\"");
    SetFormula(account, StepSlot::LLMAccount::kAPIKey, u"\"sk-kept-apart\"");
    EXPECT_EQ(LostInCopy(mList->GetCount() - 1), (std::set<std::string>{"LLMAccountName", "LLMAPIKey"}));

    // A step of the classic dispatcher keeps its calculation.
    ScriptStep& exit = AddStep(StepId::kExitScript, true);
    SetFormula(exit, StepSlot::kMain, u"\"done\"");
    EXPECT_TRUE(LostInCopy(mList->GetCount() - 1).empty());
}

// A classic snippet carries the steps of the list that it says it does, and leaves something out of the others.
TEST_F(CopyFormTest, AClassicSnippetCarriesTheListedStepsItIsSaidTo) {
    for (const LeftOut& entry : kLeftOutOfCopies) {
        const int id = static_cast<int>(entry.id);
        const int original = NewFilledStep(id, false);
        const std::set<std::string> lost =
            Differences(NewerParameters(CopiedAs(original, kNewerVersion)), NewerParameters(CopiedAsClassic(original)));
        EXPECT_EQ(lost.empty(), entry.classicCarries) << id << Listed(lost);
    }
}

// The page on keeping solutions as text lists the same steps, each with what a classic snippet does with it.
TEST(CopyFormDocumentTest, TheTextSolutionsPageListsTheSameSteps) {
    std::ifstream page(TF_DOCS_DIR "/text-solutions.md");
    ASSERT_TRUE(page) << TF_DOCS_DIR;
    const std::string header = "| Step | `copy --classic` |";
    std::map<std::string, std::string> documented;
    bool inTable = false;
    for (std::string line; std::getline(page, line);) {
        if (line == header) {
            inTable = true;
        } else if (inTable && line.starts_with("| ") && !line.starts_with("|--")) {
            const size_t bar = line.find(" | ", 2);
            ASSERT_NE(bar, std::string::npos) << line;
            documented[line.substr(2, bar - 2)] = line.substr(bar + 3, line.size() - bar - 5);
        } else if (inTable && !line.starts_with("|")) {
            inTable = false;
        }
    }
    std::map<std::string, std::string> expected;
    for (const LeftOut& entry : kLeftOutOfCopies) {
        expected[ScriptStep::GetName(entry.id).ToUTF8()] = entry.classicCarries ? "carries it" : "leaves some out";
    }
    EXPECT_EQ(documented, expected);
}

}  // namespace
}  // namespace Zelto::Test
