/*
 * Runs the steps that register model accounts and prompt templates, send requests to a model and
 * log the calls, with a peer in the provider's place. Accounts and templates are kept in the file,
 * so a test either registers them there directly or lets a script do so, and a later request finds
 * them by name. Scripts note the error and the answer as one text, and the peer's last request
 * shows which instructions were sent. The application type is a setting of the whole process that
 * decides about streaming and log files, so tests that change it set it back to desktop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "basekit/process/ApplicationInfo.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"
#include "support/engine/WindowlessSession.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using TFLLM::LLMType;
namespace Slot = StepSlot::LLMRequest;
namespace Flag = StepFlag::LLMRequest;

// Makes a formula literal of a text: {"a": 1} becomes "{\"a\": 1}". Quotes are the one thing
// escaped, so a backslash in the text goes through as it is.
unistring Quoted(const unistring& text) {
    unistring escaped = text;
    escaped.ReplaceAll(u"\"", u"\\\"");
    return u"\"" + escaped + u"\"";
}
// Takes UTF-8 text, such as the peer's address, to the same form.
unistring Quoted(const std::string& text) { return Quoted(unistring::FromUTF8(text)); }

class ModelStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    void Register(const unistring& name, LLMType type) const {
        File().InsertLLMEndpoint(name, LLMEndpointInfo(type, peer.Endpoint(type), unistring(LLMPeer::kKey), true));
    }

    /// Perform SQL Query by Natural Language into $answer, with the account "AI".
    ScriptWriter& Request(ScriptWriter& script, const unistring& prompt, const unistring& account = u"AI") {
        // The request step stays current, so a caller can add flags and slots to it, or call Field
        // afterwards to have the answer put into a field.
        return script.Add(kLLMRequest)
            .Calc(Quoted(account), StepSlot::LLM::kAccount)
            .Calc(u"\"model-1\"", StepSlot::LLM::kModel)
            .Calc(Quoted(prompt), Slot::kPrompt)
            .Variable(u"$answer");
    }

    ScriptWriter& List(ScriptWriter& script, int16_t slot, int32_t value) {
        return script.With([=](ScriptStep& step, ScriptStepList& list) { step.SetListValue(list, slot, value); });
    }

    /// The account that step 212 registered, or null.
    const LLMEndpointInfo* Account(const unistring& name) const {
        LLMEndpointInfo* info = nullptr;
        // The returned flag decides, so the pointer is handed on only when the name was found.
        return File().FindLLMEndpoint(name, info) ? info : nullptr;
    }

    LLMPeer peer;
};

TEST_F(ModelStepsTest, AnAccountIsRegisteredWithItsEndpointAndKey) {
    // Registers under the same name each time, so a later call replaces the account and the checks
    // below see the latest one.
    const auto account = [&](int16_t provider, const unistring& endpoint, bool verify = false) {
        ScriptWriter script = Script();
        script.Add(kSetLLMAccount)
            .Choice(provider)
            .Calc(u"\"Mine\"", StepSlot::LLMAccount::kName)
            .Calc(Quoted(endpoint), StepSlot::LLMAccount::kEndpoint)
            .Calc(u"\"sk-1\"", StepSlot::LLMAccount::kAPIKey)
            .NoteError();
        if (verify) script.Flag(StepFlag::kVerifySSLCertificates);
        return Run(script);
    };
    // The stored address ends in "v1/" with a slash between the parts, and one already given is
    // not doubled. That check heeds case, so "V1/" is taken as part of the path and "v1/" is added
    // after it.
    const std::pair<unistring, unistring> endpoints[] = {
        {u"http://h:8/", u"http://h:8/v1/"},       {u"http://h:8", u"http://h:8/v1/"},
        {u"http://h:8/v1", u"http://h:8/v1/"},     {u"http://h:8/v1/", u"http://h:8/v1/"},
        {u"http://h:8/V1/", u"http://h:8/V1/v1/"},
    };
    for (const auto& [given, stored] : endpoints) {
        EXPECT_EQ(account(StepChoice::LLMProvider::kCustom, given), "0");
        ASSERT_TRUE(Account(u"mine"));  // names are matched in any case
        EXPECT_EQ(Account(u"Mine")->endpoint, stored);
        EXPECT_EQ(Account(u"Mine")->key, u"sk-1");
        EXPECT_FALSE(Account(u"Mine")->verify);
    }
    EXPECT_EQ(account(StepChoice::LLMProvider::kCustom, u"", true), "875");
    // The refused step changed nothing: the account still has the address from the last row of the
    // table.
    EXPECT_EQ(Account(u"Mine")->endpoint, u"http://h:8/V1/v1/");

    // A provider of its own ignores the endpoint given, and always checks certificates.
    EXPECT_EQ(account(StepChoice::LLMProvider::kAnthropic, u"http://h:8/"), "0");
    EXPECT_EQ(Account(u"Mine")->type, LLMType::kAnthropic);
    EXPECT_EQ(Account(u"Mine")->endpoint, u"https://api.anthropic.com/v1/");
    // The step did not ask for certificate checks, yet the account has them.
    EXPECT_TRUE(Account(u"Mine")->verify);

    // An account without a name is refused, and no entry with an empty name is left behind.
    EXPECT_EQ(Run(Script().Add(kSetLLMAccount).Choice(0).Calc(u"\"\"", 1).NoteError()), "5");
    EXPECT_FALSE(Account(u""));
}

TEST_F(ModelStepsTest, ATemplateIsRegisteredForItsProviderAndKindOfRequest) {
    namespace TSlot = StepSlot::LLMTemplate;
    namespace TFlag = StepFlag::LLMTemplate;
    // Gives back what the file holds after the step: provider, kind of request and the two
    // prompts. All four prompts are filled in every time, so the flags and the kind of request
    // alone decide which are kept.
    const auto configure = [&](int32_t provider, int32_t request, uint32_t flags) {
        ScriptWriter script = Script();
        script.Add(kConfigureLLMTemplate)
            .Calc(u"\"T\"", TSlot::kName)
            .Calc(u"\"  sql prompt \"", TSlot::kQueryPrompt)
            .Calc(u"\"answer prompt\"", TSlot::kNaturalLanguagePrompt)
            .Calc(u"\"find prompt\"", TSlot::kFindPrompt)
            .Calc(u"\"rag prompt\"", TSlot::kRAGPrompt)
            .Flag(flags);
        List(script, TSlot::kProvider, provider);
        List(script, TSlot::kRequestType, request).NoteError();
        EXPECT_EQ(Run(script), "0");
        LLMPromptInfo* info = nullptr;
        EXPECT_TRUE(File().FindLLMTemplate(u"T", info));
        return std::tuple(static_cast<int>(info->type), static_cast<int>(info->requestType), info->prompt,
                          info->naturalLanguagePrompt);
    };
    // A prompt counts only if its flag is set, even when its slot has a text.
    const uint32_t all = TFlag::kQueryPrompt | TFlag::kNaturalLanguagePrompt | TFlag::kFindPrompt | TFlag::kRAGPrompt;
    using Row = std::tuple<int, int, unistring, unistring>;
    // The first prompt comes from the slot that belongs to the kind of request: SQL for 1, find
    // for 2, RAG for 3. The second is kept for kind 1 alone, and blanks round a prompt are cut
    // off. The step's provider 7 is stored as type 20, so the two numberings differ. Kind 4 is not
    // in the list; it is stored as 1 with both prompts empty.
    EXPECT_EQ(configure(1, 1, all), Row(1, 1, u"sql prompt", u"answer prompt"));
    EXPECT_EQ(configure(7, 1, TFlag::kQueryPrompt), Row(20, 1, u"sql prompt", u""));
    EXPECT_EQ(configure(0, 4, all), Row(0, 1, u"", u""));
    EXPECT_EQ(configure(0, 2, TFlag::kQueryPrompt | TFlag::kFindPrompt), Row(0, 2, u"find prompt", u""));
    EXPECT_EQ(configure(0, 2, TFlag::kQueryPrompt), Row(0, 2, u"", u""));
    EXPECT_EQ(configure(4, 3, all), Row(4, 3, u"rag prompt", u""));
}

TEST_F(ModelStepsTest, ARequestIsAnsweredByEveryProvider) {
    for (const LLMType type : {LLMType::kOpenAI, LLMType::kAnthropic, LLMType::kCohere, LLMType::kGoogle}) {
        // The name is the same in each round, so the account is replaced and the same script
        // reaches the next provider.
        Register(u"AI", type);
        ScriptWriter script = Script();
        Request(script, u"hello there").NoteError().Note(u"$answer");
        EXPECT_EQ(Run(script), "0 Echo: hello there") << static_cast<int>(type);
    }
    // One count for each of the four requests, read before the request below adds its own.
    EXPECT_EQ(File().AnalyticsManager().GetTagCount(u"GFC_LLM_PSQL"), 4u);

    // The custom provider, set up by the script itself, and an answer into a field of the record.
    AddSampleRecords();
    // The account step runs first in the same script, so the request already finds what it
    // registered. The peer's root has no version part; the step adds it.
    ScriptWriter script = Script();
    script.Add(kSetLLMAccount)
        .Choice(StepChoice::LLMProvider::kCustom)
        .Calc(u"\"Local\"", StepSlot::LLMAccount::kName)
        .Calc(Quoted(peer.Root()), StepSlot::LLMAccount::kEndpoint)
        .Calc(Quoted(std::string(LLMPeer::kKey)), StepSlot::LLMAccount::kAPIKey);
    Request(script, u"into the field", u"Local").Field(customers.city).NoteError();
    // The answer is an open change of the record until this commit, and the field is read
    // afterwards.
    script.Add(kCommitRecord).Note(u"Customers::City");
    EXPECT_EQ(Run(script), "0 Echo: into the field");
    EXPECT_THAT(Runtime().GetLLMTokensUsed().ToUTF8(), HasSubstr("\"total_tokens\":12"));
}

TEST_F(ModelStepsTest, AnswersStreamOnlyWhereTheApplicationShowsThem) {
    Register(u"AI", LLMType::kOpenAI);
    const auto streamed = [&](ApplicationType type) {
        // The application type is read while the script runs, so it is set before and put back
        // straight after, whatever the run noted.
        ApplicationInfo::SetApplicationType(type);
        ScriptWriter script = Script();
        Request(script, u"one two").Flag(Flag::kStream | Flag::kWebViewerCallback).NoteError().Note(u"$answer");
        const std::string noted = Run(script);
        ApplicationInfo::SetApplicationType(ApplicationType::kDesktop);
        // The stream setting is looked up in the body that was really sent, as the answer reads
        // the same either way.
        const json sent = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
        return noted + (sent.value("stream", false) ? " streamed" : " whole");
    };
    EXPECT_EQ(streamed(ApplicationType::kServer), "0 Echo: one two whole");
    // With no web viewer of that name on the layout, the call of its function fails.
    EXPECT_EQ(streamed(ApplicationType::kDesktop), "116 Echo: one two streamed");
}

TEST_F(ModelStepsTest, TheSQLActionsDescribeTheTablesAndGiveTheModelsSQL) {
    Register(u"AI", LLMType::kOpenAI);
    const auto ask = [&](int32_t action, const unistring& prompt = u"[sql] who lives in Paris?") {
        ScriptWriter script = Script();
        // The second name belongs to no table, and the actions below still succeed with the table
        // that exists.
        Request(script, prompt).Calc(u"\"Customers\" & ¶ & \"Nothing\"", Slot::kTableNames);
        List(script, Slot::kAction, action);
        List(script, Slot::kTablesSelector, StepChoice::QueryTables::kByName).NoteError().Note(u"$answer");
        return Run(script);
    };
    const std::string ddl = ask(StepChoice::QueryAction::kGetDDL);
    EXPECT_THAT(ddl, HasSubstr("0 CREATE TABLE \"Customers\" ("));
    EXPECT_THAT(ddl, HasSubstr("\"Name\" VARCHAR"));
    // The description of the tables is made from the file itself, so this action needs no model.
    EXPECT_TRUE(peer.Requests().empty());

    // The peer answers with two statements. This action keeps the first without its semicolon, and
    // the next one gives back both.
    EXPECT_EQ(ask(StepChoice::QueryAction::kGetFirstSQL),
              "0 SELECT \"Name\" FROM \"Customers\" WHERE \"City\" = 'London'");
    EXPECT_EQ(ask(StepChoice::QueryAction::kGetSQL),
              "0 SELECT \"Name\" FROM \"Customers\" WHERE \"City\" = 'London';\nSELECT 2");
    // The model was given the rules and the description of the table in place of the macros.
    const json sent = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
    // The first message carries the instructions that the step puts before the user's prompt.
    const std::string instructions = sent["messages"][0]["content"];
    EXPECT_THAT(instructions, HasSubstr("Generate a fully formed SQL query based on following rules:"));
    EXPECT_THAT(instructions,
                HasSubstr("12. Only utilize the following database schema:\r CREATE TABLE \"Customers\""));
    EXPECT_THAT(instructions, Not(HasSubstr(":schema:")));

    // The first statement runs over the records, and the model words its answer from the rows.
    AddSampleRecords();
    // The peer's statement asks for London whatever the question says, hence Ada and Grace.
    EXPECT_EQ(ask(StepChoice::QueryAction::kDataOnly), R"(0 [{"Name":"Ada"},{"Name":"Grace"}])");
    const std::string answer = ask(StepChoice::QueryAction::kQuery);
    EXPECT_THAT(answer, HasSubstr("0 Echo: Question: [sql] who lives in Paris?"));
    EXPECT_THAT(answer, HasSubstr(R"(SQL results: [{"Name":"Ada"},{"Name":"Grace"}])"));
    // This action asks the model twice, once for the SQL and once to word the rows, so the last
    // request is the second of them and has other instructions.
    const json worded = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
    EXPECT_EQ(worded["messages"][0]["content"],
              "The answer should be returned in plain text, not in JSON.\r Break down response if it is too long.");
    EXPECT_EQ(ask(StepChoice::QueryAction::kNone, u"plain"), "0 Echo: plain");
}

TEST_F(ModelStepsTest, AFindRequestIsAskedForOverTheCurrentLayout) {
    Window();
    unistring model = u"m", key(LLMPeer::kKey), endpoint = peer.Endpoint(LLMType::kOther), prompt = u"who is in Paris",
              parameters, output;
    // Calls the kit directly, without a script step, and so gives it the address and the key that
    // an account would otherwise supply.
    ASSERT_FALSE(TFLLM::TFLLMKit::PerformLLMLayoutQuery(File(), LLMType::kOther, model, key, endpoint, true, prompt,
                                                        parameters, {}, TFLLM::PromptActionType::kQuery,
                                                        TFLLM::PromptRangeType::kDefault, &output));
    EXPECT_EQ(output, u"Echo: who is in Paris");
    const json sent = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
    const std::string instructions = sent["messages"][0]["content"];
    EXPECT_THAT(instructions, HasSubstr("answers the request `{who is in Paris}`"));
    EXPECT_THAT(instructions, HasSubstr("Customers"));
    EXPECT_THAT(instructions, HasSubstr("\"MM/DD/YYYY HH:MM:SS\""));
    EXPECT_THAT(instructions, Not(HasSubstr(":schema:")));
}

TEST_F(ModelStepsTest, OptionsAndParametersAreCheckedBeforeAnythingIsSent) {
    Register(u"AI", LLMType::kOpenAI);
    // The options and the parameters are JSON texts inside formulas, so they go through Quoted.
    // Six characters of the answer are enough to tell SQL, a fenced block and a table description
    // apart, and a refused step leaves the answer empty.
    const auto withOptions = [&](const unistring& options, const unistring& parameters = {}) {
        ScriptWriter script = Script();
        Request(script, u"[sql] q").Flag(Flag::kOptionsByName).Calc(Quoted(options), Slot::kOptions);
        if (!parameters.empty()) script.Flag(Flag::kParameters).Calc(Quoted(parameters), Slot::kParameters);
        return Run(script.NoteError().Note(u"Left($answer; 6)"));
    };
    // A wrong type, an unknown action or text that is not JSON gives 878. A table list must be an
    // array of texts, so a bare name is refused and so is an array with a number.
    const std::pair<unistring, std::string> cases[] = {
        {uR"({"ACTION": "Get SQL"})", "0 SELECT"},  // lowercased as a whole
        {uR"([1, 2])", "0 ```sql"},                 // no object: no option, so the prompt goes as it is
        {uR"({"action": "email"})", "878 "},
        {uR"({"action": 3})", "878 "},
        {uR"({"data tables": "Customers"})", "878 "},
        {uR"({"data tables": [1]})", "878 "},
        {uR"({"stream": "yes"})", "878 "},
        {uR"({not json)", "878 "},
        {uR"({"action": "get ddl", "data tables": ["customers"]})", "0 CREATE"},
    };
    for (const auto& [options, expected] : cases) EXPECT_EQ(withOptions(options), expected) << options.ToUTF8();
    // The options are valid here, so the other number, 879, points to the parameters.
    EXPECT_EQ(withOptions(uR"({"action": "get sql"})", uR"({"stream": "on"})"), "879 ");
    EXPECT_EQ(withOptions(uR"({"action": "get sql"})", u"not json"), "879 ");
    // The first two cases reached the model. The table description was made locally, and the
    // refused ones sent nothing.
    EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(ModelStepsTest, TheAccountTheTemplateAndTheTargetAreCheckedInTurn) {
    Register(u"AI", LLMType::kOpenAI);
    // One template is for another provider, the other for another kind of request; both must be
    // refused for an SQL request through an OpenAI account.
    File().InsertLLMTemplate(u"Claude's",
                             LLMPromptInfo(LLMType::kAnthropic, u"Claude's", TFLLM::RequestType::kSQLQuery, u"p", u""));
    File().InsertLLMTemplate(u"Find",
                             LLMPromptInfo(LLMType::kOpenAI, u"Find", TFLLM::RequestType::kFindRequest, u"p", u""));
    const auto withTemplate = [&](const unistring& account, const unistring& name) {
        ScriptWriter script = Script();
        Request(script, u"q", account).Flag(Flag::kTemplate).Calc(Quoted(name), Slot::kTemplate);
        return Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)"));
    };
    // This template would not fit either, so the 877 shows that the account is looked up first. An
    // unknown template gives 890, and one that does not fit gives 891.
    EXPECT_EQ(withTemplate(u"Nobody", u"Claude's"), "877 Nobody");
    EXPECT_EQ(withTemplate(u"AI", u"Missing"), "890 ");
    EXPECT_EQ(withTemplate(u"AI", u"Claude's"), "891 ");
    EXPECT_EQ(withTemplate(u"AI", u"Find"), "891 ");

    // Builds the request by hand, because Request would already have set a variable as its target.
    const auto target = [&](const std::function<void(ScriptWriter&)>& aim) {
        ScriptWriter script = Script();
        script.Add(kLLMRequest)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"m\"", StepSlot::LLM::kModel)
            .Calc(u"\"q\"", Slot::kPrompt);
        aim(script);
        return Run(script.NoteError());
    };
    EXPECT_EQ(target([](ScriptWriter&) {}), "102");
    // The table exists but has no field with this key, so the step counts it as having no target.
    EXPECT_EQ(target([&](ScriptWriter& s) { s.Field(DBFieldSpec(customers.name.GetTableKey(), HBAbstractKey(999))); }),
              "102");
    // A field can take the answer only if there is a record to hold it.
    AddSampleRecords();
    EXPECT_EQ(target([&](ScriptWriter& s) { s.Field(customers.name); }), "0");
    EXPECT_TRUE(peer.Requests().size() <= 1u);
    // The slot for the prompt is left empty, which is an error of its own although account, model
    // and target are given.
    EXPECT_EQ(Run(Script().Add(kLLMRequest).Calc(u"\"AI\"", 1).Calc(u"\"m\"", 2).Variable(u"$a").NoteError()), "5");
}

TEST_F(ModelStepsTest, AFailedRequestGivesTheStepTheKitsReason) {
    Register(u"AI", LLMType::kCohere);
    const auto ask = [&](const unistring& prompt) {
        ScriptWriter script = Script();
        Request(script, prompt).Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)");
        return Run(script);
    };
    // The marks in the prompts make the peer fail in a set way, and the kit's words arrive
    // unchanged as the error's detail.
    EXPECT_EQ(ask(u"[ratelimit]"), "882 HTTP 429: Rate limit reached (retry after 2000 ms)");
    EXPECT_EQ(ask(u"[broken]"), "882 The answer is not JSON.");
    // The same name now leads to a port where nothing is expected to listen. The reason then
    // depends on the system, so only the number is compared.
    File().InsertLLMEndpoint(u"AI", LLMEndpointInfo(LLMType::kOther, u"http://127.0.0.1:1/v1/", u"k", true));
    EXPECT_THAT(ask(u"hi"), testing::StartsWith("882 "));
}

class ModelStepsWithoutWindowTest : public testing::Test,
                                    public ScriptRunner,
                                    public testing::WithParamInterface<StepId> {
protected:
    using ScriptRunner::Run;
    // Hands the runner a maker for its session, so that the scripts start in a session without a
    // window and not in the usual one.
    ModelStepsWithoutWindowTest() : ScriptRunner([] { return std::make_unique<WindowlessSession>(); }) {}
};

TEST_P(ModelStepsWithoutWindowTest, RegistersNothingWithoutAWindow) {
    const UniversalPath log = UniversalPath::FromPosixPath(
        (std::filesystem::path(File().GetPath().GetPosixPath()).parent_path() / "w.log").string());
    // The call log is switched on with a path of its own, so that a step which got as far as
    // logging would leave a file to be found.
    File().SetLLMLogOn(true);
    File().CreateLLMLogger(log);
    // The window is closed first, in case the run has opened one, and the step under test follows.
    Run(Script().Add(kCloseWindow).Add(GetParam()).Calc(u"\"Name\"", 1));
    // Without a window no calculation is worked out, so the name is missing before the window is.
    EXPECT_EQ(lastError, Error::kCommandInvalid);
    LLMEndpointInfo* account = nullptr;
    LLMPromptInfo* prompt = nullptr;
    EXPECT_FALSE(File().FindLLMEndpoint(u"Name", account));
    EXPECT_FALSE(File().FindLLMTemplate(u"Name", prompt));
    // The logger is removed before the check, so no open log is left when the file is looked for.
    File().DeleteLLMLogger();
    EXPECT_FALSE(std::filesystem::exists(log.GetPosixPath()));
}

// Both steps put their name in slot 1, so one test body serves for the two.
INSTANTIATE_TEST_SUITE_P(AccountsAndTemplates, ModelStepsWithoutWindowTest,
                         testing::Values(kSetLLMAccount, kConfigureLLMTemplate));

class CallLogStepTest : public ModelStepsTest {
protected:
    // The type holds for the whole process, so TearDown has to set it back or later tests would
    // run as a runtime application.
    void SetUp() override { ApplicationInfo::SetApplicationType(ApplicationType::kRuntime); }
    void TearDown() override { ApplicationInfo::SetApplicationType(ApplicationType::kDesktop); }

    /// In a runtime application the log lies beside the file.
    std::string Beside(const std::string& name) const {
        return (std::filesystem::path(File().GetPath().GetPosixPath()).parent_path() / name).string();
    }
    ScriptWriter& Logging(ScriptWriter& script, bool on, const unistring& name = {}, uint32_t flags = 0) {
        // A step without the switch flag turns the log off. The file name is set only when one is
        // given, so turning off needs none.
        script.Add(kLLMDebugLog).Flag(flags);
        if (on) script.Flag(StepFlag::kSwitchOn);
        if (!name.empty()) script.Flag(StepFlag::LLMDebugLog::kFileName).Calc(Quoted(name), 1);
        return script;
    }
};

TEST_F(CallLogStepTest, TurnsTheCallLogOnAndOff) {
    Register(u"AI", LLMType::kGoogle);
    ScriptWriter script = Script();
    // The five steps run in one script: log on, a request, a second file, log off, a request that
    // must not be logged. The name "calls" gets the ending ".log", while "Other.LOG" already has
    // it and is kept as it is.
    Logging(script, true, u"calls", StepFlag::LLMDebugLog::kVerbose);
    Request(script, u"logged");
    Logging(script, true, u"Other.LOG");
    Logging(script, false);
    Request(script, u"not logged");
    // Turning off a log that is already off is no error, and it adds no second line to the file.
    Logging(script, false).NoteError();
    EXPECT_EQ(Run(script), "0");

    const std::string first = ReadFile(Beside("calls.log"));
    EXPECT_THAT(first, HasSubstr("Turned on AI call logging to file: calls.log."));
    EXPECT_THAT(first, HasSubstr("Starting to log AI calls."));
    EXPECT_THAT(first, HasSubstr("Request: POST " + peer.Root() + "v1beta/models/model-1:generateContent"));
    EXPECT_THAT(first, HasSubstr("\"logged\""));
    // The request is logged with its address and body, but the account's key must not appear in
    // the file.
    EXPECT_THAT(first, Not(HasSubstr(LLMPeer::kKey)));
    // Turning it on again switches files and says only that it starts; turning it off is said once.
    const std::string second = ReadFile(Beside("Other.LOG"));
    EXPECT_THAT(second, Not(HasSubstr("Turned on")));
    EXPECT_THAT(second, HasSubstr("Starting to log AI calls."));
    EXPECT_THAT(second, HasSubstr("Turned off AI call logging."));
    EXPECT_THAT(second, Not(HasSubstr("not logged")));
    // The first and the last place of the words are the same, so they occur once.
    EXPECT_EQ(second.find("Turned off"), second.rfind("Turned off"));
    // The later steps did not ask for detail, so the setting from the first one does not last.
    EXPECT_FALSE(File().IsLLMLogVerbose());
}

TEST_F(CallLogStepTest, AServerKeepsThePathButOpensNoFile) {
    // Replaces the type that SetUp chose; TearDown sets it back to desktop in either case.
    ApplicationInfo::SetApplicationType(ApplicationType::kServer);
    ScriptWriter script = Script();
    Logging(script, true, u"server").NoteError();
    EXPECT_EQ(Run(script), "0");
    // The state and the path are kept although no logger is made, and the path leads to a Logs
    // folder instead of the file's own.
    EXPECT_TRUE(File().IsLLMLogOn());
    EXPECT_FALSE(File().HasLLMLogger());
    EXPECT_EQ(File().GetLLMDebugLogPath().GetName(), u"server.log");
    EXPECT_THAT(File().GetLLMDebugLogPath().GetDirectoryPart().ToUTF8(), testing::EndsWith("Logs/"));
}

}  // namespace
}  // namespace Zelto::Test
