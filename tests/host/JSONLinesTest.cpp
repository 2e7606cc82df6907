/*
 * Runs save and fine-tune steps as small scripts against a sandbox database, then checks both the
 * error codes the scripts note and the files or requests they leave behind. The fixture adds the
 * fields and builds the steps. Derived fixtures hand it another session factory, whose session
 * creates a runtime that replaces the dispatch of the save step alone, so cancellation and the
 * dialog can be forced without a user. Written files are parsed by Python, a reader independent of
 * the code under test. The fine-tune tests add a local peer that records the requests it gets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "basekit/io/Directory.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "engine/impexp/export/TFJSONLFile.h"
#include "engine/runtime/ai/JSONLines.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "host/HostScriptRuntime.h"
#include "host/HostSession.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/LLMPeer.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using TFLLM::LLMType;
namespace Flag = StepFlag::SaveRecordsAsJSONL;
namespace Slot = StepSlot::SaveRecordsAsJSONL;

/// Every line of a file, as Python's json module reads them, one at a time.
json ReadLines(const std::string& path) {
    // The text is split on "\n" alone, and an empty piece is not valid JSON, so a blank line or a
    // line break after the last record makes the script fail. An empty file gives an empty array
    // instead.
    const ProgramResult read = RunPython(
        "import json, sys\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "print(json.dumps([json.loads(line) for line in text.split('\\n')] if text else []))\n",
        {path});
    // A function that returns a value cannot use ASSERT, so a failure yields a null json. Its size
    // is 0, which stops the callers that assert a line count before they index into it.
    EXPECT_EQ(read.status, 0) << ReadFile(path);
    return read.status == 0 ? json::parse(read.output) : json();
}

/// A host whose Save Records as JSONL reports to a handler that has been cancelled.
class CancellingRuntime : public HostScriptRuntime {
public:
    using HostScriptRuntime::HostScriptRuntime;

protected:
    // The step gets a real TFJSONLFile, with a task whose handler is cancelled before the save
    // begins, so the result does not depend on timing. The handler is declared before the task
    // that points to it and so outlives it.
    DBError DispatchStep(bool& errorReported) override {
        if (GetCurrentStepID() != kSaveRecordsAsJSONL) return HostScriptRuntime::DispatchStep(errorReported);
        TaskHandler handler;
        handler.SetCancelled(true);
        Task task(0, Task::kCancellable, 0, 0, &handler);
        return TFJSONLFile(*GetWindow(true), &task).DoSaveAsJSONLFile();
    }
};

class CancellingSession : public HostSession {
protected:
    // The override is const while the runtime is built on a mutable session. The cast is valid
    // because the fixture's factory creates the session as a non-const object.
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override {
        return std::make_unique<CancellingRuntime>(const_cast<CancellingSession&>(*this));
    }
};

// testing::Test has a private Run of its own, so the using-declaration below is needed for a plain
// Run(script) to find the one of ScriptRunner.
class JSONLinesTest : public testing::Test, public ScriptRunner {
protected:
    explicit JSONLinesTest(SessionFactory makeSession = [] { return std::make_unique<HostSession>(); })
        : ScriptRunner(std::move(makeSession)) {}
    using ScriptRunner::Run;

    // The second field's name holds a quote and a backslash, so that names, and not only values,
    // must be escaped in the output. No test fills the container, and the expected lines do not
    // mention it.
    void SetUp() override {
        description = AddField(File(), customers.occurrence, u"Description");
        quoted = AddField(File(), customers.occurrence, u"Odd \"\\ name");
        AddField(File(), customers.occurrence, u"Picture", DBDataType::kContainer);
    }

    // Appends one step and returns the writer, so a test can chain the fields or calculations of
    // its mode. The table key is set whatever the flags say: a test that leaves out kTable drops
    // only the flag.
    ScriptWriter& Save(ScriptWriter& script, const std::string& path, uint32_t flags = Flag::kTable) {
        return script.Add(kSaveRecordsAsJSONL)
            .Paths({path})
            .Flag(flags)
            .With([this](ScriptStep& step, ScriptStepList& list) {
                step.SetTableAliasKey(list, customers.occurrence, 0);
            });
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    TempFolder folder;
    DBFieldSpec description, quoted;
};

TEST_F(JSONLinesTest, FieldModeGivesALineOfPairsAndTheCompleteFieldForEachUsableRecord) {
    // The records get the IDs 1 to 4, and only 1 and 4 are usable. Quotes, backslashes, a tab and
    // a return in the first must survive the trip through the file.
    AddRecord(File(), {{customers.name, "Ada \"the\" \\first\\"}, {customers.city, "Lon\tdon\r"}, {description, "A"}});
    AddRecord(File(), {{customers.name, "Nobody"}});                       // no answer
    AddRecord(File(), {{customers.name, "Bad\x01"}, {description, "B"}});  // not JSON
    AddRecord(File(), {{customers.name, "Grace"}, {quoted, "q"}, {description, "line\none"}});
    const std::string path = PathOf("out.jsonl");
    ScriptWriter script = Script();
    Save(script, path, Flag::kTable | StepFlag::kField).Field(description).NoteError();
    // Skipped records are not an error: the step reports 0 although two of the four gave no line.
    EXPECT_EQ(Run(script), "0");

    const json lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    const std::string prompt = "Given the following values of an item (if applicable): provide the item description.";
    // The completed field appears as the assistant's answer and not among the user's pairs.
    EXPECT_EQ(lines[0], json({{"messages",
                               {{{"role", "system"}, {"content", prompt}},
                                {{"role", "user"}, {"content", "ID=1, Name=Ada \"the\" \\first\\, City=Lon\tdon\r"}},
                                {{"role", "assistant"}, {"content", "A"}}}}}));
    // City is empty in this record, so its pair is left out rather than written as "City=".
    EXPECT_EQ(lines[1]["messages"][1]["content"], "ID=4, Name=Grace, Odd \"\\ name=q");
    EXPECT_EQ(lines[1]["messages"][2]["content"], "line\none");
    // The line break inside "line\none" must be written as an escape, since a raw one would split
    // the record over two lines.
    EXPECT_EQ(ReadFile(path).find("\n\n"), std::string::npos);
}

TEST_F(JSONLinesTest, PromptModeWritesTheThreeCalculationsOfEachRecord) {
    AddSampleRecords();
    const std::string path = PathOf("prompts.jsonl");
    ScriptWriter script = Script();
    // kFineTuneFormat takes the place of kField here: the messages come from three formulas,
    // evaluated for each record.
    Save(script, path, Flag::kTable | Flag::kFineTuneFormat)
        .Calc(u"If(Customers::Name = \"Ada\"; \"Be brief.\"; \"\")", Slot::kSystemPrompt)
        .Calc(u"\"Who is \" & Customers::Name & \"?\"", Slot::kUserPrompt)
        .Calc(u"Customers::City & ¶", Slot::kAssistantPrompt)
        .NoteError();
    EXPECT_EQ(Run(script), "0");
    const json lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["messages"].size(), 3u);
    EXPECT_EQ(lines[0]["messages"][0], json({{"content", "Be brief."}, {"role", "system"}}));
    // The system formula gives an empty text for every name but Ada, and an empty system prompt
    // leaves its message out. The user message therefore moves from index 1 to index 0.
    EXPECT_EQ(lines[1]["messages"].size(), 2u);
    EXPECT_EQ(lines[1]["messages"][0], json({{"content", "Who is Grace?"}, {"role", "user"}}));
    // The ¶ of a formula is a return character, so the parsed text ends in "\r" and not in "\n".
    EXPECT_EQ(lines[2]["messages"][1], json({{"content", "Helsinki\r"}, {"role", "assistant"}}));
    // Comparing parsed objects ignores the order of keys, so the raw text is checked for "content"
    // before "role" and for the lack of spaces.
    EXPECT_THAT(ReadFile(path), testing::StartsWith(R"({"messages":[{"content":"Be brief.","role":"system"},)"));

    // Without the user calculation nothing is written; without a table or field the step does not begin.
    ScriptWriter missing = Script();
    Save(missing, PathOf("none.jsonl"), Flag::kTable | Flag::kFineTuneFormat).NoteError();
    Save(missing, PathOf("none.jsonl"), Flag::kTable).NoteError();
    Save(missing, PathOf("none.jsonl"), StepFlag::kField).Field(description).NoteError();
    EXPECT_EQ(Run(missing), "10 10 10");
}

TEST_F(JSONLinesTest, AnEmptyFileOrAFailedWalkKeepsItsError) {
    const std::string path = PathOf("empty.jsonl");
    ScriptWriter script = Script();
    // No record has been added. Field mode reports 10 for the empty table, while prompt mode
    // reports 0.
    Save(script, path, Flag::kTable | StepFlag::kField).Field(description).NoteError();
    Save(script, path, Flag::kTable | Flag::kFineTuneFormat)
        .Calc(u"1", Slot::kUserPrompt)
        .Calc(u"2", Slot::kAssistantPrompt)
        .NoteError();
    EXPECT_EQ(Run(script), "10 0");
    // Both steps write to the same path, so this shows that a file is left behind without records,
    // not which step made it.
    EXPECT_TRUE(std::filesystem::exists(path));
}

class CancelledJSONLinesTest : public JSONLinesTest {
protected:
    CancelledJSONLinesTest() : JSONLinesTest([] { return std::make_unique<CancellingSession>(); }) {}
};

TEST_F(CancelledJSONLinesTest, ACancelledWalkIsReportedAsCancelled) {
    // One usable record gives the walk something to visit, so the cancellation is not mistaken for
    // an empty table.
    AddRecord(File(), {{customers.name, "Ada"}, {description, "A"}});
    ScriptWriter script = Script();
    Save(script, PathOf("cancelled.jsonl"), Flag::kTable | StepFlag::kField).Field(description).NoteError();
    Save(script, PathOf("cancelled.jsonl"), Flag::kTable | Flag::kFineTuneFormat)
        .Calc(u"1", Slot::kUserPrompt)
        .Calc(u"2", Slot::kAssistantPrompt)
        .NoteError();
    EXPECT_EQ(Run(script), "1 1");
}

/// A host whose save dialog is always asked, even when the step names a file, and is cancelled.
class AskingRuntime : public HostScriptRuntime {
public:
    using HostScriptRuntime::HostScriptRuntime;

protected:
    // No task is passed here, so the cancellation can come only from the dialog.
    DBError DispatchStep(bool& errorReported) override {
        if (GetCurrentStepID() != kSaveRecordsAsJSONL) return HostScriptRuntime::DispatchStep(errorReported);
        class Asking : public TFJSONLFile {
        public:
            using TFJSONLFile::TFJSONLFile;

        protected:
            // False stands for a dialog that the user dismissed.
            bool SpecifyJSONLFile() override { return false; }
            // True makes the save disregard the path in the step, which would otherwise let it go
            // on without asking.
            bool IgnoreScriptFilePath(ScriptRuntimeBase&) override { return true; }
        };
        return Asking(*GetWindow(true), nullptr).DoSaveAsJSONLFile();
    }
};

class AskingSession : public HostSession {
protected:
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override {
        return std::make_unique<AskingRuntime>(const_cast<AskingSession&>(*this));
    }
};

class AskingJSONLinesTest : public JSONLinesTest {
protected:
    AskingJSONLinesTest() : JSONLinesTest([] { return std::make_unique<AskingSession>(); }) {}
};

TEST_F(AskingJSONLinesTest, TheHostsDialogIsAskedEvenWhenTheStepNamesAFile) {
    AddRecord(File(), {{customers.name, "Ada"}, {description, "A"}});
    ScriptWriter script = Script();
    Save(script, PathOf("named.jsonl"), Flag::kTable | StepFlag::kField).Field(description).NoteError();
    EXPECT_EQ(Run(script), "1");
    // The path in the step must not serve as a fallback once the dialog is cancelled.
    EXPECT_FALSE(std::filesystem::exists(PathOf("named.jsonl")));
}

TEST_F(JSONLinesTest, TheFileIsTheStepsTheFilesOwnOrNoneInAMissingFolder) {
    AddRecord(File(), {{customers.name, "Ada"}, {description, "A"}});
    // Save sets an empty path of its own first, and the later Paths call supplies the list under
    // test. The flags are added to those of field mode.
    const auto save = [&](const std::vector<std::string>& paths, uint32_t flags) {
        ScriptWriter script = Script();
        Save(script, {}, Flag::kTable | StepFlag::kField | flags).Paths(paths).Field(description).NoteError();
        return Run(script);
    };
    // A step that names a file but lists none writes next to the database, under its name.
    UniversalPath own = File().GetDefaultParentPath();
    // For a database with the base name Shop, the expected file is Shop.jsonl in the default
    // parent folder.
    own.SetName(File().GetPath().GetBasename() + u".jsonl");
    EXPECT_EQ(save({}, 0), "0");
    EXPECT_EQ(ReadLines(own.GetPosixPath()).size(), 1u);
    // This file was not written through PathOf, so the test removes it itself.
    std::filesystem::remove(own.GetPosixPath());

    // Missing folders are made only where the step asks for it and the kind of application allows it.
    const std::string nested = PathOf("a/b/out.jsonl");
    EXPECT_EQ(save({nested}, 0), "800");
    ApplicationInfo::SetApplicationType(ApplicationType::kRuntime);
    EXPECT_EQ(save({nested}, StepFlag::kCreateDirectories), "800");
    // The application type is set through a static call and belongs to no session, so it is put
    // back before the last save, which needs it, and before other tests run.
    ApplicationInfo::SetApplicationType(ApplicationType::kDesktop);
    // Checking the outermost folder shows that neither refused save made even a part of the path.
    EXPECT_FALSE(std::filesystem::exists(PathOf("a")));
    EXPECT_EQ(save({nested}, StepFlag::kCreateDirectories), "0");
    EXPECT_EQ(ReadLines(nested).size(), 1u);
}

TEST_F(JSONLinesTest, CleaningEscapesWhatAJSONStringCannotHold) {
    EXPECT_EQ(CleanUpForJSONL(u""), u"");
    // Backslash, quote and the five control characters with a short escape each become two
    // characters. \x01 passes through unchanged, which is why a record that holds it does not give
    // valid JSON.
    EXPECT_EQ(CleanUpForJSONL(u"a\\b\"c\bd\fe\tf\ng\rh\x01"), u"a\\\\b\\\"c\\bd\\fe\\tf\\ng\\rh\x01");
}

class FineTuneTest : public JSONLinesTest {
protected:
    // The base goes first because the training field is made there. The peer, a member, already
    // exists by now, so its endpoint can be registered under the name that the steps use.
    void SetUp() override {
        JSONLinesTest::SetUp();
        File().InsertLLMEndpoint(
            u"AI", LLMEndpointInfo(LLMType::kOther, peer.Endpoint(LLMType::kOther), unistring(LLMPeer::kKey), true));
    }

    // The account is a formula, so a literal name carries its own quotes: "\"AI\"" evaluates to
    // AI.
    ScriptWriter& FineTune(ScriptWriter& script, const unistring& account = u"\"AI\"") {
        return script.Add(kFineTuneLLM)
            .Calc(account, StepSlot::LLM::kAccount)
            .Calc(u"\"base-model\"", StepSlot::LLM::kModel)
            .Flag(StepFlag::FineTuneLLM::kTable | StepFlag::FineTuneLLM::kTrainingField)
            .With([this](ScriptStep& step, ScriptStepList& list) {
                step.SetTableAliasKey(list, customers.occurrence, 0);
                step.SetFieldSpec(list, description, StepSlot::FineTuneLLM::kTrainingField);
            });
    }

    LLMPeer peer;
};

TEST_F(FineTuneTest, TheFoundSetIsUploadedAndAJobStarted) {
    AddRecord(File(), {{customers.name, "Ada"}, {description, "A mathematician"}});
    ScriptWriter script = Script();
    FineTune(script).Variable(u"$job").NoteError().Note(u"JSONGetElement($job; \"id\")");
    EXPECT_EQ(Run(script), "0 ftjob-1");
    const std::vector<std::string> requests = peer.Requests();
    // The first request uploads the training lines, and the second starts the job with the model's
    // name.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(json::parse(requests[0])["body"].get<std::string>(), HasSubstr("Name=Ada"));
    // The peer logs each request as JSON whose body is a string, so a JSON body has to be parsed a
    // second time.
    EXPECT_EQ(json::parse(json::parse(requests[1])["body"].get<std::string>())["model"], "base-model");
    // The lines made from the found set go through a temporary file, which must be gone once the
    // step ends.
    const UniversalPath temporary = Directory::GetTemporaryDirectory().MakeUniversalPath(u"tf_fine_tune.jsonl");
    EXPECT_FALSE(std::filesystem::exists(temporary.GetPosixPath()));

    // An existing training file goes as it is and stays; a missing one is not sent.
    const std::string given = PathOf("given.jsonl");
    WriteFile(given, R"({"messages":[]})");
    const auto fromFile = [&](const std::string& path) {
        ScriptWriter script = Script();
        // The data source set here comes after the table flag of FineTune and makes the step take
        // the file instead of the found set.
        FineTune(script).Paths({path}).With([](ScriptStep& step, ScriptStepList& list) {
            step.SetListValue(list, StepSlot::FineTuneLLM::kDataSource, StepChoice::FineTuneSource::kFile);
        });
        return Run(script.NoteError());
    };
    EXPECT_EQ(fromFile(given), "0");
    EXPECT_TRUE(std::filesystem::exists(given));
    EXPECT_EQ(fromFile(PathOf("missing.jsonl")), "100");
    // The log keeps growing: two requests from the found set, two from the given file and none for
    // the missing one make 4.
    EXPECT_EQ(peer.Requests().size(), 4u);

    ScriptWriter failing = Script();
    FineTune(failing, u"\"Nobody\"").NoteError();
    // All records are found at this point, so showing only the omitted ones leaves an empty found
    // set. The second step then fails with 893, for want of records, while the first failed with
    // 877 on an unknown account.
    failing.Add(kShowOmittedOnly);
    FineTune(failing).NoteError();
    EXPECT_EQ(Run(failing), "877 893");
    EXPECT_EQ(peer.Requests().size(), 4u);
}

}  // namespace
}  // namespace Zelto::Test
