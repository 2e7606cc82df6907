/*
 * Checks how an LLM's answer reaches its target. The first test hands answers straight to
 * gSyncLLMCallback with no script running, and the second runs a whole request step against a
 * local peer and reads the stored value back. Both take their window, file and sample records from
 * ScriptRunner.
 */
#include <gtest/gtest.h>

#include "basekit/process/ApplicationInfo.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

// testing::Test has a private Run of its own, so without the using declaration a call of Run would
// be ambiguous between the two bases.
class ResultCallbackTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;
};

TEST_F(ResultCallbackTest, StoresNothingWithoutItsWindowOrOutsideAScript) {
    AddSampleRecords();
    const int window = static_cast<int>(Window().GetWindowID());
    DBRecordCursor cursor;
    const auto deliver = [&](int id, const unistring& variable, const DBFieldSpec& field, short step) {
        return gSyncLLMCallback(&File(), id, u"delivered", variable, field, cursor, false, step, true, false);
    };
    // An unknown window is an error. With the right window but no running script the callback
    // reports success and drops the text, so the variable stays empty and the name stays Ada.
    EXPECT_EQ(deliver(window + 1000, u"$$answer", DBFieldSpec::Variable(), 214), Error::kWindowMissing);
    EXPECT_EQ(deliver(window, u"$$answer", DBFieldSpec::Variable(), 214), Error::kNone);
    EXPECT_EQ(deliver(window, u"", customers.name, 215), Error::kNone);
    EXPECT_EQ(deliver(window, u"", customers.name, 214), Error::kNone);
    EXPECT_EQ(Evaluate(u"$$answer"), "");
    EXPECT_EQ(Evaluate(u"Customers::Name"), "Ada");
}

TEST_F(ResultCallbackTest, AnEmbeddingOfAnyStepGoesIntoAContainerInItsBinaryForm) {
    LLMPeer peer;
    File().InsertLLMEndpoint(u"AI", LLMEndpointInfo(TFLLM::LLMType::kOpenAI, peer.Endpoint(TFLLM::LLMType::kOpenAI),
                                                    unistring(LLMPeer::kKey), true));
    const DBFieldSpec vector = AddField(File(), customers.occurrence, u"Vector", DBDataType::kContainer);
    AddSampleRecords();
    const auto ask = [&](const unistring& prompt) {
        ScriptWriter script = Script();
        script.Add(kLLMRequest)
            .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
            .Calc(u"\"model-1\"", StepSlot::LLM::kModel)
            .Calc(prompt, StepSlot::LLMRequest::kPrompt)
            .Field(vector)
            .Add(kCommitRecord)
            .NoteError();
        return Run(script);
    };
    // The script commits the record after the step, so the container can be read through the
    // window's cursor. Text that reads as an array of numbers is stored as a binary vector.
    EXPECT_EQ(ask(u"\"[answer] [1, 2.5]\""), "0");
    DBData stored;
    ASSERT_FALSE(Window().GetCursor().GetData(stored, vector));
    std::vector<double> numbers;
    ASSERT_FALSE(DBEmbeddingConverter::BinaryToEmbeddingVector(stored, numbers));
    EXPECT_EQ(numbers, (std::vector<double>{1, 2.5}));
    // Any other answer stays text.
    EXPECT_EQ(ask(u"\"[answer] plain words\""), "0");
    EXPECT_EQ(Evaluate(u"Customers::Vector"), "plain words");
}

}  // namespace
}  // namespace Zelto::Test
