#include <set>
#include <string>

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

class EveryStepTest : public StepXMLFixture {
protected:
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        return parameters ? Render(parameters) : std::string();
    }
};

// With every option switched on, these steps hold options that contradict each other or the data they keep, and the
// first reading settles them: print restoring settings it does not keep gets the default settings, training from a
// file whose source choice says otherwise follows the choice, and a sliding window without its tool-call count gets 0.
const std::set<int> kSettledByReading = {43, 213, 220};

// Every step, with the options a new one has and with every option it can have, is written and read in both forms,
// and its copy writes the same parameters again.
TEST_F(EveryStepTest, EveryStepComesBackInBothForms) {
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool everyOption : {false, true}) {
            for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
                ScriptStep& step = AddStep(static_cast<StepId>(id), true);
                if (everyOption) step.SetFlag(ScriptStep::GetApplicableOptions(static_cast<StepId>(id), true), true);
                const int16_t signedId = step.GetSignedID();
                NewDocument(version);
                const std::string where =
                    std::to_string(id) + (everyOption ? " every option " : " defaults ") + unistring(version).ToUTF8();
                TF_XML_Result* written = Write(mList->GetCount() - 1);
                ASSERT_TRUE(written) << where;
                EXPECT_EQ(Read(written).GetSignedID(), signedId) << where;
                if (everyOption && kSettledByReading.contains(id)) {
                    written = Write(mList->GetCount() - 1);
                    Read(written);
                }
                EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)), Parameters(written)) << where;
            }
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
