#include <gtest/gtest.h>

#include "datacore/plugin/DBPlugIn.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using Kind = ScriptStep::ExternalInfo::ParameterKind;

constexpr QuadChar kTestPlugIn{"Tstp"};
constexpr int16_t kJoin = 5;
constexpr uint32_t kHasTarget = StepFlag::kOption;

class PlugInStepTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    PlugInStepTest() {
        // Joins what it is given; a first parameter "fail" fails with a message of its own.
        Must(DBPlugIn::RegisterScriptStep(
            kTestPlugIn, kJoin, {.name = u"Join"},
            [](int16_t, const DBExpressionEnv&, const std::vector<DBData>& parameters, DBData& result) -> Error {
                unistring text = unistring::NumToString(static_cast<int64_t>(parameters.size()));
                for (const DBData& parameter : parameters) text += u"|" + parameter.GetAsUnistring();
                if (!parameters.empty() && parameters[0].GetAsUnistring() == u"fail") {
                    result = DBData::FromText(u"it broke");
                    return Error::kFirstPluginError;
                }
                result = DBData::FromText(text);
                return {};
            }));
    }
    ~PlugInStepTest() override { DBPlugIn::UnRegisterScriptStep(kTestPlugIn, kJoin); }

    ScriptWriter& Join(ScriptWriter& script, std::array<Kind, 10> kinds, const unistring& first) {
        return script.Add(StepId::kPlugIn).Calc(first).With([&](ScriptStep& step, ScriptStepList& list) {
            step.SetPlugInID(kTestPlugIn);
            step.SetExternalID(kJoin);
            step.SetExternalInfo(list, {.plugInID = kTestPlugIn, .parameterKinds = kinds});
        });
    }
};

TEST_F(PlugInStepTest, PassesItsParametersAndStoresTheResult) {
    ScriptWriter script = Script();
    Join(script, {Kind::kCalculation, Kind::kNone, Kind::kBoolean}, u"\"a\"")
        .Flag(kHasTarget | (0x8000u << 2))
        .Variable(u"$result")
        .NoteError()
        .Note(u"$result");
    Join(script, {}, u"\"a\"").Flag(kHasTarget).Variable(u"$none").Note(u"$none");
    // Without a target the result goes nowhere.
    Join(script, {Kind::kCalculation}, u"\"b\"").NoteError();
    Join(script, {Kind::kCalculation}, u"\"fail\"").Flag(kHasTarget).Variable(u"$result");
    script.Note(u"Get(LastError) & \" \" & Get(LastErrorDetail)").Note(u"$result");

    EXPECT_EQ(Run(script), "0 3|a||1 0 0 1552 it broke 3|a||1");
}

}  // namespace
}  // namespace Zelto::Test
