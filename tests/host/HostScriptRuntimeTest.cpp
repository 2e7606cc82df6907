#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "basekit/io/Directory.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/impexp/export/TFReferenceFile.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ReferenceFiles.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

/// Scripts run in a host session, as the program runs them.
class HostScriptRuntimeTest : public testing::Test, public ScriptRunner {
protected:
    HostScriptRuntimeTest() : ScriptRunner([] { return std::make_unique<HostSession>(); }) {}
    using ScriptRunner::Run;

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    /// Opens the reference file at `path` in a new window of the session.
    TFWindowModel* Restore(const std::string& path) {
        const UniversalPath file = UniversalPath::FromPosixPath(path);
        const auto host = MakeRefCounted<SessionReferenceFileHost>(Session(), file);
        Must(XMLUIState::RestoreDocument(ReadElements(file), host));
        return host->GetWindow();
    }

    TempFolder folder;
};

TEST_F(HostScriptRuntimeTest, SaveAsReferenceFileWritesTheWindowsStateToTheStepsFile) {
    AddSampleRecords();
    Must(Window().GetFoundSet()->SetRecords({1, 3}));
    Window().GetDataEntryModel().SetupFoundSet(true);
    const std::string path = PathOf("sub/state.ref");
    ScriptWriter script = Script();
    script.Add(kSaveAsReferenceFile).Choice(StepChoice::Records::kBeingBrowsed).Paths({path});
    script.Flag(StepFlag::kCreateDirectories).NoteError();
    EXPECT_EQ(Run(script), "0");
    ASSERT_TRUE(std::filesystem::exists(path));

    Must(Window().GetFoundSet()->SetRecords({2}));
    Window().GetDataEntryModel().SetupFoundSet(true);
    TFWindowModel* restored = Restore(path);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetFoundSet()->GetOrderedIds(), (std::vector<DBRecordId>{1, 3}));
}

/// A "Save as XML" step with its options as a JSON text.
ScriptWriter& SaveAsXML(ScriptWriter& script, const std::vector<std::string>& paths, const std::string& options) {
    script.Add(kSaveAsXML).Paths(paths).Flag(StepFlag::SaveAsXML::kSpecifyJSONOptions);
    std::string quoted;
    for (const char c : options) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return script.Calc(unistring::FromUTF8("\"" + quoted + "\""), StepSlot::SaveAsXML::kJSONOptions).NoteError();
}

TEST_F(HostScriptRuntimeTest, SaveAsXMLWritesTheChosenCatalogsAndForgetsItsOptionsAfterAFailure) {
    const HostEnvironment environment;
    AddValueList(File(), u"Colors", u"Red\rGreen");
    const std::string one = R"({"catalogs_included":["ValueListCatalog","NoSuchCatalog"]})";
    ScriptWriter script = Script();
    SaveAsXML(script, {PathOf("solution")}, one);
    // A folder that cannot be made stops the step with a file error.
    SaveAsXML(script, {"/proc/none/solution"}, one);
    SaveAsXML(script, {PathOf("split")}, R"({"split_catalogs":true,"catalogs_included":["ValueListCatalog"]})");
    SaveAsXML(script, {PathOf("split")}, R"({"split_catalogs":true,"catalogs_included":["ValueListCatalog"]})");
    script.Add(kSaveAsXML).NoteError();
    EXPECT_EQ(Run(script),
              "0 " + std::to_string(Error::kCannotCreateFile) + " 0 0 " + std::to_string(Error::kFileMissing));

    std::ifstream in(PathOf("solution.xml"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("<TFSaveAsXML"), std::string::npos) << text;
    EXPECT_NE(text.find("<ValueListCatalog"), std::string::npos) << text;
    EXPECT_EQ(text.find("<BaseTableCatalog"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(PathOf("split/split_ValueListCatalog.xml")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("split Copy/split_ValueListCatalog.xml")));

    // Whatever way the steps ended, a later save of the whole file is not limited to an earlier step's list.
    const DynamicTemplateXML_Director* director = Session().GetScriptRuntime().GetTemplateDirector();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->GetTargetCatalogList().size(), DynamicTemplateXML_Director::kSupportedCatalogs.size());
    EXPECT_FALSE(director->GetSplitCatalogs());
    EXPECT_FALSE(director->IsCreatingTFITemplates());
}

TEST_F(HostScriptRuntimeTest, SaveAsXMLSplitsEveryCatalogWithoutAListAndReportsAFileItCouldNotWrite) {
    const HostEnvironment environment;
    AddValueList(File(), u"Colors", u"Red\rGreen");
    ScriptWriter script = Script();
    SaveAsXML(script, {PathOf("whole")}, R"({"split_catalogs":true})");
    // The folder takes the long name; the names of the files in it are longer than a file name may be.
    const std::string tooLong(240, 'n');
    SaveAsXML(script, {PathOf(tooLong)}, R"({"split_catalogs":true,"catalogs_included":["ValueListCatalog"]})");
    const std::string result = Run(script);
    EXPECT_EQ(result.substr(0, 2), "0 ") << result;
    EXPECT_NE(result.substr(2), "0") << "the failed file is the step's error";

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf("whole"))) {
        names.insert(entry.path().filename().string());
        const std::string check = "xmllint --noout '" + entry.path().string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0) << entry.path();
    }
    // Every known catalog but the library, and the metadata, as the one-file form writes them.
    EXPECT_EQ(names.size(), DynamicTemplateXML_Director::kSupportedCatalogs.size());
    EXPECT_TRUE(names.contains("whole_Metadata.xml"));
    EXPECT_TRUE(names.contains("whole_ValueListCatalog.xml"));
    EXPECT_FALSE(names.contains("whole_LibraryCatalog.xml"));
}

TEST_F(HostScriptRuntimeTest, SaveAsXMLThatFailsMidwayKeepsTheEarlierDocument) {
    const HostEnvironment environment;
    AddValueList(File(), u"Colors", u"Red\rGreen");
    const std::string earlier = "<earlier/>";
    std::ofstream(PathOf("solution.xml")) << earlier;
    const auto files = [&] { return std::distance(std::filesystem::directory_iterator(folder.Path()), {}); };
    const auto before = files();
    const auto content = [&] {
        std::ifstream in(PathOf("solution.xml"));
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    ScriptWriter script = Script();
    script.Add(kSaveAsXML).Paths({PathOf("solution")}).NoteError();
    const HBAbstractKey saving = script.Commit();
    {
        // A disk with room for a part of the document only.
        const FileSizeLimit full(64);
        EXPECT_EQ(Run(saving), std::to_string(Error::kDiskFull));
    }
    EXPECT_EQ(content(), earlier);
    EXPECT_EQ(files(), before) << "nothing is left beside it";

    // Nor is anything left where there was no document.
    ScriptWriter fresh = Script();
    fresh.Add(kSaveAsXML).Paths({PathOf("fresh")}).NoteError();
    const HBAbstractKey savingAnew = fresh.Commit();
    {
        const FileSizeLimit full(64);
        EXPECT_EQ(Run(savingAnew), std::to_string(Error::kDiskFull));
    }
    EXPECT_EQ(files(), before);

    EXPECT_EQ(Run(saving), "0");
    EXPECT_NE(content().find("<ValueListCatalog"), std::string::npos);
}

TEST_F(HostScriptRuntimeTest, SaveAsXMLThatCannotMakeItsFileLeavesNoOptionToTheNextSave) {
    const HostEnvironment environment;
    ScriptWriter script = Script();
    SaveAsXML(script, {"/proc/none/solution"}, R"({"catalogs_included":["ValueListCatalog"]})");
    EXPECT_EQ(Run(script), std::to_string(Error::kCannotCreateFile));
    const DynamicTemplateXML_Director* director = Session().GetScriptRuntime().GetTemplateDirector();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->GetTargetCatalogList().size(), DynamicTemplateXML_Director::kSupportedCatalogs.size());
    EXPECT_FALSE(director->IsCreatingTFITemplates());
}

TEST_F(HostScriptRuntimeTest, SaveACopyAsWritesACopyThatOpensAndReplacesNoFile) {
    AddSampleRecords();
    const std::string path = PathOf("copies/copy.tfp12");
    const auto copy = [&](ScriptWriter& script, int16_t kind) -> ScriptWriter& {
        return script.Add(kSaveACopyAs).Choice(kind).Paths({path}).Flag(StepFlag::kCreateDirectories).NoteError();
    };
    ScriptWriter script = Script();
    copy(script, StepChoice::SaveACopy::kCompacted);
    script.Add(kNewRecord).Add(kCommitRecord);
    // The second copy would replace the first.
    copy(script, StepChoice::SaveACopy::kCopy);
    EXPECT_EQ(Run(script), "0 " + std::to_string(Error::kCannotCreateFile));
    EXPECT_EQ(Evaluate(u"Get(FoundCount)"), "4");

    HostSession other;
    std::shared_ptr<TFFileUser> opened;
    Must(other.Open(UniversalPath::FromPosixPath(path), opened));
    TFWindowModel* window = nullptr;
    Must(other.OpenLayout(*opened, {}, window));
    EXPECT_EQ(Evaluate(u"Get(FoundCount)", window), "3");
    Must(other.CloseFileUser(opened));
}

/// The permission bits of the file at the path.
unsigned ModeOf(const std::string& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::all);
}

TEST_F(HostScriptRuntimeTest, SaveAsXMLAndSaveACopyAsLetNoOneReadTheirCopiesWhomTheFileDoesNot) {
    const HostEnvironment environment;
    // The documents hold the accounts' password hashes, and a copy holds everything; the umask alone would let all
    // read them.
    const mode_t earlier = umask(022);
    for (const unsigned source : {0600u, 0640u}) {
        SCOPED_TRACE(source);
        std::filesystem::permissions(File().GetPath().GetPosixPath(), std::filesystem::perms(source));
        const std::string name = std::to_string(source);
        ScriptWriter script = Script();
        script.Add(kSaveAsXML).Paths({PathOf(name + "/whole")}).NoteError();
        SaveAsXML(script, {PathOf(name + "/split")},
                  R"({"split_catalogs":true,"catalogs_included":["ValueListCatalog"]})");
        script.Add(kSaveACopyAs).Choice(StepChoice::SaveACopy::kCopy).Paths({PathOf(name + "/copy.tfp12")});
        script.Flag(StepFlag::kCreateDirectories).NoteError();
        EXPECT_EQ(Run(script), "0 0 0");
        EXPECT_EQ(ModeOf(PathOf(name + "/whole.xml")), source);
        EXPECT_EQ(ModeOf(PathOf(name + "/split/split_ValueListCatalog.xml")), source);
        EXPECT_EQ(ModeOf(PathOf(name + "/copy.tfp12")), source);
        // The folder lets in whom the file lets read it.
        EXPECT_EQ(ModeOf(PathOf(name + "/split")), source | (source & 0444) >> 2);
    }
    umask(earlier);
}

TEST_F(HostScriptRuntimeTest, InstallMenuSetChangesTheWindowsMenusOrTheFilesDefault) {
    HBAbstractKey sets[2];
    for (int i = 0; i < 2; ++i) {
        TFCustomMenuSet set(File().GetMenuSetCatalog());
        Must(set.Create());
        set.SetName(i == 0 ? u"Orders" : u"Reports");
        Must(set.Commit());
        sets[i] = set.GetKey();
    }
    const auto install = [&](ScriptWriter& script, const HBAbstractKey& set, uint32_t flags = 0) -> ScriptWriter& {
        return script.Add(kInstallMenuSet)
            .With([&](ScriptStep& step, ScriptStepList&) { step.SetMenuSetKey(set); })
            .Flag(flags)
            .NoteError();
    };
    ScriptWriter script = Script();
    install(script, sets[0]).Note(u"Get(MenuSetName)");
    install(script, HBAbstractKey::FromSerial(sets[1].GetSerialKeyValue() + 100)).Note(u"Get(MenuSetName)");
    install(script, sets[1], StepFlag::InstallMenuSet::kUseAsFileDefault).Note(u"Get(MenuSetName)");
    EXPECT_EQ(Run(script), "0 Orders " + std::to_string(Error::kMenuSetMissing) + " Orders 0 Reports");
    ASSERT_NE(Window().GetCustomMenuSet(), nullptr);
    EXPECT_EQ(Window().GetCustomMenuSet()->GetKey(), sets[1]);
    EXPECT_EQ(Evaluate(u"Get(MenuSetName)", &OpenWindow(customers.layout)), "Reports");
}

TEST_F(HostScriptRuntimeTest, SetUseSystemFormatsSwitchesEveryWindowOfTheFile) {
    // A headless file always answers 0 to Get(UsesSystemFormats); the windows' flag is what formats values.
    TFWindowModel& other = OpenWindow(customers.layout);
    for (const bool on : {false, true, false}) {
        ScriptWriter script = Script();
        script.Add(kSetUseSystemFormats).Flag(StepFlag::kHasSwitch | (on ? StepFlag::kSwitchOn : 0)).NoteError();
        EXPECT_EQ(Run(script), "0");
        for (TFWindowModel* window : {&Window(), &other}) EXPECT_EQ(window->HasFlag(WindowFlag::kUseSystemFormats), on);
    }
}

TEST_F(HostScriptRuntimeTest, StepsThatNobodyCanAnswerOrThatNeedARendererFail) {
    ScriptWriter script = Script();
    // Without a file of its own, nobody can be asked for one.
    script.Add(kSaveAsReferenceFile).Choice(StepChoice::Records::kBeingBrowsed).NoteError();
    script.Add(kSaveACopyAs).Choice(StepChoice::SaveACopy::kCopy).NoteError();
    for (int16_t kind : {StepChoice::SaveACopy::kClone, StepChoice::SaveACopy::kSelfContained}) {
        script.Add(kSaveACopyAs).Choice(kind).Paths({PathOf("out")}).NoteError();
    }
    script.Add(kSaveRecordsAsPDF).Paths({PathOf("out")}).NoteError();
    // A JSON lines file needs the table it is written from.
    script.Add(kSaveRecordsAsJSONL).Paths({PathOf("out.jsonl")}).NoteError();
    // Without the library's XML toolkit there is nothing to write template XML with.
    script.Add(kSaveAsXML).Paths({PathOf("out")}).NoteError();
    EXPECT_EQ(Run(script), "1 1 3 3 3 10 5");
    EXPECT_FALSE(std::filesystem::exists(PathOf("out")));
}

// A host learns of the steps that failed while the script did not capture its errors, as the command line does,
// though the script went on past them and its last step succeeded.
TEST_F(HostScriptRuntimeTest, ExecuteScriptAnswersTheFirstStepThatFailedUncapturedThoughTheLastSucceeded) {
    ScriptWriter loud = Script();
    loud.Add(kPrint).Add(kPrint).Set(u"$done", u"1");
    Run(loud);
    EXPECT_EQ(lastError, Error::kCommandUnavailable);

    ScriptWriter careful = Script();
    careful.Add(kSetErrorCapture).Flag(StepFlag::kSwitchOn).Add(kPrint).Set(u"$done", u"1");
    Run(careful);
    EXPECT_EQ(lastError, Error::kNone);

    // The failure of the last step is the script's own last error, as before.
    ScriptWriter last = Script();
    last.Set(u"$done", u"1").Add(kPrint);
    Run(last);
    EXPECT_EQ(lastError, Error::kCommandUnavailable);
}

TEST_F(HostScriptRuntimeTest, InstallPlugInFileGoesThroughTheHostsPluginFolder) {
    AddSampleRecords();
    const DBFieldSpec plugin = AddField(File(), customers.occurrence, u"Plugin", DBDataType::kContainer);
    const DBFieldSpec name = customers.name;
    ScriptWriter script = Script();
    script.Add(kInstallPlugInFile).NoteError();
    script.Add(kInstallPlugInFile).Field(name).NoteError();
    script.Add(kInstallPlugInFile).Field(plugin).NoteError();
    // An empty container holds no plug-in file.
    EXPECT_EQ(Run(script), "102 408 1551");
    const std::filesystem::path folder =
        std::filesystem::path(Directory::GetDirectory(DirectoryType::kUserData).GetPosixPath()) /
        "Tessaform/Extensions/Plug-Ins";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder / ".Temp")) << "the cache folder goes after each installation";
}

}  // namespace
}  // namespace Zelto::Test
