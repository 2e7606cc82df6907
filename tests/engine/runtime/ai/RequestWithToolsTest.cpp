/*
 * Sends AI requests with tool definitions from scripts to a test peer and checks the error code,
 * the answer, the tool calls and the kept conversation. Register stores the account that Ask
 * refers to by name, so it comes first in a test. Ask then sets up the step, Run performs it and
 * Evaluate reads the results from $$ variables, which outlive the script that sets them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "datacore/hosting/DBAnalyticsManager.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using TFLLM::LLMType;
namespace Slot = StepSlot::LLMRequestWithTools;
namespace Flag = StepFlag::LLMRequestWithTools;

// Makes a calculation literal out of plain text: say "hi" turns into "say \"hi\"". The quotes in
// the JSON passed through here would otherwise end the literal early.
unistring Quoted(const std::string& text) {
    unistring escaped = unistring::FromUTF8(text);
    escaped.ReplaceAll(u"\"", u"\\\"");
    return u"\"" + escaped + u"\"";
}

constexpr char kTools[] = R"([{"name": "get_weather", "description": "The weather of a city.",
    "parameters": {"type": "object", "properties": {"city": {"type": "string"}}}}])";

class RequestWithToolsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    void Register(LLMType type) const {
        File().InsertLLMEndpoint(u"AI", LLMEndpointInfo(type, peer.Endpoint(type), unistring(LLMPeer::kKey), true));
    }

    /// Perform AI Request with Tools into $answer, its tool calls into $calls, its conversation kept in $$conv.
    ScriptWriter& Ask(ScriptWriter& script, const std::string& prompt, const unistring& count = u"") {
        script.Add(kLLMRequestWithTools)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"model-1\"", StepSlot::LLM::kModel)
            .Calc(Quoted(prompt), Slot::kPrompt)
            .Calc(Quoted(kTools), Slot::kToolDefinitions)
            .Calc(u"\"Be brief.\"", Slot::kInstructions)
            .Calc(u"0.5", Slot::kTemperature)
            .Literal(u"$$conv", Slot::kSlidingWindowVariable)
            .Calc(count, Slot::kSlidingWindowCount)
            .With([](ScriptStep& step, ScriptStepList& list) {
                // A variable as target takes two settings: the field spec says that it is a
                // variable, and the text slot names it.
                step.SetFieldSpec(list, DBFieldSpec::Variable(), Slot::kToolCallTarget);
                step.SetTextData(list, u"$$calls", Slot::kToolCallVariable);
                step.SetNumericData<int16_t>(list, 1, Slot::kIncludeToolCalls);
            })
            .Flag(Flag::kToolDefinitions | Flag::kInstructions | Flag::kTemperature | Flag::kToolCallTarget |
                  Flag::kSlidingWindow)
            .Variable(u"$$answer");
        return script;
    }

    // GoogleTest builds a new fixture for each test, so the count of recorded requests does not
    // carry over.
    LLMPeer peer;
};

TEST_F(RequestWithToolsTest, AScriptPerformsTheToolThatTheModelCallsAndSendsItsResultBack) {
    Register(LLMType::kAnthropic);
    ScriptWriter first = Script();
    Ask(first, "[tool] What is the weather in Paris?").NoteError();
    EXPECT_EQ(Run(first), "0");
    EXPECT_EQ(Evaluate(u"$$answer"), "Let me look.");
    const json calls = json::parse(Evaluate(u"$$calls"));
    EXPECT_EQ(calls, json::parse(R"([{"id": "call_1", "name": "get_weather", "arguments": {"city": "Paris"}}])"));

    // The conversation holds the exchange; the script adds the tool's result as the next user message.
    json conversation = json::parse(Evaluate(u"$$conv"));
    // The two entries are the user message and the assistant's reply. The size is asserted because
    // the next line indexes into the array.
    ASSERT_EQ(conversation.size(), 2u);
    EXPECT_EQ(conversation[1]["content"][1]["type"], "tool_use");
    // The innermost braces build an array holding one object, since content is a list of blocks
    // here. The id must be the call_1 of the tool call, which pairs the result with it.
    conversation.push_back(
        {{"role", "user"}, {"content", {{{"type", "tool_result"}, {"tool_use_id", "call_1"}, {"content", "sunny"}}}}});
    ScriptWriter second = Script();
    second.Set(u"$history", Quoted(conversation.dump()));
    Ask(second, "And now?").Flag(Flag::kMessages).With([](ScriptStep& step, ScriptStepList& list) {
        step.SetFieldSpec(list, DBFieldSpec::Variable(), Slot::kMessages);
        step.SetTextData(list, u"$history", Slot::kMessagesVariable);
    });
    EXPECT_EQ(Run(second.NoteError()), "0");
    // The answer repeats the result and its id, so both have reached the peer by way of $history.
    EXPECT_EQ(Evaluate(u"$$answer"), "The tool said \"sunny\" for call_1");
    EXPECT_EQ(File().AnalyticsManager().GetTagCount(u"GFC_LLM_GENRESP"), 2u);
}

TEST_F(RequestWithToolsTest, TheSlidingWindowKeepsTheLastUserTurns) {
    Register(LLMType::kOpenAI);
    // u2 is a tool result, which starts no turn; the number and the text stand in for messages that are no objects.
    const std::string earlier = R"([{"role": "user", "content": "u1"}, {"role": "assistant", "content": "a1"}, 7,
        {"role": "user", "content": [{"type": "tool_result", "tool_use_id": "x", "content": "r"}]}, "a2"])";
    // Returns the error code followed by the content of each kept message, or by a dash if the
    // conversation is empty.
    const auto keep = [&](const unistring& count, const std::string& before) {
        ScriptWriter script = Script();
        script.Set(u"$$conv", Quoted(before));
        Ask(script, "u3", count).NoteError();
        const std::string error = Run(script);
        std::vector<std::string> kept;
        const std::string text = Evaluate(u"$$conv");
        if (text.empty()) return error + " -";
        for (const json& message : json::parse(text)) {
            // Text content is shown as it is, other content as the word tool, and a message that
            // is no object as its JSON, which is why a2 appears in quotes.
            kept.push_back(message.is_object() ? message["content"].is_string() ? message["content"].get<std::string>()
                                                                                : std::string("tool")
                                               : message.dump());
        }
        std::string joined = error;
        for (const std::string& piece : kept) joined += " " + piece;
        return joined;
    };
    EXPECT_EQ(keep(u"1", earlier), "0 u3 Echo: u3");
    // The new prompt u3 counts as one turn, so a window of 2 reaches back to u1 and takes along
    // the four entries after it.
    EXPECT_EQ(keep(u"2", earlier), "0 u1 a1 7 tool \"a2\" u3 Echo: u3");
    // Zero keeps everything, as does a window larger than the conversation, while a blank count
    // acts like 1.
    EXPECT_EQ(keep(u"0", earlier), "0 u1 a1 7 tool \"a2\" u3 Echo: u3");
    EXPECT_EQ(keep(u"9", earlier), "0 u1 a1 7 tool \"a2\" u3 Echo: u3");
    EXPECT_EQ(keep(u"", earlier), "0 u3 Echo: u3");
    // A conversation that is not JSON, or no array, starts again from the exchange.
    EXPECT_EQ(keep(u"1", "not json"), "0 u3 Echo: u3");
    EXPECT_EQ(keep(u"1", R"({"role": "user"})"), "0 u3 Echo: u3");
    EXPECT_EQ(keep(u"-1", earlier), "502 u1 a1 7 tool \"a2\"");  // nothing was sent, and the conversation stays
}

TEST_F(RequestWithToolsTest, TheStepChecksItsParametersBeforeItSendsAnything) {
    Register(LLMType::kCohere);
    const auto run = [&](const std::function<void(ScriptWriter&)>& change) {
        ScriptWriter script = Script();
        Ask(script, "hi");
        change(script);
        return Run(script.NoteError());
    };
    EXPECT_EQ(run([](ScriptWriter& s) { s.Calc(u"\"\"", Slot::kPrompt); }), "5");
    EXPECT_EQ(run([](ScriptWriter& s) { s.Calc(u"\"Nobody\"", StepSlot::LLM::kAccount); }), "877");
    EXPECT_EQ(run([](ScriptWriter& s) {
                  s.With([](ScriptStep& step, ScriptStepList&) { step.SetFlag(StepFlag::kField, false); });
              }),
              "102");
    EXPECT_EQ(run([](ScriptWriter& s) {
                  s.With([](ScriptStep& step, ScriptStepList& list) {
                      step.SetFieldSpec(list, DBFieldSpec(HBAbstractKey(5), HBAbstractKey(77)), Slot::kToolCallTarget);
                  });
              }),
              "102");
    EXPECT_EQ(run([](ScriptWriter& s) { s.Calc(u"\"[unknown-tool]\"", Slot::kPrompt); }), "882");
    // The one request belongs to the [unknown-tool] case, whose error depends on the peer's reply.
    // The four cases before it must fail without sending.
    EXPECT_TRUE(peer.Requests().size() == 1u);
}

}  // namespace
}  // namespace Zelto::Test
