/*
 * Runs the bulk embedding and captioning steps over a found set, with a local peer answering as
 * the provider, and checks each run from three sides: the requests the peer received, the values
 * stored in the records and the summary left in the runtime. Marks in the source texts, such as
 * "[fail]" or "[ratelimit]", make the peer refuse the call that carries them. A test adds its
 * records first, then runs the step, and reads the results afterwards. The peer's requests add up
 * over the runs of a test, so later counts include the earlier ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "basekit/thread/Tick.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/ScriptStepBulkDispatchQueueWorker.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using json = nlohmann::json;
using testing::HasSubstr;
using TFLLM::LLMType;
namespace Flag = StepFlag::LLMFoundSet;

/// The peer's embedding of a text.
std::string VectorOf(const std::string& text) {
    // "text 45" has seven characters and no "a", so it gives "[7.0,0.0,1.0,0.5]". The tests
    // compare stored text character by character, so the form of the numbers counts as much as
    // their values.
    const auto as = std::count(text.begin(), text.end(), 'a');
    return "[" + std::to_string(text.size()) + ".0," + std::to_string(as) + ".0,1.0,0.5]";
}

class BulkEmbeddingTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    // The scripts name the account "AI", so it has to exist before a run. `vector` is a container,
    // to test the binary form of an embedding beside the text form.
    void SetUp() override {
        source = AddField(File(), customers.occurrence, u"Source");
        embedding = AddField(File(), customers.occurrence, u"Embedding");
        vector = AddField(File(), customers.occurrence, u"Vector", DBDataType::kContainer);
        File().InsertLLMEndpoint(
            u"AI", LLMEndpointInfo(LLMType::kOpenAI, peer.Endpoint(LLMType::kOpenAI), unistring(LLMPeer::kKey), true));
    }

    /// Records whose sources are "text 1" to "text N", with the given ones replaced.
    void AddSources(int count, const std::map<int, std::string>& special = {}) {
        // Records count from 1 but the results of Targets from 0: the special record 27 is found
        // at index 26.
        for (int i = 1; i <= count; ++i) {
            const auto found = special.find(i);
            AddRecord(File(), {{source, found != special.end() ? found->second : "text " + std::to_string(i)}});
        }
    }

    /// Insert Embedding in Found Set of the source into `target`, then the error and its detail.
    std::string Embed(const DBFieldSpec& target, const std::string& options = {}, uint32_t flags = 0) {
        // All records are shown first, so each run covers the whole table whatever found set the
        // last one left.
        ScriptWriter script = Script();
        script.Add(kShowAllRecords);
        script.Add(kLLMBulkEmbedding)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"embed-1\"", StepSlot::LLM::kModel)
            .Field(target)
            .Flag(flags)
            .With([this](ScriptStep& step, ScriptStepList& list) {
                // Field has already taken the target, so the source goes into a slot of its own.
                // It is read from the fixture at each call, which lets a test put another field in
                // its place.
                step.SetFieldSpec(list, source, StepSlot::LLMFoundSet::kSourceField);
            });
        // Without options neither the flag nor the slot is set, and the run uses its defaults. The
        // flag here comes on top of those already given in `flags`.
        if (!options.empty()) {
            script.Flag(Flag::kParameters)
                .Calc(Quoted(unistring::FromUTF8(options)), StepSlot::LLMFoundSet::kParameters);
        }
        // A run without an error has no detail, so its result is "0 " with the space at the end.
        return Run(script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)"));
    }

    // Makes a text literal for a calculation: {"a": 1} becomes "{\"a\": 1}". Without the
    // backslashes the first inner quote would end the literal.
    static unistring Quoted(const unistring& text) {
        unistring quoted = text;
        quoted.ReplaceAll(u"\"", u"\\\"");
        return u"\"" + quoted + u"\"";
    }

    /// Each record's target, as text; containers as their vector.
    std::vector<std::string> Targets(const DBFieldSpec& target) {
        std::vector<std::string> values;
        DBRecordCursor cursor(File(), customers.occurrence);
        for (bool more = cursor.Get(1); more; more = cursor.GetNext()) {
            DBData value;
            EXPECT_FALSE(cursor.GetData(value, target));
            // A container is decoded and written out as JSON, which gives the same form as
            // VectorOf, so both kinds of target can be compared with the same strings.
            if (value.GetDataType() == DBDataType::kContainer) {
                std::vector<double> numbers;
                EXPECT_FALSE(DBEmbeddingConverter::GetEmbeddings(value, numbers));
                values.push_back(json(numbers).dump());
            } else {
                values.push_back(value.GetAsUnistring().ToUTF8());
            }
        }
        return values;
    }

    /// The number of inputs of each embedding request, in order.
    std::vector<size_t> BatchSizes() const {
        std::vector<size_t> sizes;
        for (const std::string& request : peer.Requests()) {
            // The request is JSON whose "body" is itself a string of JSON, so it takes two parses
            // to reach the inputs.
            sizes.push_back(json::parse(json::parse(request)["body"].get<std::string>())["input"].size());
        }
        return sizes;
    }

    // The runtime holds the figures of the latest run, so this has to be read before the next
    // Embed.
    json Summary() const { return json::parse(Runtime().GetLLMTokensUsed().ToUTF8()); }

    LLMPeer peer;
    DBFieldSpec source, embedding, vector;
};

TEST_F(BulkEmbeddingTest, EveryRecordIsEmbeddedInBatchesAndSummedUp) {
    AddSources(45);
    EXPECT_EQ(Embed(embedding), "0 ");
    // Without options a batch holds 20 records, so 45 make two full batches and a rest of 5.
    EXPECT_EQ(BatchSizes(), (std::vector<size_t>{20, 20, 5}));
    const std::vector<std::string> stored = Targets(embedding);
    ASSERT_EQ(stored.size(), 45u);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(stored[i], VectorOf("text " + std::to_string(i + 1))) << i;
    const json summary = Summary();
    EXPECT_EQ(summary["model"], "embed-1");
    EXPECT_EQ(summary["summary"], json({{"errors", 0}, {"records_embedded", 45}, {"records_skipped", 0}}));
    // Three tokens for each text, added up over all three batches: 135.
    EXPECT_EQ(summary["usage"]["prompt_tokens"], 3 * 45);
    // Parsing would lose the layout and the order of the keys, so the raw text is checked:
    // indented by two spaces, with the model first.
    EXPECT_EQ(Runtime().GetLLMTokensUsed().ToUTF8().substr(0, 13), "{\n  \"model\": ");

    // A second run leaves the filled targets alone, and a container target is filled in its binary form.
    const size_t requests = peer.Requests().size();
    EXPECT_EQ(Embed(embedding), "0 ");
    EXPECT_EQ(peer.Requests().size(), requests);
    EXPECT_EQ(Summary()["summary"], json({{"errors", 0}, {"records_embedded", 0}, {"records_skipped", 45}}));
    EXPECT_EQ(Embed(vector, R"({"MaxRecPerCall": 50})"), "0 ");
    EXPECT_EQ(Targets(vector)[44], "[7.0,0.0,1.0,0.5]");
    EXPECT_EQ(Embed(vector, R"({"MaxRecPerCall": 50})"), "0 ");
    EXPECT_EQ(Summary()["summary"]["records_skipped"], 45);
    // Batches of 50 take all 45 records in one request, and the repeated run into the container
    // skips them all, so just one request was added.
    EXPECT_EQ(peer.Requests().size(), requests + 1);
}

TEST_F(BulkEmbeddingTest, TheRunsOptionsAreTakenOnlyAsIntegersInRange) {
    AddSources(45);
    const auto sizes = [&](const std::string& options) {
        // Requests of earlier runs are still in the list, so only those after this count belong to
        // the run. Overwriting is needed, as the targets are filled after the first run and would
        // be skipped.
        const size_t before = peer.Requests().size();
        EXPECT_EQ(Embed(embedding, options, Flag::kOverwrite), "0 ") << options;
        std::vector<size_t> all = BatchSizes();
        return std::vector<size_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    // Zero and 501 are out of range, 20.0 is not an integer, "9" is a text and the last key is not
    // the option's name. None of them raises an error; the batches stay at 20.
    for (const char* ignored : {R"({"MaxRecPerCall": 0})", R"({"MaxRecPerCall": 501})", R"({"MaxRecPerCall": 20.0})",
                                R"({"MaxRecPerCall": "9"})", R"({"maxreccall": 9})"}) {
        EXPECT_EQ(sizes(ignored), (std::vector<size_t>{20, 20, 5})) << ignored;
    }
    // A text that is not JSON reaches the kit as it is.
    EXPECT_EQ(Embed(embedding, "not json", Flag::kOverwrite), "882 The parameters are not a JSON object.");
    // Two workers may send the batches of 30 and 15 at the same time, so their order is not fixed.
    EXPECT_THAT(sizes(R"({"MaxRecPerCall": 30, "MaxWorker": 3})"), testing::UnorderedElementsAre(30, 15));
    // The run's own keys are taken out; the others join the provider's request.
    EXPECT_EQ(sizes(R"({"MaxRecPerCall": 45, "dimensions": 4, "TruncateEnabled": true})"), (std::vector<size_t>{45}));
    const json body = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
    EXPECT_EQ(body["dimensions"], 4);
    EXPECT_FALSE(body.contains("MaxRecPerCall"));
    EXPECT_FALSE(body.contains("TruncateEnabled"));
}

TEST_F(BulkEmbeddingTest, AFailingRecordIsFoundOneByOneAndPassedOver) {
    AddSources(100, {{27, "[fail] 27"}});
    EXPECT_EQ(Embed(embedding, R"({"RetryOnError": 1, "MaxRetryPerWorker": 1})"), "882 HTTP 500: The server failed");
    // Records 21 to 40 go out as one batch, which fails because of record 27. With a single try
    // allowed, they are then sent one by one, and the run goes on with the three batches left: 2 +
    // 1 + 20 + 3 requests would be 26, so the failed batch needs its own place in this list.
    std::vector<size_t> expected{20, 20};
    for (int i = 21; i <= 40; ++i) expected.push_back(1);
    expected.insert(expected.end(), {20, 20, 20});
    EXPECT_EQ(BatchSizes(), expected);
    const std::vector<std::string> stored = Targets(embedding);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(stored[i].empty(), i == 26) << i;
    // The run still ends with the error of the one record, although the other 99 were written.
    EXPECT_EQ(Summary()["summary"], json({{"errors", 1}, {"records_embedded", 99}, {"records_skipped", 0}}));
}

TEST_F(BulkEmbeddingTest, AThousandRecordsWithSeveralWorkersKeepWhatWasWritten) {
    // A forced failure midway is passed over with ContinueOnError; a rate limit ends the run.
    AddSources(1000, {{700, "[fail] 700"}});
    EXPECT_THAT(Embed(embedding, R"({"MaxWorker": 4, "MaxRetryPerWorker": 2})", Flag::kContinueOnError),
                testing::StartsWith("882 "));
    std::vector<std::string> stored = Targets(embedding);
    // Without RetryOnError a failed batch is not split, so record 700 takes all of 681 to 700 with
    // it, at indexes 680 to 699. The other 49 batches are written.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(stored[i].empty(), i >= 680 && i < 700) << i;
    EXPECT_EQ(Summary()["summary"], json({{"errors", 20}, {"records_embedded", 980}, {"records_skipped", 0}}));
}

TEST_F(BulkEmbeddingTest, ARateLimitEndsTheRunAndKeepsTheRecordsWritten) {
    AddSources(200, {{150, "[ratelimit] 150"}});
    EXPECT_EQ(Embed(embedding, R"({"MaxWorker": 4})", Flag::kContinueOnError),
              "882 HTTP 429: Rate limit reached (retry after 2000 ms)");
    const std::vector<std::string> stored = Targets(embedding);
    for (int i = 0; i < 140; ++i) EXPECT_EQ(stored[i], VectorOf("text " + std::to_string(i + 1))) << i;
    // Record 150 belongs to the batch of 141 to 160, and none of that is written. Nothing is
    // checked beyond it, since with several workers later batches may already be under way when
    // the run ends.
    for (int i = 140; i < 160; ++i) EXPECT_EQ(stored[i], "") << i;
    EXPECT_EQ(Summary()["summary"]["errors"], 20);
}

TEST_F(BulkEmbeddingTest, RefusalsEndTheRunAtOnceUnlessTheyMayBePassedOver) {
    AddSources(40, {{5, "[reduce] 5"}});
    // A prompt that is too long may be passed over by OpenAI's accounts.
    EXPECT_THAT(Embed(embedding, {}, Flag::kContinueOnError), HasSubstr("Please reduce your prompt"));
    EXPECT_EQ(BatchSizes(), (std::vector<size_t>{20, 20}));
    EXPECT_EQ(Summary()["summary"], json({{"errors", 20}, {"records_embedded", 20}, {"records_skipped", 0}}));
    // Without ContinueOnError it ends the run.
    EXPECT_THAT(Embed(embedding, {}, Flag::kOverwrite), HasSubstr("Please reduce your prompt"));
    // Two requests came from the first run, so this one stopped after its first batch.
    EXPECT_EQ(BatchSizes().size(), 3u);
    // A key that the provider refuses is not tried again, and the refusal ends the run whatever the options.
    File().InsertLLMEndpoint(u"AI", LLMEndpointInfo(LLMType::kOpenAI, peer.Endpoint(LLMType::kOpenAI), u"wrong", true));
    EXPECT_THAT(Embed(embedding, R"({"RetryOnError": 1})", Flag::kContinueOnError | Flag::kOverwrite),
                HasSubstr("882 "));
    // One more request than before: neither RetryOnError nor ContinueOnError led to another call.
    EXPECT_EQ(BatchSizes().size(), 4u);
}

TEST_F(BulkEmbeddingTest, AnOverloadedProviderIsAskedAgainAfterGrowingPauses) {
    AddSources(3, {{2, "[flaky] 2"}});
    const Tick start = Tick::Now();
    EXPECT_EQ(Embed(embedding), "0 ");
    // The peer refuses this text twice, so two pauses, of 70 and 140 ms, must have passed before
    // the third request succeeds.
    EXPECT_GE(start.ElapsedMillis(), 70u + 140u);
    EXPECT_EQ(BatchSizes(), (std::vector<size_t>{3, 3, 3}));
    EXPECT_EQ(Targets(embedding)[1], VectorOf("[flaky] 2"));
    // The last pause is doubled but is at least 70: 20 gives 70, and 70 gives 140. A longer wait
    // in the second argument wins, as 1000 does over 280, unless it exceeds the limit in the
    // third: 90000 is then ignored, not cut to 60000, and 2000 gives 4000. The largest value stays
    // as it is instead of overflowing.
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(20, 0, 60000), 70);
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(70, -1, 60000), 140);
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(140, 1000, 60000), 1000);
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(1000, 0, 60000), 2000);
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(2000, 90000, 60000), 4000);
    EXPECT_EQ(ScriptStepBulkDispatchQueueWorker::NextPause(INT32_MAX, 0, 60000), INT32_MAX);
}

TEST_F(BulkEmbeddingTest, AFailureOfTheLastBatchesInFlightIsJudged) {
    // Three batches go out at once; the last fails after the loop has ended.
    AddSources(60, {{60, "[slow] [fail] 60"}});
    // With four workers allowed, the three batches need not wait for one another. The failure of
    // records 41 to 60 must still reach the result and the summary when no batch is left to send.
    EXPECT_THAT(Embed(embedding, R"({"MaxWorker": 4, "MaxRetryPerWorker": 1})"), HasSubstr("The server failed"));
    EXPECT_EQ(Summary()["summary"], json({{"errors", 20}, {"records_embedded", 40}, {"records_skipped", 0}}));
}

TEST_F(BulkEmbeddingTest, WritesThatTheCommitLosesAreNotCountedAsEmbedded) {
    // An embedding is longer than the target allows, which is checked whenever a record is stored.
    const DBFieldSpec strict = AddField(File(), customers.occurrence, u"Strict", DBDataType::kText, [](DBField& field) {
        field.SetValidationOptions(DBFieldDefinition::kMaxLength | DBFieldDefinition::kValidateAlways |
                                   DBFieldDefinition::kNoOverride);
        // The embedding of "text 1" is 17 characters long, so the provider's answer is fine and
        // the failure comes only when the record is stored.
        field.SetValidMaxDataLength(5);
    });
    AddSources(3);
    EXPECT_THAT(Embed(strict), testing::StartsWith("882 "));
    EXPECT_EQ(Targets(strict), (std::vector<std::string>{"", "", ""}));
    // A record may be counted only once its commit has succeeded; counting on the provider's
    // answer would give 3 here.
    EXPECT_EQ(Summary()["summary"]["records_embedded"], 0);
}

TEST_F(BulkEmbeddingTest, ASourceThatIsNeitherTextNorContainerEndsTheRun) {
    const DBFieldSpec number = AddField(File(), customers.occurrence, u"Number", DBDataType::kNumber);
    AddRecord(File(), {{number, "7"}});
    AddRecord(File(), {{number, "8"}});
    // Embed reads this member, so the run now takes the number field as its source.
    source = number;
    EXPECT_EQ(Embed(embedding), "882 The source field is neither text nor container.");
    EXPECT_TRUE(peer.Requests().empty());
    // Both records count as errors, although nothing was sent for them.
    EXPECT_EQ(Summary()["summary"]["errors"], 2);
}

TEST_F(BulkEmbeddingTest, InputsAreSentWithLineFeedsAndCutToTheirTokenLimit) {
    AddSources(2, {{1, "one\r\ntwo"}, {2, "one two three"}});
    EXPECT_EQ(Embed(embedding, R"({"TruncateTokenLimit": 3})"), "0 ");
    const json body = json::parse(json::parse(peer.Requests().back())["body"].get<std::string>());
    // Carriage return and line feed each become a line feed, so "\r\n" arrives as two. The limit
    // alone is enough to have the texts cut.
    EXPECT_EQ(body["input"], json::array({"one\n\n", "one two thr"}));
    // Other providers are never cut.
    File().InsertLLMEndpoint(
        u"AI", LLMEndpointInfo(LLMType::kOther, peer.Endpoint(LLMType::kOther), unistring(LLMPeer::kKey), true));
    // The new endpoint has the same name, so the script's "AI" now means the other kind of
    // provider. Overwriting is needed because the targets are filled.
    EXPECT_EQ(Embed(embedding, R"({"TruncateTokenLimit": 2, "TruncateEnabled": 1})", Flag::kOverwrite), "0 ");
    EXPECT_EQ(json::parse(json::parse(peer.Requests().back())["body"].get<std::string>())["input"][1], "one two three");
}

TEST_F(BulkEmbeddingTest, PicturesOfAFoundSetAreCaptioned) {
    const DBFieldSpec picture = AddField(File(), customers.occurrence, u"Picture", DBDataType::kContainer);
    DBBinaryData binary;
    const std::string png = "\x89PNG\r\n\x1a\n fake picture bytes";
    ASSERT_FALSE(binary.InsertStream(QuadChar::kType_PNG, BlobProxy(png)));
    DBData value;
    value.SetBinaryData(binary);
    // The script sets the field from a calculation, so the picture is handed over in a global
    // variable.
    File().GetGlobalVars().SetVariableValue(DBVarMap::Key(u"$$picture"), value);
    AddSources(2);
    ScriptWriter script = Script();
    // Only the first record gets the picture, and it is committed before the captioning step runs.
    script.Add(kGoToRecord).Choice(StepChoice::Record::kFirst).SetField(picture, u"$$picture").Add(kCommitRecord);
    script.Add(kInsertImageCaptionInFoundSet)
        .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
        .Calc(u"\"vision-1\"", StepSlot::LLM::kModel)
        .Field(embedding)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            step.SetFieldSpec(list, picture, StepSlot::LLMFoundSet::kSourceField);
        });
    EXPECT_EQ(Run(script.NoteError()), "0");
    // The record without a picture has no source, and is left out.
    EXPECT_EQ(Targets(embedding),
              (std::vector<std::string>{"A picture of image/png in " + std::to_string(png.size()) + " bytes", ""}));
}

/// Stops a task once it has come so far.
class StopAt : public TaskHandler {
public:
    explicit StopAt(int64_t progress) : mProgress(progress) {}
    // The task goes on while its progress is below the mark and stops as soon as it reaches it.
    bool Continue(Task& task) override { return task.GetCurrent() < mProgress; }

private:
    int64_t mProgress;
};

TEST_F(BulkEmbeddingTest, ACancelledRunKeepsTheBatchesWritten) {
    AddSources(100);
    // 41 is just past two batches of 20, so the stop falls in the third, whose records stay empty.
    StopAt handler(41);
    const ScopedTaskHandler scoped(&handler);
    EXPECT_EQ(Embed(embedding), "1 ");
    const std::vector<std::string> stored = Targets(embedding);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(stored[i].empty(), i >= 40) << i;
    EXPECT_EQ(Summary()["summary"]["records_embedded"], 40);
}

/// Says stop once, to the first task that asks after `Stop`: the run's own, whose driver is the only one that asks
/// meanwhile on the script's thread.
class StopOnce : public TaskHandler {
public:
    void Stop() { mStop = true; }
    // The exchange reads and clears the flag in one step, so a stop is heard by one caller and no
    // later one. It is atomic because Stop is called from another thread.
    bool Continue(Task&) override { return !mStop.exchange(false); }

private:
    std::atomic<bool> mStop = false;
};

TEST_F(BulkEmbeddingTest, AStopIsHeardWhileAWorkerWaitsToAskAgain) {
    // Each call fails, and is made again after pauses of 70, 140, 280, 560 and 1120 ms.
    AddSources(1, {{1, "[fail] 1"}});
    StopOnce handler;
    const ScopedTaskHandler scoped(&handler);
    std::atomic<bool> ended = false;
    // Stop is called only after a first request has arrived, so that the worker already has a
    // failed call to wait after. `ended` lets the loop finish if no request ever comes; otherwise
    // the join below would wait forever.
    std::thread stopper([&] {
        while (!ended && peer.Requests().empty()) Thread::Sleep(5);
        handler.Stop();
    });
    const std::string result = Embed(embedding, R"({"MaxRetryPerWorker": 6})");
    ended = true;
    stopper.join();
    EXPECT_EQ(result, "1 ");
    // The worker heard the stop in its first pause, or in the call after it.
    EXPECT_LE(peer.Requests().size(), 2u);
    EXPECT_EQ(Summary()["summary"]["records_embedded"], 0);
}

}  // namespace
}  // namespace Zelto::Test
