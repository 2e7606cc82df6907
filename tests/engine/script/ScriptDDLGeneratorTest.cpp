#include "engine/script/ScriptDDLGenerator.h"

#include "basekit/text/Text.h"
#include "engine/script/ScriptStep.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

class ScriptDDLGeneratorTest : public Test::ScriptFixture {
protected:
    unistring Printed(StepId id) {
        const HBAbstractKey key = AddScript(u"One", {id});
        TFScript script(Scripts(), key);
        ScriptStepListIter steps(script);
        Text text;
        steps->GetStepPtr(0)->GetPrintText(*steps, text);
        return text.GetString();
    }
};

TEST_F(ScriptDDLGeneratorTest, NumbersEveryStepAndEndsEachLineInACarriageReturn) {
    const unistring loop = Printed(StepId::kLoop);
    const unistring end = Printed(StepId::kEndLoop);
    const HBAbstractKey key = AddScript(u"Spin", {StepId::kLoop, StepId::kComment, StepId::kEndLoop});
    const ScriptDDLGenerator listing(mDatabase.File(), TFScript(Scripts(), key));
    const unistring expected = u"1. " + loop + u"\r2. " + Printed(StepId::kComment) + u"\r3. " + end + u"\r";
    EXPECT_EQ(listing.GetText(), expected);
    EXPECT_EQ(listing.GetCurrentScriptStepIter().GetCount(), 3);
    EXPECT_EQ(listing.GetCurrentScriptStep(), nullptr);
}

TEST_F(ScriptDDLGeneratorTest, ScriptsWithoutStepsOrThatAreMissingStillGetTheirHeader) {
    const HBAbstractKey empty = AddScript(u"Empty");
    const HBAbstractKey one = AddScript(u"Loop", {StepId::kLoop});
    const HBAbstractKey missing = HBAbstractKey(12345);
    const unistring listed = ScriptsDDLGenerator(mDatabase.File(), {empty, one, missing}).GetText();
    const unistring missingName = TFScript(Scripts(), missing).GetName();
    EXPECT_EQ(listed, u"Script name: Empty\r\rScript name: Loop\r1. " + Printed(StepId::kLoop) + u"\r\rScript name: " +
                          missingName + u"\r\r");
    EXPECT_EQ(ScriptsDDLGenerator(mDatabase.File(), {}).GetText(), u"");
    EXPECT_EQ(ScriptDDLGenerator(mDatabase.File(), TFScript(Scripts(), empty)).GetText(), u"");
}

}  // namespace
}  // namespace Zelto
