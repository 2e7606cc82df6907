#include <gtest/gtest.h>

#include "engine/runtime/ai/LLMResultCallback.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

class ResultCallbackTest : public testing::Test, public SessionFixture {};

TEST_F(ResultCallbackTest, StoresNothingWithoutItsWindowOrOutsideAScript) {
    AddSampleRecords();
    const int window = static_cast<int>(Window().GetWindowID());
    DBRecordCursor cursor;
    const auto deliver = [&](int id, const unistring& variable, const DBFieldSpec& field, short step) {
        return gSyncLLMCallback(&File(), id, u"delivered", variable, field, cursor, false, step, true, false);
    };
    EXPECT_EQ(deliver(window + 1000, u"$$answer", DBFieldSpec::Variable(), 214), Error::kWindowMissing);
    EXPECT_EQ(deliver(window, u"$$answer", DBFieldSpec::Variable(), 214), Error::kNone);
    EXPECT_EQ(deliver(window, u"", customers.name, 215), Error::kNone);
    EXPECT_EQ(deliver(window, u"", customers.name, 214), Error::kNone);
    EXPECT_EQ(Evaluate(u"$$answer"), "");
    EXPECT_EQ(Evaluate(u"Customers::Name"), "Ada");
}

}  // namespace
}  // namespace Zelto::Test
