#include <string>

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

// A step as a new script gets it, and as a document that names no more than its id leaves it, is written, pasted and
// written again to the same document, without a word of the paste.
TEST_F(StepXMLTest, EveryStepWithItsDefaultsComesBackAsItWasWritten) {
    for (const bool withDefaults : {true, false}) {
        for (int number = 1; number < kStepIdCount; ++number) {
            const StepId id = static_cast<StepId>(number);
            const std::string written = Write(AddStep(id, withDefaults));
            SCOPED_TRACE(ScriptStep::GetName(id).ToUTF8() + " (" + std::to_string(number) + "): " + written);
            StepLog log;
            DBError error;
            const ScriptStep& pasted = Read(written, &error, &log);
            EXPECT_EQ(error.GetNumber(), Error::kNone);
            EXPECT_EQ(log.lines, "");
            EXPECT_EQ(WritePasted(pasted), written);
            // A script holds at most 32,767 steps, fewer than the test writes.
            mList->Delete(mList->GetCount() - 1);
        }
    }
}

// Go to Layout takes the word it writes for a destination not chosen yet as no destination, and still reports a word
// it does not know, which goes to the layout the step names.
TEST_F(StepXMLTest, GoToLayoutTakesItsOwnWordsAndReportsOthers) {
    struct Case {
        const char* word;
        int error;
        uint16_t destination;
    };
    for (const Case& c : {Case{"CurrentLayout", Error::kNone, 0}, Case{"OriginalLayout", Error::kNone, 1},
                          Case{"LayoutNameByCalc", Error::kNone, 3}, Case{"Current", Error::kInvalidName, 5}}) {
        DBError error;
        const ScriptStep& read =
            Read(StepWith(6, std::string("<LayoutDestination value=\"") + c.word + "\"/>"), &error);
        EXPECT_EQ(error.GetNumber(), c.error) << c.word;
        EXPECT_EQ(read.GetExternalID(), c.destination) << c.word;
    }
}

}  // namespace
}  // namespace Zelto::Test
