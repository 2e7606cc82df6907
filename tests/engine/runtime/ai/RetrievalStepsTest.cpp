/*
 * Runs the retrieval, script validation and find creation steps as whole scripts and checks both
 * ends: what the script notes and what the peer was sent. A test builds its script with the
 * fixture's helpers, which append to the step under construction, runs it, and compares the notes,
 * joined by spaces, with one string. It then parses the recorded requests, or counts them to show
 * that a refused step sent none. The two later fixtures derive from the first and share its peer
 * setup and its "AI" account.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <locale>

#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "datacore/llm/TFLLMKit.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using TFLLM::LLMType;
namespace Slot = StepSlot::RAGSpace;
namespace Flag = StepFlag::RAGSpace;
namespace Source = StepChoice::RAGSource;

// A recorded request is JSON whose body is itself a string of JSON, hence the two parses. A
// missing or malformed body throws and so fails the test.
json Body(const std::string& request) { return json::parse(json::parse(request)["body"].get<std::string>()); }

// The using declaration settles Run between the two bases, as testing::Test has a private one.
class RetrievalStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    // Registers the AI account that the helpers name by default. A derived fixture with its own
    // SetUp has to call this one, or its steps find no such account.
    void SetUp() override {
        File().InsertLLMEndpoint(
            u"AI", LLMEndpointInfo(LLMType::kOpenAI, peer.Endpoint(LLMType::kOpenAI), unistring(LLMPeer::kKey), true));
    }

    /// Configure RAG Account "Docs" at the stand-in.
    ScriptWriter& Configure(ScriptWriter& script, const unistring& endpoint) {
        // Step parameters are formulas, so literal text needs quotes inside the string. An empty
        // endpoint becomes the formula of an empty text rather than an absent parameter.
        return script.Add(kConfigureRAGAccount)
            .Calc(u"\"Docs\"", StepSlot::LLMAccount::kName)
            .Calc(u"\"" + endpoint + u"\"", StepSlot::LLMAccount::kEndpoint)
            .Calc(u"\"" + unistring::FromUTF8(LLMPeer::kKey) + u"\"", StepSlot::LLMAccount::kAPIKey);
    }

    // Adds a RAG step and returns the writer with that step last, so callers can chain further
    // parameters. The default space id holds a slash, which the request path has to encode.
    ScriptWriter& Space(ScriptWriter& script, int32_t action, const unistring& account = u"\"Docs\"",
                        const unistring& space = u"\"manuals/2024\"") {
        script.Add(kRAGSpace).Calc(account, StepSlot::LLMAccount::kName).Calc(space, Slot::kSpaceID);
        return List(script, Slot::kAction, action);
    }

    ScriptWriter& List(ScriptWriter& script, int16_t slot, int32_t value) {
        // The lambda copies slot and value, so it holds no reference to this call's arguments.
        return script.With([=](ScriptStep& step, ScriptStepList& list) { step.SetListValue(list, slot, value); });
    }

    // The answer goes to $answer unless a caller chains another target: Field after Prompt sends
    // it to a field instead.
    ScriptWriter& Prompt(ScriptWriter& script, const unistring& prompt, const unistring& aiAccount = u"\"AI\"") {
        return Space(script, StepChoice::RAGAction::kPrompt)
            .Calc(prompt, Slot::kPrompt)
            .Calc(aiAccount, Slot::kAIAccount)
            .Calc(u"\"chat-1\"", Slot::kModel)
            .Variable(u"$answer");
    }

    // Gives null for an unknown name, so a test asserts the result before it reads through it.
    const RAGInfo* Account(const unistring& name) const {
        RAGInfo* info = nullptr;
        return File().FindRAGInfo(name, info) ? info : nullptr;
    }

    // GoogleTest builds a new fixture for each test, so the request counts below start from zero.
    LLMPeer peer;
};

TEST_F(RetrievalStepsTest, AnAccountIsRegisteredWithItsEndpointEndingInV1) {
    // The ending is compared with case: /V1/ does not count as /v1/, so that endpoint gets a
    // second ending. One that already ends in /v1/ stays as it is.
    const std::pair<unistring, unistring> endpoints[] = {
        {u"http://h:8", u"http://h:8/v1/"},
        {u"http://h:8/v1/", u"http://h:8/v1/"},
        {u"http://h:8/V1/", u"http://h:8/V1/v1/"},
    };
    for (const auto& [given, stored] : endpoints) {
        ScriptWriter script = Script();
        EXPECT_EQ(Run(Configure(script, given).NoteError()), "0");
        // Names match without regard to case. The loop configures the same name three times and
        // finds the newest endpoint each time, so configuring again replaces the account.
        ASSERT_TRUE(Account(u"docs"));
        EXPECT_EQ(Account(u"Docs")->endpoint, stored);
        EXPECT_EQ(Account(u"Docs")->key, unistring::FromUTF8(LLMPeer::kKey));
        EXPECT_FALSE(Account(u"Docs")->verify);
    }
    ScriptWriter empty = Script();
    EXPECT_EQ(Run(Configure(empty, u"").NoteError()), "5");
}

TEST_F(RetrievalStepsTest, ASpaceIsAddedToQueriedAndEmptied) {
    ScriptWriter script = Script();
    Configure(script, unistring::FromUTF8(peer.Root()));
    // The text has 15 words. At 8 a chunk it splits into two, the first ending in "before it",
    // which gives the chunk count noted below and the passage looked for in the instructions.
    Space(script, StepChoice::RAGAction::kAdd)
        .Calc(u"\"The pump is primed with water before it starts. The filter is changed every spring.\"",
              Slot::kInputText)
        .Flag(Flag::kTokensPerTextChunk)
        .Calc(u"8", Slot::kTokensPerTextChunk)
        .Flag(Flag::kResponseTarget)
        .With([](ScriptStep& step, ScriptStepList& list) {
            // A variable as target takes two parts: a field spec that says so, and the variable's
            // name in a slot of its own.
            step.SetFieldSpec(list, DBFieldSpec::Variable(), Slot::kResponseTarget);
            step.SetTextData(list, u"$added", Slot::kResponseVariable);
        });
    // The data source belongs to the RAG step, so it is set before the notes are added.
    List(script, Slot::kDataSource, Source::kText).NoteError().Note(u"JSONGetElement($added; \"chunks\")");
    Prompt(script, u"\"How is the pump primed?\"").NoteError().Note(u"$answer");
    EXPECT_EQ(Run(script), "0 2 0 Echo: How is the pump primed?");

    const std::vector<std::string> requests = peer.Requests();
    // Adding takes one request and prompting takes two: a query of the space, then the chat with
    // the passages found.
    ASSERT_EQ(requests.size(), 3u);
    const json added = json::parse(requests[0]);
    // The slash in the space's id is sent as %2F, or manuals/2024 would make two path segments.
    EXPECT_EQ(added["path"], "/v1/spaces/manuals%2F2024/documents");
    EXPECT_EQ(added["headers"]["Authorization"], std::string("Bearer ") + LLMPeer::kKey);
    EXPECT_EQ(Body(requests[0])["tokens_per_chunk"], 8);
    EXPECT_EQ(json::parse(requests[1])["path"], "/v1/spaces/manuals%2F2024/query");
    // The script sets no number of passages, so 5 is the default.
    EXPECT_EQ(Body(requests[1])["top_k"], 5);
    // The model answers from the passage that the space found.
    const std::string instructions = Body(requests[2])["messages"][0]["content"];
    EXPECT_THAT(instructions, HasSubstr("\n---\nDocument: text\nThe pump is primed with water before it\n---\n"));
    EXPECT_THAT(instructions, HasSubstr("Document: text"));

    ScriptWriter removal = Script();
    Space(removal, StepChoice::RAGAction::kRemove).NoteError();
    Prompt(removal, u"\"How is the pump primed?\"").NoteError();
    // Prompting an emptied space is no error; the model is still asked, but without a passage.
    EXPECT_EQ(Run(removal), "0 0");
    EXPECT_THAT(Body(peer.Requests().back())["messages"][0]["content"].get<std::string>(),
                testing::Not(HasSubstr("primed with water")));
}

// The letter ü is C3 BC in UTF-8, and C3 alone is the letter Ã in Latin-1, so an encoder that
// asked the C library about single bytes would leave it bare. std::locale throws where de_DE is
// not installed, so the host must have it.
TEST_F(RetrievalStepsTest, ASpaceIdIsEncodedInItsPathWhateverTheHostsLocale) {
    // In a Latin-1 locale the C library takes the bytes of UTF-8 for letters.
    std::locale::global(std::locale("de_DE"));
    ScriptWriter script = Script();
    Configure(script, unistring::FromUTF8(peer.Root()));
    Space(script, StepChoice::RAGAction::kRemove, u"\"Docs\"", u"\"B\u00FCcher \u00E9t\u00E9\"").NoteError();
    const std::string noted = Run(script);
    // The global locale belongs to the whole process. It is put back before the first assertion,
    // as a failed ASSERT returns at once and would leave it to later tests.
    std::locale::global(std::locale::classic());
    EXPECT_EQ(noted, "0");
    ASSERT_FALSE(peer.Requests().empty());
    EXPECT_EQ(json::parse(peer.Requests().back())["path"], "/v1/spaces/B%C3%BCcher%20%C3%A9t%C3%A9/documents/remove");
}

TEST_F(RetrievalStepsTest, AnAnswerStreamsIntoAFieldWhereTheApplicationShowsIt) {
    // Inserted directly, the endpoint has to carry the v1/ that the configuring step would append.
    File().InsertRAGInfo(u"Docs", RAGInfo(unistring::FromUTF8(peer.Root() + "v1/"), unistring(LLMPeer::kKey), true));
    AddSampleRecords();
    const auto ask = [&](ApplicationType type) {
        // The application type is global, so it is set back to desktop before the lambda returns.
        ApplicationInfo::SetApplicationType(type);
        ScriptWriter script = Script();
        // Both runs set the stream flag, so a difference comes from the application type alone.
        Prompt(script, u"\"one two three\"").Flag(Flag::kStream).Field(customers.city).NoteError();
        script.Add(kCommitRecord).Note(u"Customers::City");
        const std::string noted = Run(script);
        ApplicationInfo::SetApplicationType(ApplicationType::kDesktop);
        return noted + (Body(peer.Requests().back()).value("stream", false) ? " streamed" : " whole");
    };
    EXPECT_EQ(ask(ApplicationType::kDesktop), "0 Echo: one two three streamed");
    EXPECT_EQ(ask(ApplicationType::kRuntime), "0 Echo: one two three whole");
}

TEST_F(RetrievalStepsTest, AFileIsAddedFromItsPath) {
    File().InsertRAGInfo(u"Docs", RAGInfo(unistring::FromUTF8(peer.Root() + "v1/"), unistring(LLMPeer::kKey), true));
    const UniversalPath path = Zelto::File::Temporary(u".txt").GetPath();
    ASSERT_FALSE(Zelto::File::WriteAll(path, "valves open clockwise"));
    // Empty paths leave the step without a path list, which is a different case from a path that
    // leads to no file.
    const auto add = [&](int32_t source, const std::vector<std::string>& paths) {
        ScriptWriter script = Script();
        Space(script, StepChoice::RAGAction::kAdd).Flag(Flag::kDetectVertical);
        if (!paths.empty()) script.Paths(paths);
        List(script, Slot::kDataSource, source);
        return Run(script.NoteError());
    };
    EXPECT_EQ(add(Source::kFileAsync, {path.GetPosixPath()}), "0");
    const json body = Body(peer.Requests().back());
    EXPECT_EQ(body["file"]["name"], path.GetName().ToUTF8());
    EXPECT_EQ(body["async"], true);
    EXPECT_EQ(body["detect_vertical"], true);
    // No path at all gives 10, while a path without a file behind it gives 100.
    EXPECT_EQ(add(Source::kFile, {}), "10");
    EXPECT_EQ(add(Source::kFile, {path.GetPosixPath() + ".missing"}), "100");
    EXPECT_EQ(add(Source::kContainer, {}), "102");  // no container field
    EXPECT_EQ(add(6, {}), "0");                     // a source that is none
    Zelto::File(path).Delete();
    // One request in all: the four later runs ended before the peer was asked, the unknown source
    // among them although it reports no error.
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST_F(RetrievalStepsTest, AccountsProvidersAndTemplatesAreChecked) {
    File().InsertRAGInfo(u"Docs", RAGInfo(unistring::FromUTF8(peer.Root() + "v1/"), unistring(LLMPeer::kKey), true));
    File().InsertLLMEndpoint(u"Claude", LLMEndpointInfo(LLMType::kAnthropic, peer.Endpoint(LLMType::kAnthropic),
                                                        unistring(LLMPeer::kKey), true));
    File().InsertLLMTemplate(u"Find",
                             LLMPromptInfo(LLMType::kOpenAI, u"Find", TFLLM::RequestType::kFindRequest, u"p", u""));
    // The error is followed by a space and its detail, so an error without detail leaves a
    // trailing space, as in "0 ".
    const auto run = [&](ScriptWriter& script) {
        return Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)"));
    };
    ScriptWriter unknown = Script();
    // Action 4 does nothing, as the next script shows, yet an unknown account is still reported:
    // the account is looked up whatever the action.
    EXPECT_EQ(run(Space(unknown, 4, u"\"Nobody\"")), "892 Nobody");
    ScriptWriter noAction = Script();
    EXPECT_EQ(run(Space(noAction, 4)), "0 ");
    ScriptWriter noProvider = Script();
    // The RAG account exists here; it is the AI account of the prompt that cannot be found.
    EXPECT_EQ(run(Prompt(noProvider, u"\"q\"", u"\"Nobody\"")),
              "882 [RAG Space] error. Reason: LLM provider not found");
    ScriptWriter unsupported = Script();
    EXPECT_EQ(run(Prompt(unsupported, u"\"q\"", u"\"Claude\"")),
              "882 [RAG Space] error. Reason: LLM provider is not supported");
    // The template exists but is of the find request type, which a RAG prompt does not take.
    ScriptWriter findTemplate = Script();
    Prompt(findTemplate, u"\"q\"").Flag(Flag::kTemplate).Calc(u"\"Find\"", Slot::kTemplate);
    EXPECT_EQ(run(findTemplate), "891 ");
    // A prompt normally queries the space first, so an empty list shows that these checks come
    // before the query as well.
    EXPECT_TRUE(peer.Requests().empty());
}

// The step under test is known only while its debug switch is on. The switch is global, so
// TearDown turns it off for the tests that follow.
class ValidateScriptTest : public RetrievalStepsTest {
protected:
    void SetUp() override {
        RetrievalStepsTest::SetUp();
        Debug::SetBit(Debug::kEnableStep239);
    }
    void TearDown() override { Debug::SetBit(Debug::kEnableStep239, false); }

    ScriptWriter& Validate(ScriptWriter& script, const std::vector<HBAbstractKey>& scripts,
                           const unistring& account = u"\"AI\"") {
        script.Add(kValidateScript)
            .Calc(account, StepSlot::LLM::kAccount)
            .Calc(u"\"chat-1\"", StepSlot::LLM::kModel)
            .Calc(u"\"Check the loops.\"", StepSlot::ValidateScript::kInstruction);
        // With no scripts neither the flag nor the key list is set, so the step runs without a
        // choice of scripts.
        if (!scripts.empty()) {
            script.Flag(StepFlag::ValidateScript::kScripts).With([=](ScriptStep& step, ScriptStepList& list) {
                step.SetScriptsKey(list, scripts, StepSlot::ValidateScript::kScripts);
            });
        }
        return script;
    }
};

TEST_F(ValidateScriptTest, TheListingOfTheChosenScriptsIsReviewed) {
    ScriptWriter script = Script();
    // this->script is the runner's script key; the local writer hides that name.
    Validate(script, {this->script}).Variable(u"$review").NoteError().Note(u"Left($review; 6)");
    EXPECT_EQ(Run(script), "0 Echo: ");
    const json body = Body(peer.Requests().back());
    EXPECT_EQ(body["messages"][0]["content"], "Check the loops.");
    EXPECT_THAT(body["messages"][1]["content"].get<std::string>(), HasSubstr("Exit Script"));

    const auto run = [&](ScriptWriter& s) { return Run(s.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)")); };
    ScriptWriter missing = Script();
    // A key that names no script and a step without scripts give the same error.
    EXPECT_EQ(run(Validate(missing, {HBAbstractKey(987654)}).Variable(u"$r")), "104 ");
    ScriptWriter none = Script();
    EXPECT_EQ(run(Validate(none, {}).Variable(u"$r")), "104 ");
    ScriptWriter noTarget = Script();
    // Without a target the step fails before it asks the model, as the request count below
    // confirms.
    EXPECT_EQ(run(Validate(noTarget, {this->script})), "102 ");
    ScriptWriter nobody = Script();
    EXPECT_EQ(run(Validate(nobody, {this->script}, u"\"Nobody\"").Variable(u"$r")), "877 Nobody");
    EXPECT_EQ(peer.Requests().size(), 1u);
    // The kit's failure reaches the script as the kit gave it.
    File().InsertLLMEndpoint(u"Down", LLMEndpointInfo(LLMType::kOther, u"http://127.0.0.1:1/v1/", u"k", true));
    ScriptWriter down = Script();
    // Nothing is expected to listen on port 1, so the connection fails. Only the code is compared,
    // because the detail can differ between hosts.
    EXPECT_THAT(run(Validate(down, {this->script}, u"\"Down\"").Variable(u"$r")), testing::StartsWith("880 "));

    // Without its debug switch the step is unknown.
    Debug::SetBit(Debug::kEnableStep239, false);
    ScriptWriter off = Script();
    Run(Validate(off, {this->script}).Variable(u"$r").NoteError());
    EXPECT_EQ(lastError, Error::kCommandUnknown);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

// Tests the step that lets a model write a find request. The peer answers a prompt that starts
// with [answer] with the text after it, so a test decides what the model says.
class CreateFindTest : public RetrievalStepsTest {
protected:
    ScriptWriter& Ask(ScriptWriter& script, const std::string& answer, int32_t action) {
        script.Add(kLLMCreateFind)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"chat-1\"", StepSlot::LLM::kModel)
            .Calc(Quoted(u"[answer] " + unistring::FromUTF8(answer)), StepSlot::LLMCreateFind::kPrompt);
        return List(script, StepSlot::LLMCreateFind::kAction, action);
    }

    // Turns text into a formula literal: {"a"} becomes "{\"a\"}". Without the escapes the first
    // quote inside the JSON would end the literal.
    static unistring Quoted(const unistring& text) {
        unistring escaped = text;
        escaped.ReplaceAll(u"\"", u"\\\"");
        return u"\"" + escaped + u"\"";
    }

    // Starts from browse mode with all records shown and unsorted, since the cases run one after
    // another in one window and a failed one can leave it in another mode. The result holds the
    // error, found count, name in the current record and window mode.
    std::string Find(const std::string& answer) {
        ScriptWriter script = Script();
        script.Add(kEnterBrowseMode).Add(kShowAllRecords).Add(kUnsortRecords);
        Ask(script, answer, StepChoice::FindAction::kFoundSet).NoteError().Note(u"Get(FoundCount)");
        script.Note(u"Customers::Name").Note(u"Get(WindowMode)");
        return Run(script);
    }
};

TEST_F(CreateFindTest, TheModelsFindRequestIsPerformedAndSorted) {
    AddSampleRecords();
    // Ada and Grace are in London, so a descending sort by name puts Grace first. The sort order
    // is compared with case: DESCEND leaves Ada first, where descend gives Linus. A field that
    // does not exist gives 102 and leaves all three records found, while omit given as a boolean
    // gives 882 with the window in mode 1.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"query": [{"City": "London"}], "sort": [{"fieldName": "Name", "sortOrder": "descend"}]})", "0 2 Grace 0"},
        {R"({"query": [{"City": "London"}, {"City": "Helsinki"}]})", "0 3 Ada 0"},
        // An omit-only first element marks the request that the next one fills.
        {R"({"query": [{"omit": "true"}, {"City": "London"}]})", "0 1 Linus 0"},
        {R"({"sort": [{"fieldName": "Name", "sortOrder": "DESCEND"}]})", "0 3 Ada 0"},
        {R"({"layouts": ["Customers"], "sort": [{"fieldName": "Name", "sortOrder": "descend"}]})", "0 3 Linus 0"},
        {R"(["not", "an object"])", "0 3 Ada 0"},
        {R"({"query": [{"City": "London", "omit": false}]})", "882 1  1"},
        {R"({"query": [{"Nowhere": "x"}]})", "102 3 Ada 0"},
        {R"({"query": {"City": "London"}})", "879 3 Ada 0"},
        {R"({"sort": [{"fieldName": "Nowhere", "sortOrder": "ascend"}]})", "102 3 Ada 0"},
        {R"(not json)", "882 3 Ada 0"},
    };
    for (const auto& [answer, expected] : cases) EXPECT_EQ(Find(answer), expected) << answer;
}

TEST_F(CreateFindTest, ATextThatIsNoRequestIsQuotedByItsStartAndHeldToTheLimitsOfAnAnswer) {
    AddSampleRecords();
    // The second prompt asks for one value more than the limit of 4000000, so the limit is tested
    // right at its edge.
    const std::pair<const char16_t*, std::string> cases[] = {
        {u"[big 200000]", "882 xxxx"},
        {u"[many-text 4000001]", "882 The answer is larger than 4000000 JSON values."},
    };
    for (const auto& [prompt, expected] : cases) {
        ScriptWriter script = Script();
        script.Add(kLLMCreateFind)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"chat-1\"", StepSlot::LLM::kModel)
            .Calc(Quoted(prompt), StepSlot::LLMCreateFind::kPrompt);
        List(script, StepSlot::LLMCreateFind::kAction, StepChoice::FindAction::kFoundSet);
        const std::string noted = Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)"));
        EXPECT_EQ(noted.substr(0, expected.size()), expected) << noted.substr(0, 200);
        // The first answer is far longer than this bound, so the detail can hold only its start.
        EXPECT_LT(noted.size(), 1100u);
    }
}

TEST_F(CreateFindTest, TheAnswerItselfOrADataRequestsAnswerIsStored) {
    AddSampleRecords();
    ScriptWriter script = Script();
    // kRequestAsJSON stores the model's text unchanged, down to its spacing.
    Ask(script, R"({"query": []})", StepChoice::FindAction::kRequestAsJSON).Variable(u"$request");
    script.NoteError().Note(u"$request");
    EXPECT_EQ(Run(script), R"(0 {"query": []})");
    // Asked as it is, the question goes without the layout's description.
    EXPECT_EQ(Body(peer.Requests().back())["messages"].size(), 1u);

    ScriptWriter data = Script();
    // Here the answer is carried out as a data request and the variable gets the result: record 3
    // is Linus.
    Ask(data, R"({"layouts": "Customers", "recordId": "3"})", StepChoice::FindAction::kFoundSetAsJSON)
        .Variable(u"$data");
    data.NoteError().Note(u"JSONGetElement($data; \"messages[0].code\")");
    data.Note(u"JSONGetElement($data; \"response.data[0].fieldData.Name\")");
    EXPECT_EQ(Run(data), "0 0 Linus");

    ScriptWriter refused = Script();
    Ask(refused, R"({"layouts": "Nowhere"})", StepChoice::FindAction::kFoundSetAsJSON).Variable(u"$data");
    refused.NoteError().Note(u"JSONGetElement($data; \"messages[0].code\")");
    const std::string noted = Run(refused);
    EXPECT_NE(noted.substr(0, 2), "0 ");
    // The note is the error, a space and the code inside the JSON. Comparing the first word with
    // the last demands that the two agree without fixing the number.
    EXPECT_EQ(noted.substr(0, noted.find(' ')), noted.substr(noted.rfind(' ') + 1));
}

}  // namespace
}  // namespace Zelto::Test
