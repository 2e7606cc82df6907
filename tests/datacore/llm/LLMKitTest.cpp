#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "basekit/core/ErrorString.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/resource/DBLogger.h"
#include "strings/transfer.h"
#include "support/datacore/LLMPeer.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

using json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;
using TFLLM::LLMType;
using TFLLM::TFLLMKit;

/// What the kit delivered, by target variable.
struct Deliveries {
    // Holds each variable's texts in the order they were delivered; a streamed answer adds one
    // entry for each delivery.
    std::map<std::string, std::vector<std::string>> texts;
    // One flag for each delivery, over all variables together, so that the order between the
    // targets can be checked.
    std::vector<bool> webScripts;
};
// The kit takes its callback as a plain function, which can carry no state, so the deliveries land
// in a global. It has no lock: a test that runs requests on several threads has to use a call
// without the callback, as Embed does.
Deliveries sDelivered;

DBError Record(DBFileUser*, int, const unistring& text, const unistring& variable, const DBFieldSpec&, DBRecordCursor&,
               bool performWebScript, short, bool, bool) {
    sDelivered.texts[variable.ToUTF8()].push_back(text.ToUTF8());
    sDelivered.webScripts.push_back(performWebScript);
    return {};
}

// A variable that got nothing yields an empty string. Where the caller parses the result as JSON,
// that throws and fails the test instead of reading past an empty list.
std::string Last(const std::string& variable) {
    const auto& texts = sDelivered.texts[variable];
    return texts.empty() ? std::string() : texts.back();
}

// An error may come without an extended part; its text then counts as empty, which a check for an
// empty reason still accepts.
std::string Text(const Error& error) {
    return error.GetExtendedError() ? error.GetExtendedError()->GetText().ToUTF8() : std::string();
}

constexpr LLMType kChatProviders[] = {LLMType::kOpenAI, LLMType::kAnthropic, LLMType::kCohere, LLMType::kGoogle,
                                      LLMType::kOther};

const char kTools[] = R"([{"name": "get_weather", "description": "The weather of a city.",
    "parameters": {"type": "object", "properties": {"city": {"type": "string"}}, "required": ["city"]}}])";

/// The result of the tool call that the peer made, as a message in the provider's own form.
json ToolResult(LLMType type, const json& call, const std::string& result) {
    // Google's form pairs a result with its call by the function's name, so a call without an id
    // is accepted here and not treated as a mistake.
    const std::string id = call.value("id", "");
    switch (type) {
        case LLMType::kAnthropic:
            // The additional pair of braces matters: it makes the content a list of one block,
            // where a single object would not fit the provider's form.
            return {{"role", "user"},
                    {"content", {{{"type", "tool_result"}, {"tool_use_id", id}, {"content", result}}}}};
        case LLMType::kGoogle:
            // As above, the braces make "parts" a list with one entry. The result is wrapped in an
            // object because "response" has to be one.
            return {{"role", "user"},
                    {"parts", {{{"functionResponse", {{"name", call["name"]}, {"response", {{"result", result}}}}}}}}};
        default: return {{"role", "tool"}, {"tool_call_id", id}, {"content", result}};
    }
}

class LLMKitTest : public testing::Test {
protected:
    // The global outlives each fixture, so without this a test could pass on what an earlier one
    // had delivered.
    void SetUp() override { sDelivered = {}; }

    // Without a server the fixture's own peer answers. The endpoint depends on the provider, since
    // each has its own path.
    TFLLM::LLMPerformContext Context(LLMType type, const LLMPeer* server = nullptr) const {
        return Context(type, (server ? *server : peer).Endpoint(type));
    }
    // The key is the same for whichever peer is asked, so a peer that was built with another key
    // refuses the request. Certificates are checked unless a test turns verify off in the context
    // it gets.
    TFLLM::LLMPerformContext Context(LLMType type, const unistring& endpoint) const {
        return {.file = &database.File(),
                .windowId = 1,
                .stepId = 220,
                .type = type,
                .model = u"model-1",
                .key = unistring::FromUTF8(LLMPeer::kKey),
                .endpoint = endpoint,
                .verify = true,
                .variableName = u"$answer"};
    }

    struct Chat {
        DBError error;
        // The conversation as the kit wrote it back, in the provider's own JSON form, ready to be
        // passed as history to the next Ask.
        std::string messages;
    };

    // Sends one chat request with the weather tool on offer. The answer goes to "$answer", named
    // in the context, and the tool calls go to "$calls". messages works both ways: it carries the
    // history in and the exchange out, and it is copied into the result after the call.
    Chat Ask(TFLLM::LLMPerformContext context, const std::string& prompt, const std::string& history = {},
             bool stream = false, const std::string& parameters = {}) {
        unistring text = unistring::FromUTF8(prompt), instructions = u"Be brief.",
                  messages = unistring::FromUTF8(history);
        unistring tools(kTools), toolVariable = u"$calls", options = unistring::FromUTF8(parameters);
        DBFieldSpec toolField = DBFieldSpec::Variable();
        double temperature = 0.2;
        const DBError error = TFLLMKit::PerformLLMRequestWithTools(
            context, text, instructions, messages, true, &temperature, tools, true, toolVariable, toolField, options,
            stream, TFLLM::PromptActionType::kTools, true, &Record);
        return {error, messages.ToUTF8()};
    }

    // What one embedding request returned. wait is in milliseconds and comes from a rate limit;
    // status is the HTTP status and stays 0 when no connection was made.
    struct Embedded {
        DBError error;
        std::vector<std::vector<double>> vectors;
        int tokens = 0;
        int wait = 0;
        long status = 0;
    };

    // Uses only locals and passes no callback, so several threads may call it at once. An empty
    // endpoint stands for the fixture's peer.
    Embedded Embed(LLMType type, const std::vector<unistring>& inputs, const unistring& endpoint = {}) const {
        Embedded result;
        std::vector<unistring> texts;
        result.error = TFLLMKit::PerformLLMEmbeddingSync(database.File(), type, unistring::FromUTF8(LLMPeer::kKey),
                                                         endpoint.empty() ? peer.Endpoint(type) : endpoint, true,
                                                         u"embed-1", inputs, texts, result.tokens, result.wait, false,
                                                         true, {}, &result.status, false);
        // Each text is one vector, written as a JSON array of numbers, so the number of vectors
        // shows how many inputs were answered.
        for (const unistring& text : texts) result.vectors.push_back(json::parse(text.ToUTF8()));
        return result;
    }

    // Members go in reverse order, so the peer is destroyed while the database still exists.
    TempDatabase database;
    LLMPeer peer;
};

TEST_F(LLMKitTest, AChatWithToolsMakesItsRoundTripWithEveryProvider) {
    for (const LLMType type : kChatProviders) {
        SCOPED_TRACE(static_cast<int>(type));
        // The flags are compared as a whole list below, so what the provider before delivered has
        // to go first.
        sDelivered = {};
        const Chat first = Ask(Context(type), "[tool] What is the weather in Paris?");
        ASSERT_FALSE(first.error) << Text(first.error);
        EXPECT_EQ(Last("$answer"), "Let me look.");
        const json calls = json::parse(Last("$calls"));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["name"], "get_weather");
        EXPECT_EQ(calls[0]["arguments"], json({{"city", "Paris"}}));
        // Only the answer calls the web viewer's function, once both targets hold their values.
        EXPECT_EQ(sDelivered.webScripts, (std::vector<bool>{false, true}));

        // The exchange comes back in the provider's own form, and the tool's result goes back with it.
        json history = json::parse(first.messages);
        // The two messages are the prompt and the reply that asks for the tool. The instructions
        // are not among them, as the first has the role of the user.
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0]["role"], "user");
        // The result must follow the reply that made the call and come before the next prompt, or
        // the peer would refuse the form.
        history.push_back(ToolResult(type, calls[0], "sunny"));
        const Chat second = Ask(Context(type), "Go on.", history.dump());
        ASSERT_FALSE(second.error) << Text(second.error);
        EXPECT_THAT(Last("$answer"), HasSubstr("sunny"));
        // The answer repeats how the result was matched to its call: by the function's name for
        // Google, by the call's id for the others.
        EXPECT_THAT(Last("$answer"), HasSubstr(type == LLMType::kGoogle ? "get_weather" : "call_1"));
    }
    // The peer refused every request that broke its provider's form; each carried the key once, in its header.
    for (const std::string& request : peer.Requests()) {
        // The peer logs each request as JSON with its path and body apart, so the key can be
        // looked for in the two places where it must not be.
        const json logged = json::parse(request);
        EXPECT_THAT(logged["body"].get<std::string>(), Not(HasSubstr(LLMPeer::kKey)));
        EXPECT_THAT(logged["path"].get<std::string>(), Not(HasSubstr(LLMPeer::kKey)));
    }
    // Two requests for each of five providers make 10; a silent second try by the kit would show
    // up here.
    EXPECT_EQ(peer.Requests().size(), std::size(kChatProviders) * 2);
}

TEST_F(LLMKitTest, AStreamedAnswerArrivesAsTheTextSoFar) {
    for (const LLMType type : kChatProviders) {
        SCOPED_TRACE(static_cast<int>(type));
        sDelivered = {};
        const Chat chat = Ask(Context(type), "[tool] one two three", {}, true);
        ASSERT_FALSE(chat.error) << Text(chat.error);
        // The reference stays valid while Last looks up another variable, because a std::map does
        // not move its entries.
        const std::vector<std::string>& answers = sDelivered.texts["$answer"];
        // "Let ", "Let me ", then the whole answer once more with the tool call in place.
        ASSERT_GE(answers.size(), 3u);
        EXPECT_EQ(answers[0], "Let ");
        EXPECT_EQ(answers.back(), "Let me look.");
        EXPECT_EQ(json::parse(Last("$calls"))[0]["arguments"], json({{"city", "Paris"}}));

        // A server that cannot stream answers whole.
        ASSERT_FALSE(Ask(Context(type), "[whole] at once", {}, true).error);
        // The deliveries are not cleared after the streamed answer, so only the newest one is
        // looked at.
        EXPECT_EQ(Last("$answer"), "Echo: [whole] at once");
    }
}

TEST_F(LLMKitTest, EmbeddingsComeOnePerInputInOrder) {
    for (const LLMType type : {LLMType::kOpenAI, LLMType::kCohere, LLMType::kGoogle, LLMType::kOther}) {
        SCOPED_TRACE(static_cast<int>(type));
        const Embedded result = Embed(type, {u"banana", u"kiwi"});
        ASSERT_FALSE(result.error) << Text(result.error);
        // The peer makes each vector from its text: the length, the number of letters "a", then 1
        // and 0.5. So "banana" gives 6 and 3, "kiwi" gives 4 and 0, and swapped vectors would be
        // noticed.
        EXPECT_EQ(result.vectors, (std::vector<std::vector<double>>{{6, 3, 1, 0.5}, {4, 0, 1, 0.5}}));
        EXPECT_EQ(result.status, 200);
    }
    // These two are turned down for the provider alone, whatever the input. The next two are
    // turned down for the number of inputs: none at all, and 501.
    EXPECT_EQ(Embed(LLMType::kAnthropic, {u"x"}).error, Error::kCommandUnavailable);
    EXPECT_EQ(Embed(LLMType::kAFM, {u"x"}).error, Error::kCommandUnavailable);
    EXPECT_EQ(Embed(LLMType::kOpenAI, {}).error, Error::kCommandInvalid);
    EXPECT_EQ(Embed(LLMType::kOpenAI, std::vector<unistring>(501, u"x")).error, Error::kCommandInvalid);
    // The largest batch of the largest vectors fits in an answer, written as the provider that writes most writes it.
    std::vector<unistring> largest;
    int tokens = 0, wait = 0;
    ASSERT_FALSE(TFLLMKit::PerformLLMEmbeddingSync(
        database.File(), LLMType::kOpenAI, unistring::FromUTF8(LLMPeer::kKey), peer.Endpoint(LLMType::kOpenAI), true,
        u"embed-1", std::vector<unistring>(TFLLMKit::kMaxEmbeddingInputs, u"[dimension 3072]"), largest, tokens, wait,
        false, true, {}, nullptr, false));
    ASSERT_EQ(largest.size(), TFLLMKit::kMaxEmbeddingInputs);
    // A vector of 3072 numbers has 3071 commas between them. Looking at the last vector shows that
    // the answer was read to its end.
    EXPECT_EQ(std::ranges::count(largest.back(), u','), 3071);

    // A single input is delivered as its vector alone.
    unistring key = unistring::FromUTF8(LLMPeer::kKey), endpoint = peer.Endpoint(LLMType::kOther), variable = u"$v",
              model = u"embed-1", parameters;
    DBFieldSpec field = DBFieldSpec::Variable();
    DBRecordCursor cursor;
    // This call delivers through the callback, to "$v". With one input there is no list around the
    // vector: "pear" has four letters and one "a", which gives 4, 1, 1, 0.5.
    ASSERT_FALSE(TFLLMKit::PerformLLMEmbedding(database.File(), 1, LLMType::kOther, key, endpoint, true, variable,
                                               field, cursor, model, {u"pear"}, parameters, 215, &Record, false, true,
                                               false));
    EXPECT_EQ(json::parse(Last("$v")), json({4.0, 1.0, 1.0, 0.5}));
}

TEST_F(LLMKitTest, APictureIsCaptionedByEveryProviderThatSeesPictures) {
    const std::filesystem::path picture = database.Folder().Path() / "dot.png";
    // The eight signature bytes and twelve zeros make the 20 bytes that the caption names. The
    // stream is a temporary, so the file is written and closed before the kit opens it.
    std::ofstream(picture, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(12, '\0');
    for (const LLMType type : kChatProviders) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<unistring> captions;
        int tokens = 0, wait = 0;
        long status = 0;
        // One picture is given by its path and the other as a data URL. The URL's eight base64
        // characters stand for six bytes less two of padding, hence 4 in the caption. Anthropic
        // takes part here although it offers no embeddings of text.
        const DBError error = TFLLMKit::PerformLLMEmbeddingSync(
            database.File(), type, unistring::FromUTF8(LLMPeer::kKey), peer.Endpoint(type), true, u"vision-1",
            {unistring::FromUTF8(picture.string()), u"data:image/gif;base64,R0lGOA=="}, captions, tokens, wait, true,
            true, uR"({"prompt": "What is it?"})", &status, true);
        ASSERT_FALSE(error) << Text(error);
        EXPECT_EQ(captions, (std::vector<unistring>{u"A picture of image/png in 20 bytes",
                                                    u"A picture of image/gif in 4 bytes"}));
        EXPECT_EQ(status, 200);
    }
    std::vector<unistring> captions;
    int tokens = 0, wait = 0;
    // A path that leads to no file is reported as a mistake in the command, not as a failed
    // request.
    EXPECT_EQ(TFLLMKit::PerformLLMEmbeddingSync(database.File(), LLMType::kOther, u"k", peer.Endpoint(LLMType::kOther),
                                                true, u"m", {u"/no/such/picture.bmp"}, captions, tokens, wait, true,
                                                true, {}, nullptr, true),
              Error::kCommandInvalid);
}

TEST_F(LLMKitTest, EmbeddingsAreAskedForFromSeveralThreadsAtOnce) {
    // With the log on, the threads share one logger as well as the file and the peer.
    database.File().SetLLMLogOn(true);
    database.File().CreateLLMLogger(UniversalPath::FromPosixPath(database.Folder().Path() / "threads.log"));
    std::vector<std::thread> threads;
    // Sized before any thread starts: each thread writes to its own element, and a vector that
    // grew meanwhile would move them.
    std::vector<Embedded> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        // i is captured by value because the loop goes on while the thread runs. Thread i sends i
        // + 1 letters "a", so its vector starts with that number twice and an answer given to the
        // wrong thread is noticed.
        threads.emplace_back([&, i] { results[i] = Embed(LLMType::kOther, {unistring(i + 1, u'a'), u"kiwi"}); });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_FALSE(results[i].error) << Text(results[i].error);
        const double length = static_cast<double>(i + 1);
        EXPECT_EQ(results[i].vectors, (std::vector<std::vector<double>>{{length, length, 1, 0.5}, {4, 0, 1, 0.5}}));
    }
    // Called only after all threads are joined, since they write to this logger.
    database.File().DeleteLLMLogger();
    EXPECT_EQ(peer.Requests().size(), results.size());
}

TEST_F(LLMKitTest, AStreamThatEndsBeforeAnythingMarksItsEndIsAnAnswerCutShort) {
    for (const LLMType type : kChatProviders) {
        SCOPED_TRACE(static_cast<int>(type));
        const Chat chat = Ask(Context(type), "[unfinished] one two three", {}, true);
        // Text has arrived by then, but without an end mark nothing tells a finished answer from a
        // broken connection, so the whole request counts as failed.
        EXPECT_EQ(chat.error, Error::kAIResponseInvalid);
        EXPECT_THAT(Text(chat.error), HasSubstr("ends before any event marks its end"));
    }
}

TEST_F(LLMKitTest, FailuresCarryTheirReason) {
    // Only the error is kept; the parameters go in as JSON text, which lets a case set its own
    // time limits.
    const auto chat = [&](const std::string& prompt, const std::string& parameters = {}) {
        return Ask(Context(LLMType::kOpenAI), prompt, {}, false, parameters).error;
    };
    struct Case {
        const char* what;
        DBError error;
        Error::Code code;
        const char* reason;
    };
    // This peer accepts another key than the one the contexts send, and its refusal quotes what it
    // was sent.
    const LLMPeer wrongKey("another-key");
    // All requests run here, in this order, while the array is filled; the loop below only
    // compares. The time-out reason leaves out its first letter so that either case of it matches,
    // and an empty reason leaves the error code and the other checks to decide.
    const Case cases[] = {
        {"rate limit", chat("[ratelimit]"), Error::kAIServiceError,
         "HTTP 429: Rate limit reached (retry after 2000 ms)"},
        {"cut answer", chat("[broken]"), Error::kAIResponseInvalid, "not JSON"},
        {"unknown tool", chat("[unknown-tool]"), Error::kAIResponseInvalid, "not defined: launch_rockets"},
        {"time-out", chat("[slow]", R"({"CURLOPT_TIMEOUT": 1})"), Error::kAIRequestFailed, "imed out"},
        {"refused connection", Ask(Context(LLMType::kOther, u"http://127.0.0.1:1/v1/"), "hi").error,
         Error::kAIRequestFailed, ""},
        {"wrong key", Ask(Context(LLMType::kOpenAI, &wrongKey), "hi").error, Error::kAIServiceError,
         "HTTP 400: Incorrect API key provided: ***"},
        {"ragged embeddings", Embed(LLMType::kOpenAI, {u"a", u"b [ragged]"}).error, Error::kAIResponseInvalid,
         "differ in length"},
        {"missing embedding", Embed(LLMType::kCohere, {u"a", u"b [short]"}).error, Error::kAIResponseInvalid,
         "1 embeddings for 2 inputs"},
        {"parameters", chat("hi", "[1]"), Error::kAIParametersInvalid, ""},
        // The bound holds while bytes keep coming, and its reason says how to set it.
        {"trickle", chat("[trickle]", R"({"request_timeout": 2})"), Error::kAIRequestFailed, "\"request_timeout\""},
        {"long message", chat("[error 50000]"), Error::kAIServiceError, "HTTP 500: EEEE"},
        // Of a message too long to be read, its first bytes are the reason.
        {"endless message", chat("[error 8000000]"), Error::kAIServiceError, "EEEE"},
        // A stream's own failure is quoted as a refusal is: short, and without the key that it quotes back.
        {"streamed failure", Ask(Context(LLMType::kOpenAI), "[stream-error 50000]", {}, true).error,
         Error::kAIServiceError, "*** EEEE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, c.code) << c.what << ": " << Text(c.error).substr(0, 200);
        EXPECT_THAT(Text(c.error), HasSubstr(c.reason)) << c.what;
        EXPECT_THAT(Text(c.error), Not(HasSubstr(LLMPeer::kKey))) << c.what;
        // A message is quoted by its first kilobyte or so.
        EXPECT_LT(Text(c.error).size(), 1100u) << c.what;
    }
    // A bound beyond any int is no bound at all, and no reason to fail.
    EXPECT_FALSE(chat("[answer] ok", R"({"request_timeout": 1e30})"));
    // The wrong key's own refusal would have quoted the key back.
    EXPECT_THAT(wrongKey.Log(), HasSubstr(LLMPeer::kKey));

    // The same rate limit as in the chat, but here the numbers are returned apart from the text,
    // so that a caller can wait 2000 ms and ask again.
    const Embedded limited = Embed(LLMType::kOther, {u"[ratelimit]"});
    EXPECT_EQ(limited.error, Error::kAIServiceError);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.wait, 2000);
    // Nothing answers at this address, so there is no HTTP status to report and it stays 0.
    EXPECT_EQ(Embed(LLMType::kOther, {u"x"}, u"http://127.0.0.1:1/v1/").status, 0);
}

TEST_F(LLMKitTest, AnAnswerPastItsLimitFailsAndNamesIt) {
#if defined(__SANITIZE_THREAD__)
    // Its answers of 64 MB and of millions of values take seconds in the other builds and minutes under the thread
    // checks; the stand-in server's thread is the same as in the other tests.
    GTEST_SKIP() << "held to its bounds by the builds without the thread checks";
#endif
    struct Case {
        const char* prompt;
        bool stream;
        const char* limit;
    };
    // Whole, or chunked without end, read whole or as events that never come; or small, of values without number.
    // The arguments of tool calls, JSON in a text of the answer, are held to the same limits, the calls of one answer
    // together; values nested too deep would exhaust the stack of whoever walks them.
    for (const Case& c : {Case{"[big 67200000]", false, "64 MB"}, Case{"[endless]", false, "64 MB"},
                          Case{"[endless]", true, "64 MB"}, Case{"[many 4000001]", false, "4000000 JSON values"},
                          Case{"[many-arguments 4000000]", false, "4000000 JSON values"},
                          Case{"[many-arguments 2000000 2]", true, "4000000 JSON values"},
                          Case{"[deep 100000]", false, "deeper than 512 levels"},
                          Case{"[deep-arguments 512]", false, "deeper than 512 levels"},
                          Case{"[deep-arguments 1000000]", true, "deeper than 512 levels"}}) {
        // The first size is just past 64 MB, which is 67108864 bytes. Two calls of 2000000 values
        // each hold 4000000 in their lists, and the values around these take the sum past the
        // limit, although either call alone would pass.
        const DBError error = Ask(Context(LLMType::kOpenAI), c.prompt, {}, c.stream).error;
        EXPECT_EQ(error, Error::kAIResponseInvalid) << c.prompt << ": " << Text(error).substr(0, 200);
        EXPECT_THAT(Text(error), HasSubstr(c.limit)) << c.prompt;
    }
    // In a stream of Google's form each call comes whole, in an event of its own, and the calls count together.
    const DBError calls = Ask(Context(LLMType::kGoogle), "[many-arguments 1500000 3]", {}, true).error;
    EXPECT_EQ(calls, Error::kAIResponseInvalid) << Text(calls).substr(0, 200);
    EXPECT_THAT(Text(calls), HasSubstr("4000000 JSON values"));
    // Just within the limits, the answer is read.
    ASSERT_FALSE(Ask(Context(LLMType::kOpenAI), "[many-arguments 2000000]").error);
    // Half of the limit is read in full. The depth has its edge between 511, which passes next,
    // and 512, which failed above: the value around the nested ones counts as a level too.
    EXPECT_EQ(json::parse(Last("$calls"))[0]["arguments"]["city"].size(), 2000000u);
    ASSERT_FALSE(Ask(Context(LLMType::kOpenAI), "[deep-arguments 511]", {}, true).error);
    // The size of the whole answer, about 100000 bytes below 64 MB. The text in it is shorter by
    // the JSON around it, which is why the length of that frame with empty content is subtracted
    // below.
    constexpr size_t kSize = 67000000;
    const DBError error = Ask(Context(LLMType::kOpenAI), "[big 67000000]").error;
    ASSERT_FALSE(error) << Text(error).substr(0, 200);
    EXPECT_EQ(Last("$answer").size(), kSize - std::string_view(R"({"choices": [{"index": 0, "message": {"role": )"
                                                               R"("assistant", "content": ""}, "finish_reason": )"
                                                               R"("stop"}]})")
                                                  .size());
}

/// How far a stream had come by each delivery, and at the moment that the user stopped it.
struct StreamWatch {
    TaskHandler handler;
    // The stop comes at the first delivery whose text is at least this long.
    size_t stopAtLength = 0;
    size_t deliveries = 0;
    // Taken once, at the stop; a later delivery would raise deliveries above it.
    size_t deliveriesAtStop = 0;
    // The length of the text so far, not of the latest piece, since each delivery carries the
    // whole text again.
    size_t length = 0;
};
// Tells the plain callback which watch to fill. It points at a local of the running loop, so it
// has to be set before each request.
StreamWatch* sWatch = nullptr;

// Plays the user who stops the stream: it cancels from inside a delivery, on the way of the text
// itself. The check for an earlier stop keeps deliveriesAtStop at its first value; without it the
// count would follow each late delivery and hide it.
DBError Watch(DBFileUser*, int, const unistring& text, const unistring&, const DBFieldSpec&, DBRecordCursor&, bool,
              short, bool, bool) {
    StreamWatch& watch = *sWatch;
    ++watch.deliveries;
    watch.length = text.size();
    if (watch.length >= watch.stopAtLength && !watch.handler.IsCancelled()) {
        watch.handler.SetCancelled(true);
        watch.deliveriesAtStop = watch.deliveries;
    }
    return {};
}

TEST_F(LLMKitTest, AStopDuringALongStreamIsHeardAtOnce) {
    constexpr size_t kWordLength = 5;  // each event adds "word "
    // A short text is handed over at each event, so that one taken after the stop would show; a long one is not.
    for (const size_t stopAtLength : {size_t{2000}, size_t{128 * 1024}}) {
        SCOPED_TRACE(stopAtLength);
        // A new watch for each length, so that neither the counts nor the stop of the run before
        // carry over.
        StreamWatch watch{.stopAtLength = stopAtLength};
        sWatch = &watch;
        // Makes the handler the one that the kit asks whether to stop. It is declared after watch
        // and so ends before the handler it refers to.
        const ScopedTaskHandler scope(&watch.handler);
        TFLLM::LLMPerformContext context = Context(LLMType::kOpenAI);
        unistring prompt = u"[endless-stream]", instructions, messages, tools, variable, parameters;
        DBFieldSpec field = DBFieldSpec::Variable();
        const DBError error = TFLLMKit::PerformLLMRequestWithTools(
            context, prompt, instructions, messages, false, nullptr, tools, false, variable, field, parameters, true,
            TFLLM::PromptActionType::kTools, false, &Watch);
        // A stop by the user has an error of its own and must not look like a stream that was cut
        // short.
        EXPECT_EQ(error, Error::kUserCanceled) << Text(error);
        // Nothing of the stream is taken after the stop.
        EXPECT_EQ(watch.deliveries, watch.deliveriesAtStop);
        // The text so far is handed over as it grows, not once for each of its events.
        if (stopAtLength > 4096) {
            // At 131072 characters the peer has sent some 26214 words, so fewer than 6553
            // deliveries are allowed. Handing over the whole text at each event would make the
            // work grow with the square of its length.
            EXPECT_LT(watch.deliveries, watch.length / kWordLength / 4);
        }
    }
}

TEST_F(LLMKitTest, TextThatIsNoUnicodeIsSentWithReplacementCharacters) {
    TFLLM::LLMPerformContext context = Context(LLMType::kOpenAI);
    unistring prompt = u"half a pair: ", instructions, messages, tools, variable, parameters;
    // The first half of a surrogate pair with nothing after it has no form in UTF-8, so it cannot
    // go into the JSON body as it is.
    prompt.push_back(u'\xD800');
    DBFieldSpec field = DBFieldSpec::Variable();
    const DBError error = TFLLMKit::PerformLLMRequestWithTools(context, prompt, instructions, messages, false, nullptr,
                                                               tools, false, variable, field, parameters, false,
                                                               TFLLM::PromptActionType::kTools, false, &Record);
    ASSERT_FALSE(error) << Text(error);
    // The request went through and the text before the half pair is unchanged. The character that
    // takes its place is not compared.
    EXPECT_THAT(Last("$answer"), HasSubstr("Echo: half a pair: "));
}

TEST_F(LLMKitTest, TheKeyStaysWithItsOwnEndpoint) {
    const LLMPeer elsewhere("");
    // The peer answers with a redirect to the second server. The kit reports the 302 as an error
    // instead of following it, since following would take the request, and the key with it, to
    // another host.
    const Chat chat = Ask(Context(LLMType::kOpenAI), "[redirect " + elsewhere.Root() + "v1/chat/completions]");
    EXPECT_EQ(chat.error, Error::kAIServiceError);
    EXPECT_THAT(Text(chat.error), HasSubstr("HTTP 302"));
    // An empty log shows that not even a request without the key arrived.
    EXPECT_EQ(elsewhere.Log(), "");
}

TEST_F(LLMKitTest, AHostWhoseCertificateIsNotTrustedIsReachedOnlyWherePermitted) {
    const LLMPeer impostor(LLMPeer::kKey, ServerCertificate::kUntrusted);
    // The key is the right one, so the certificate alone is the reason for the refusal. The error
    // is kept because Permit needs it below.
    const DBError refused = Ask(Context(LLMType::kOpenAI, &impostor), "hi").error;
    EXPECT_TRUE(refused.IsConnectionEncryptionError()) << refused;
    // The connection ends before any request is sent, so the host has not seen the key.
    EXPECT_EQ(impostor.Log(), "");

    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    const unistring host(impostor.Address());
    // The entry is for this host and the error it was refused with; the same request as before
    // then goes through.
    permitted.Permit(host, refused);
    EXPECT_FALSE(Ask(Context(LLMType::kOpenAI, &impostor), "hi").error);
    // The list belongs to the whole process, so the entry has to go, or it would still be there
    // for the tests that follow. It also makes the next request depend on verify alone.
    permitted.DeleteKey(host);

    TFLLM::LLMPerformContext unchecked = Context(LLMType::kOther, &impostor);
    unchecked.verify = false;
    EXPECT_FALSE(Ask(unchecked, "hi").error);
    // The permitted request and the unchecked one; the refused one left no trace.
    EXPECT_EQ(impostor.Requests().size(), 2u);
}

TEST_F(LLMKitTest, TheCallLogTellsOfEveryCallAndNeverHoldsTheKey) {
    const DBFileUser& file = database.File();
    const UniversalPath log = UniversalPath::FromPosixPath(database.Folder().Path() / "calls.log");
    // The log is switched on and set up before it is created, and deleted before it is read, so
    // that the text read below is complete.
    file.SetLLMLogOn(true);
    file.SetLLMLogVerbose(true);
    file.SetLLMLogTruncatingEmbeddings(true);
    file.CreateLLMLogger(log);
    Ask(Context(LLMType::kAnthropic), "[tool] hello");
    const LLMPeer other("other");
    // This peer refuses the key and quotes it, so the log gets a text from outside that holds the
    // key and has to show *** there.
    Ask(Context(LLMType::kOpenAI, &other), "hello");
    Embed(LLMType::kOpenAI, {u"a much longer text that makes a vector"});
    // The logger still exists during the next request, so the switch alone has to keep that
    // request out.
    file.SetLLMLogOn(false);
    Ask(Context(LLMType::kOpenAI), "after the log was turned off");
    file.DeleteLLMLogger();

    const std::string text = ReadFile(log.GetPosixPath());
    EXPECT_THAT(text, HasSubstr("Request: POST " + peer.Root() + "v1/messages"));
    EXPECT_THAT(text, HasSubstr("Answer: HTTP 200"));
    EXPECT_THAT(text, HasSubstr("[tool] hello"));  // verbose mode logs the bodies
    EXPECT_THAT(text, HasSubstr("Incorrect API key provided: ***"));
    EXPECT_THAT(text, Not(HasSubstr(LLMPeer::kKey)));
    EXPECT_THAT(text, Not(HasSubstr("after the log")));
}

// The call log holds every account's requests, and the log of an import beside the file its members' names: each lets
// nobody read it whom the database file does not, whatever the umask, also where it was there before with more.
TEST_F(LLMKitTest, TheLogsBesideAFileLetNobodyReadThemWhomTheFileDoesNot) {
    const DBFileUser& file = database.File();
    const std::filesystem::path folder = std::filesystem::path(file.GetPath().GetPosixPath()).parent_path();
    const std::string importLog = Localized(StringId::kImportLogFileName).ToUTF8();
    // This mask would leave a new file readable by all, so 0600 cannot come about by a strict mask
    // of whoever runs the test. The old mask is put back at the end; the loop uses EXPECT and not
    // ASSERT, which would return before that line.
    const mode_t umask = ::umask(022);
    // This log exists beforehand with wider permissions than its case allows, 0644 against 0640,
    // so they have to be narrowed and not only set at creation.
    std::ofstream(folder / "old.log") << "before\n";
    std::filesystem::permissions(folder / "old.log", std::filesystem::perms(0644));
    file.SetLLMLogOn(true);
    // Each number is given to the database file and then expected of the log, so the log has to
    // follow the file and not a fixed mode.
    const std::pair<std::string, int> cases[] = {{"new.log", 0600}, {"old.log", 0640}, {importLog, 0600}};
    for (const auto& [name, allowed] : cases) {
        std::filesystem::permissions(file.GetPath().GetPosixPath(), std::filesystem::perms(allowed));
        if (name == importLog) {
            // The text starts like a request so that one check below fits all three logs. The
            // logger is a temporary and is gone at the end of the statement, before the file is
            // read.
            DBLogger(file, StringId::kImportLogFileName).WriteLine(u"Request: POST a table's name");
        } else {
            // A name without a folder is a file beside the database file.
            file.CreateLLMLogger(UniversalPath::FromPosixPath(name));
            Ask(Context(LLMType::kOpenAI), "a prompt of the clerk's");
            file.DeleteLLMLogger();
        }
        EXPECT_THAT(ReadFile(folder / name), HasSubstr("Request: POST")) << name;
        EXPECT_EQ(static_cast<int>(std::filesystem::status(folder / name).permissions()), allowed) << name;
    }
    ::umask(umask);
}

TEST_F(LLMKitTest, ATrainingFileIsUploadedAndAJobStartedWithIt) {
    const std::filesystem::path training = database.Folder().Path() / "train.jsonl";
    // Written and closed within the statement, so the upload finds the whole line.
    std::ofstream(training) << R"({"messages":[{"role":"user","content":"hi"}]})"
                            << "\n";
    for (const LLMType type : {LLMType::kOpenAI, LLMType::kOther}) {
        unistring fileId;
        // The upload has to come first, because the id it returns is what the job is started with.
        ASSERT_FALSE(TFLLMKit::TFOpenAIUploadFineTuneFile(database.File(), type, peer.Endpoint(type),
                                                          unistring::FromUTF8(LLMPeer::kKey), true,
                                                          UniversalPath::FromPosixPath(training), fileId, nullptr));
        EXPECT_EQ(fileId, u"file-abc123");
        unistring model = u"gpt-4o-mini", key = unistring::FromUTF8(LLMPeer::kKey), endpoint = peer.Endpoint(type),
                  parameters = uR"({"hyperparameters": {"n_epochs": 2}})", suffix, variable = u"$job";
        DBFieldSpec field = DBFieldSpec::Variable();
        DBRecordCursor cursor;
        // The job's description arrives as JSON through the callback, in "$job". The second
        // provider adds to the same list, and Last picks the newest.
        ASSERT_FALSE(TFLLMKit::PerformLLMFineTune(database.File(), type, model, key, endpoint, true, parameters, fileId,
                                                  suffix, 1, variable, field, cursor, 0, &Record));
        EXPECT_EQ(json::parse(Last("$job"))["id"], "ftjob-1");
    }
    // The peer keeps what it received, which shows that the content of the file arrived and not
    // only its name.
    EXPECT_THAT(ReadFile(peer.Folder() / "upload.jsonl"), HasSubstr(R"({"role":"user","content":"hi"})"));
    unistring id;
    EXPECT_EQ(
        TFLLMKit::TFOpenAIUploadFineTuneFile(database.File(), LLMType::kAnthropic, peer.Endpoint(LLMType::kAnthropic),
                                             u"k", true, UniversalPath::FromPosixPath(training), id, nullptr),
        Error::kCommandUnavailable);
}

}  // namespace
}  // namespace Zelto::Test
