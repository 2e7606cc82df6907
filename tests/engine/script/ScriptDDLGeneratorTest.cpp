/*
 * Checks the text listing of one script and of several. The expected lines are put together from
 * steps printed singly, so the tests fix the numbering, line ends and headers, not the wording of
 * a step. Scripts are committed first, and the generators read them through the catalog.
 */
#include "engine/script/ScriptDDLGenerator.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

class ScriptDDLGeneratorTest : public Test::ScriptFixture {
protected:
    // Stores a script of that one step and prints it without a line number. The text can hold
    // carriage returns, which a listing would replace.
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
    // The listing has walked past the last step by now, so there is no current one.
    EXPECT_EQ(listing.GetCurrentScriptStep(), nullptr);
}

// A step printed over two paragraphs, or a comment of several lines, still takes one numbered line: every character
// that Unicode makes a line end, the vertical tab, the form feed and the next line among them, becomes a space.
TEST_F(ScriptDDLGeneratorTest, EveryStepTakesOneLine) {
    // The steps cover both sources of extra lines: a step that prints over two paragraphs and a
    // comment with line ends in its text.
    const std::unique_ptr<TFScript> script = BeginScript(u"Lines", {StepId::kGoToRecord, StepId::kComment});
    ScriptStepListIter steps(*script);
    (*steps)[1].SetTextData(*steps, u"first\rsecond\nthird\r\nfourth\vfifth\fsixth\u0085seventh\u2028eighth\u2029ninth",
                            StepSlot::kMain);
    ASSERT_EQ(script->Commit(), Error::kNone);
    const unistring listing = ScriptDDLGenerator(mDatabase.File(), TFScript(Scripts(), script->GetKey())).GetText();
    // Guards the test itself: if this step printed on one line, the count of carriage returns
    // below would prove nothing about it.
    EXPECT_TRUE(Printed(StepId::kGoToRecord).find(u'\r') != unistring::npos) << Printed(StepId::kGoToRecord).ToUTF8();
    const std::string text = listing.ToUTF8();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2) << text;
    for (const char* other : {"\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        EXPECT_EQ(text.find(other), std::string::npos) << text;
    }
    // The pair \r\n between third and fourth becomes one space, not two.
    EXPECT_NE(text.find("\r2. #first second third fourth fifth sixth seventh eighth ninth\r"), std::string::npos)
        << text;
}

TEST_F(ScriptDDLGeneratorTest, ScriptsWithoutStepsOrThatAreMissingStillGetTheirHeader) {
    const HBAbstractKey empty = AddScript(u"Empty");
    const HBAbstractKey one = AddScript(u"Loop", {StepId::kLoop});
    const HBAbstractKey missing = HBAbstractKey(12345);
    // A header line comes first, then the numbered steps, then one more carriage return, so a
    // script without steps is its header and an empty line. A key without a script is listed under
    // the name that TFScript gives it.
    const unistring listed = ScriptsDDLGenerator(mDatabase.File(), {empty, one, missing}).GetText();
    const unistring missingName = TFScript(Scripts(), missing).GetName();
    EXPECT_EQ(listed, u"Script name: Empty\r\rScript name: Loop\r1. " + Printed(StepId::kLoop) + u"\r\rScript name: " +
                          missingName + u"\r\r");
    EXPECT_EQ(ScriptsDDLGenerator(mDatabase.File(), {}).GetText(), u"");
    // The generator for a single script writes no header, so nothing is left of an empty one.
    EXPECT_EQ(ScriptDDLGenerator(mDatabase.File(), TFScript(Scripts(), empty)).GetText(), u"");
}

}  // namespace
}  // namespace Zelto
