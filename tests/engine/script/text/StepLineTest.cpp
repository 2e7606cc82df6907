/*
 * Compares the one-line text of script steps with the expected wording, and tries out the
 * LockFreeQueue that takes and gives back pointers to ParameterListFactory items. Line asks the
 * string builder for the full parameter list of a step. The compatibility mode is static state of
 * ScriptStep, so the case that changes it sets it back to kAll before it ends. Other cases build
 * one line on several threads at once and run through the step ids with their defaults.
 */
#include <thread>

#include "basekit/text/Text.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/LockFreeQueue.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "strings/common.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

class StepLineTest : public Test::StepFixture {
protected:
    // With valuesOnly the name and the brackets go, but the space before the value stays, as the
    // case for kAllowUserAbort shows. A step without parameters still gives its name.
    unistring Line(const ScriptStep& step, bool valuesOnly = false) {
        return ScriptStepParameterStringBuilder::GetStepString(&step, mList, ParameterListFactory::kFull, valuesOnly);
    }
};

TEST_F(StepLineTest, AStepWithoutParametersIsItsName) {
    const ScriptStep& step = AddStep(StepId::kNewRecord);
    EXPECT_EQ(Line(step), u"New Record");
    EXPECT_EQ(Line(step, true), u"New Record");
    // A null step gives an empty line.
    EXPECT_EQ(ScriptStepParameterStringBuilder::GetStepString(nullptr, mList, 0, false), u"");
    EXPECT_EQ(Line(AddStep(StepId::kNone)), ScriptStep::GetName(StepId::kNone));
}

TEST_F(StepLineTest, ShownParametersStandInBracketsAfterTheName) {
    ScriptStep& step = AddStep(StepId::kAllowUserAbort);
    EXPECT_EQ(Line(step), u"Allow User Abort [ " + Localized(StringId::kStepOff) + u" ]");
    step.SetFlag(StepFlag::kSwitchOn, true);
    EXPECT_EQ(Line(step, true), u" " + Localized(StringId::kStepOn));
    unistring line;
    step.GetDisplayString(*mList, line, false, nullptr, true);
    EXPECT_EQ(line, u"Allow User Abort [ " + Localized(StringId::kStepOn) + u" ]");
}

TEST_F(StepLineTest, AnIncompatibleParameterSaysSo) {
    ScriptStep& step = AddStep(StepId::kDeleteRecord);
    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    EXPECT_NE(Line(step).find(Localized(StringId::kStepIncompatible)), unistring::npos) << Line(step).ToUTF8();
    ScriptStep::SetCompatibilityMode(RunMode::kAll);
    EXPECT_EQ(Line(step).find(Localized(StringId::kStepIncompatible)), unistring::npos);
}

TEST_F(StepLineTest, LinesAreBuiltOnSeveralThreadsAtOnce) {
    ScriptStep& step = AddStep(StepId::kAllowUserAbort);
    const unistring expected = Line(step);
    std::vector<std::thread> threads;
    // The threads only count, and the check waits until they are joined. 4 threads with 200 rounds
    // each build 800 lines.
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (Line(step) != expected) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(LockFreeQueueTest, GivesBackWhatItWasGivenAndNothingWhenEmpty) {
    LockFreeQueue<ParameterListFactory> pool(4, false);
    EXPECT_EQ(pool.AtomicDequeue(), nullptr);
    EXPECT_EQ(pool.GetCount(), 0);
    ParameterListFactory items[3] = {{nullptr, nullptr, 1}, {nullptr, nullptr, 2}, {nullptr, nullptr, 3}};
    // Counts of 0 and -1 add nothing, so the pool stays empty.
    pool.AtomicBulkEnqueue(items, 0);
    pool.AtomicBulkEnqueue(items, -1);
    EXPECT_EQ(pool.GetCount(), 0);
    pool.AtomicBulkEnqueue(items, 3);
    EXPECT_EQ(pool.GetCount(), 3);
    // Each item adds its array position plus one, 1 + 2 + 3 = 6, so the sum holds in whatever
    // order the queue gives them back.
    int sum = 0;
    while (ParameterListFactory* item = pool.AtomicDequeue()) sum += static_cast<int>(item - items) + 1;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(pool.GetCount(), 0);
}

}  // namespace
}  // namespace Zelto

namespace Zelto {
namespace {

TEST_F(StepLineTest, EveryStepWithItsDefaultsHasALineAndAPrintedText) {
    for (int number = 1; number < kStepIdCount; ++number) {
        const auto id = static_cast<StepId>(number);
        if (id == StepId::kComment) continue;
        ScriptStep& step = (*mList)[mList->Add(id, true)];
        const unistring name = step.GetName();
        EXPECT_TRUE(Line(step).starts_with(name)) << number;
        Text printed;
        step.GetPrintText(*mList, printed);
        const unistring text = printed.GetString();
        // A printed text may carry the localized mark for obsolete steps before the name; the line
        // checked above may not.
        EXPECT_TRUE(text.starts_with(name) || text.starts_with(Localized(StringId::kStepTextObsolete) + name))
            << number << ": " << text.ToUTF8();
        std::vector<std::shared_ptr<ScriptStepParameter>> parameters;
        step.GetParameters(*mList, parameters, ParameterListFactory::kFull);
        // Nothing is compared here; the call only makes each parameter build its value once.
        for (const auto& parameter : parameters) (void)parameter->GetDisplayValue();
    }
}

}  // namespace
}  // namespace Zelto
