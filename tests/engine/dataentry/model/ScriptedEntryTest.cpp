/*
 * Runs scripts that replace or delete records in bulk and checks both what the script notes and
 * what the file holds afterwards. A replace carries its settings inside the step, saved there
 * before the script runs. The resulting column is read through another session, so it shows what
 * reached the file and not just what the script's own session sees.
 */
#include "engine/dataentry/ReplaceSettings.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

class ScriptedEntryTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    ScriptedEntryTest() { AddSampleRecords(); }

    void AddReplace(ScriptWriter& writer, const unistring& formula) {
        ReplaceSettings settings;
        settings.kind = ReplaceSettings::Kind::kCalculation;
        settings.table = customers.occurrence;
        settings.SetCalcFormulaText(Text(formula));
        writer.Add(StepId::kReplaceFieldContents).Field(customers.city).Flag(StepFlag::kNoInteract);
        writer.With([&](ScriptStep& step, ScriptStepList& list) { settings.SaveSettings(list, step); });
    }
};

TEST_F(ScriptedEntryTest, AReplaceStepUsesItsStoredSettings) {
    ScriptWriter writer = Script();
    writer.Add(StepId::kReplaceFieldContents).Field(customers.city).Flag(StepFlag::kNoInteract).NoteError();
    AddReplace(writer, u"Upper(Name)");
    // The first step has no saved settings and notes 406; the second has them, notes 0 and does
    // the replacing.
    EXPECT_EQ(Run(writer.NoteError()), "406 0");
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.city), (Texts{"ADA", "GRACE", "LINUS"}));
}

TEST_F(ScriptedEntryTest, BulkWorkInATransactionStandsOrFallsWithIt) {
    const TFFileUser& other = OpenInNewSession();
    ScriptWriter reverted = Script();
    AddReplace(reverted.Add(StepId::kOpenTransaction), u"\"Oslo\"");
    reverted.Note(u"Customers::City").Add(StepId::kDeleteAllRecords).Flag(StepFlag::kNoInteract).NoteError();
    // The script itself reads Oslo before the abort, while the other session finds the three old
    // cities afterwards.
    EXPECT_EQ(Run(reverted.Add(StepId::kAbortTransaction).Add(StepId::kCommitTransaction)), "Oslo 0");
    EXPECT_EQ(GetColumn(other, customers.city), (Texts{"London", "London", "Helsinki"}));

    ScriptWriter committed = Script();
    committed.Add(StepId::kOpenTransaction).Add(StepId::kDeleteAllRecords).Flag(StepFlag::kNoInteract);
    EXPECT_EQ(Run(committed.Add(StepId::kCommitTransaction).NoteError()), "0");
    EXPECT_EQ(GetColumn(other, customers.city), Texts{});
}

}  // namespace
}  // namespace Zelto::Test
