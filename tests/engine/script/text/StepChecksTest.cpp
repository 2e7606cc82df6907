/*
 * Puts script steps through their option checks, first with an option left out or broken and then
 * with it filled in, and compares the Error that comes back. A step lives in mList and is changed
 * in place between checks, so the order of calls within a case matters. The checks for single
 * options say what is wrong, while HasProblemInOptions and GetProblemStepIndexes only tell that a
 * step has a problem and where it stands in its script.
 */
#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "strings/common.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using StepChecksTest = Test::StepFixture;

TEST_F(StepChecksTest, AStepWithoutOptionsHasNoProblem) {
    EXPECT_FALSE(AddStep(StepId::kShowAllRecords).HasProblemInOptions(*mList));
}

TEST_F(StepChecksTest, AScriptListsTheStepsWithProblems) {
    const HBAbstractKey key = AddScript(u"Flawed", {StepId::kShowAllRecords, StepId::kIf, StepId::kEndIf});
    TFScript script(Scripts(), key);
    // Indexes count from zero: kShowAllRecords at 0 and kEndIf at 2 pass, and kIf at 1 has no
    // condition, which leaves {1}.
    EXPECT_EQ(script.GetProblemStepIndexes(), std::vector<int16_t>{1});
}

TEST_F(StepChecksTest, AConditionMustBeGiven) {
    ScriptStep& step = AddStep(StepId::kIf);
    EXPECT_EQ(step.CheckIfCalculation(*mList), Error::kCommandInvalid);
    EXPECT_TRUE(step.HasProblemInOptions(*mList));
    SetFormula(step, 0, u"1 = 1");
    EXPECT_EQ(step.CheckIfCalculation(*mList), Error::kNone);
    EXPECT_FALSE(step.HasProblemInOptions(*mList));
}

TEST_F(StepChecksTest, CalculationsThatAreMissingEmptyOrOnlyACommentAreReported) {
    ScriptStep& step = AddStep(StepId::kSetDataFilePosition);
    // A slot without a formula and a slot whose formula holds only a comment are told apart:
    // kCalculationMissing for the first, kEmptyResult for the second.
    EXPECT_EQ(step.CheckCalculation(*mList, 0, false), Error::kCalculationMissing);
    SetFormula(step, 0, u"/* just a note */");
    EXPECT_EQ(step.CheckCalculation(*mList, 0, false), Error::kEmptyResult);
    SetFormula(step, 0, u"$file");
    EXPECT_EQ(step.CheckCalculation(*mList, 0, false), Error::kNone);
    // Slot 1 has no formula yet, but CheckCalculation passes it. CheckFileBasedSteps is the one
    // that reports the gap, as kEmptyResult and not as kCalculationMissing.
    EXPECT_EQ(step.CheckCalculation(*mList, 1, false), Error::kNone);
    EXPECT_EQ(step.CheckFileBasedSteps(*mList), Error::kEmptyResult) << "the position is missing";
    SetFormula(step, 1, u"3");
    EXPECT_EQ(step.CheckFileBasedSteps(*mList), Error::kNone);

    EXPECT_EQ(AddStep(StepId::kFieldCommand).CheckStandardCalculations(*mList), Error::kEmptyResult);
}

TEST_F(StepChecksTest, AScriptMustExistInItsFile) {
    const HBAbstractKey target = AddScript(u"Target");
    ScriptStep& step = AddStep(StepId::kPerformScript);
    EXPECT_EQ(step.CheckScriptReference(*mList), Error::kCommandInvalid);
    step.SetScriptKey(target);
    EXPECT_EQ(step.CheckScriptReference(*mList), Error::kNone);
    ASSERT_EQ(TFScript(Scripts(), target).Delete(), Error::kNone);
    EXPECT_EQ(step.CheckScriptReference(*mList), Error::kScriptMissing);
    // The step still holds the key of the deleted script. With kByName set, that key no longer
    // counts and the same step passes.
    step.SetFlag(StepFlag::PerformScript::kByName, true);
    EXPECT_EQ(step.CheckScriptReference(*mList), Error::kNone) << "named by a calculation";
}

TEST_F(StepChecksTest, ASelectedLayoutMustBeChosenAndExist) {
    ScriptStep& step = AddStep(StepId::kGoToLayout);
    step.SetExternalID(StepChoice::Layout::kSelected);
    EXPECT_EQ(step.CheckLayoutReference(*mList), Error::kCommandInvalid);
    step.SetLayoutKey(HBAbstractKey(12345));
    EXPECT_EQ(step.CheckLayoutReference(*mList), Error::kLayoutMissing);
    // The key 12345 stays in the step, but under kOriginal it is not held against it.
    step.SetExternalID(StepChoice::Layout::kOriginal);
    EXPECT_EQ(step.CheckLayoutReference(*mList), Error::kNone);
}

TEST_F(StepChecksTest, FieldsMustBeNamedAndStillExist) {
    const DBFieldSpec city = AddField(u"City");
    ScriptStep& step = AddStep(StepId::kSetField);
    EXPECT_EQ(step.CheckFieldReference(*mList), Error::kCommandInvalid);
    step.SetFieldSpec(city);
    EXPECT_EQ(step.CheckFieldReference(*mList), Error::kNone);
    step.SetFieldSpec({city.GetTableKey(), HBAbstractKey(4242)});
    EXPECT_EQ(step.CheckFieldReference(*mList), Error::kFieldMissing);
    // A known table with KUnknown as the field key counts as data not given, while the key 4242
    // above counts as a field that is gone.
    step.SetFieldSpec({city.GetTableKey(), KUnknown});
    EXPECT_EQ(step.CheckFieldReference(*mList), Error::kDataMissing);
}

TEST_F(StepChecksTest, FileStepsNeedAPathAndVariableStepsAName) {
    ScriptStep& exists = AddStep(StepId::kGetFileExists);
    EXPECT_EQ(exists.CheckFileBasedSteps(*mList), Error::kDataMissing);
    exists.SetUniversalPathList(*mList, {UniversalPath::FromUserEntryFormat(u"file:a.txt")}, 0);
    exists.SetFlag(StepFlag::kPath, true);
    EXPECT_EQ(exists.CheckFileBasedSteps(*mList), Error::kNone);

    ScriptStep& variable = AddStep(StepId::kSetVariable);
    EXPECT_EQ(variable.CheckForCommonIssuesInTopSteps(*mList), Error::kCommandInvalid);
    variable.SetTextData(*mList, u"$x", ScriptStep::kVariableNameSlot);
    EXPECT_EQ(variable.CheckForCommonIssuesInTopSteps(*mList), Error::kNone);
}

}  // namespace
}  // namespace Zelto
