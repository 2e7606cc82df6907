#include <set>
#include <string>

#include "StepXMLFixture.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"

namespace Zelto::Test {
namespace {

// With every option switched on, these steps hold options that contradict each other or the data they keep, and a
// first reading in the newer form settles them: print restoring settings it does not keep gets the default settings,
// training from a file whose source choice says otherwise follows the choice, and a sliding window without its
// tool-call count gets 0.
const std::set<int> kSettledByReading = {43, 213, 220};

class EveryStepTest : public StepXMLFixture {
protected:
    /// The index of a new step with the options a new one has, or with every option it can have.
    int NewStep(int id, bool everyOption) {
        ScriptStep& step = AddStep(static_cast<StepId>(id), true);
        if (!everyOption) return mList->GetCount() - 1;
        step.SetFlag(ScriptStep::GetApplicableOptions(static_cast<StepId>(id), true), true);
        if (kSettledByReading.contains(id)) {
            NewDocument(kNewerVersion);
            Read(Write(mList->GetCount() - 1));
        }
        return mList->GetCount() - 1;
    }
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        return parameters ? Render(parameters) : std::string();
    }
};

// Every step, with the options a new one has and with every option it can have, is written and read in both forms,
// and its copy writes the same parameters again.
TEST_F(EveryStepTest, EveryStepComesBackInBothForms) {
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool everyOption : {false, true}) {
            for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
                const int original = NewStep(id, everyOption);
                const int16_t signedId = (*mList)[original].GetSignedID();
                NewDocument(version);
                const std::string where =
                    std::to_string(id) + (everyOption ? " every option " : " defaults ") + unistring(version).ToUTF8();
                TF_XML_Result* written = Write(original);
                ASSERT_TRUE(written) << where;
                EXPECT_EQ(Read(written).GetSignedID(), signedId) << where;
                EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)), Parameters(written)) << where;
            }
        }
    }
}

// A step that the older form carries loses nothing in it: its copy writes the same newer parameters as the step.
TEST_F(EveryStepTest, TheOlderFormLosesNothingOfTheStepsItCarries) {
    for (int id = 1; id < kStepIdCount; ++id) {
        if (GetClassicStepParameters(static_cast<int16_t>(id)).empty()) continue;
        for (const bool everyOption : {false, true}) {
            const int original = NewStep(id, everyOption);
            const std::string where = std::to_string(id) + (everyOption ? " every option" : " defaults");
            NewDocument(kNewerVersion);
            const std::string newer = Parameters(Write(original));
            NewDocument(kOlderVersion);
            Read(Write(original));
            NewDocument(kNewerVersion);
            EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)), newer) << where;
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
