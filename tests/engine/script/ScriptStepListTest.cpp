/*
 * Checks how a list of script steps is edited, copied, walked and committed, and how ScanScript
 * links the blocks in it. The list tests give each comment step one letter, so the order of the
 * steps reads as a word. The scan tests build scripts from step ids and then compare the indexes
 * stored in the steps, or the error and the cursor.
 */
#include <string>

#include "engine/script/ScanScript.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using ScriptStepListTest = Test::ScriptFixture;
using enum StepId;

/// Each step's text, run together.
unistring Spell(const ScriptStepList& list) {
    unistring letters;
    for (const ScriptStep& step : list) letters += step.GetTextData(list, 0);
    return letters;
}

// Add returns the new step's index, or -1 when the list is full, so there must be room for all the
// letters.
void AddLetters(ScriptStepList& list, std::u16string_view letters) {
    for (char16_t letter : letters) list[list.Add(kComment)].SetTextData(list, unistring(1, letter), 0);
}

TEST_F(ScriptStepListTest, ReorderMovesRunsAndIgnoresWhatLiesOutside) {
    // A run moved down ends at the destination, and one moved up begins there: C goes from 2 to 5,
    // and AB with destination 6 takes places 5 and 6. A destination inside the run, a negative
    // count, or a run or destination beyond the seven steps changes nothing.
    const struct {
        int first, count, destination;
        const char16_t* result;
    } cases[] = {
        {2, 1, 5, u"ABDEFCG"}, {5, 2, 1, u"AFGBCDE"},  {0, 2, 6, u"CDEFGAB"},
        {2, 2, 3, u"ABCDEFG"}, {6, 2, 0, u"ABCDEFG"},  {-1, 2, 4, u"ABCDEFG"},
        {0, 1, 7, u"ABCDEFG"}, {3, 1, -1, u"ABCDEFG"}, {3, -2, 5, u"ABCDEFG"},
    };
    for (const auto& c : cases) {
        const auto script = BeginScript(u"Letters");
        ScriptStepList& list = *script->GetStepList();
        AddLetters(list, u"ABCDEFG");
        list.Reorder(c.first, c.count, c.destination);
        EXPECT_EQ(Spell(list), c.result) << c.first << ' ' << c.count << ' ' << c.destination;
    }
}

TEST_F(ScriptStepListTest, ADuplicateHasItsOwnDataAndIdentity) {
    const auto script = BeginScript(u"Letters");
    ScriptStepList& list = *script->GetStepList();
    AddLetters(list, u"AB");
    list.SetOwnerID(list[0].GetDataKey(), u"add-on");
    EXPECT_EQ(list.Duplicate(2), -1);
    // The copy goes to the end of the list, here index 2, not next to its original.
    ASSERT_EQ(list.Duplicate(0), 2);
    EXPECT_NE(list.GetUUID(list[2].GetDataKey()), list.GetUUID(list[0].GetDataKey()));
    // The owner stays with the original; the copy starts without one.
    EXPECT_EQ(list.GetOwnerID(list[2].GetDataKey()), u"");

    const HBAbstractKey original = list[0].GetDataKey();
    // Deleting a step also deletes its data. The copy still spells A afterwards, so it does not
    // share the original's node.
    list.Delete(0);
    EXPECT_EQ(Spell(list), u"BA");
    EXPECT_FALSE(list.GetDataPos().Exists(original));
}

TEST_F(ScriptStepListTest, OnlyACommitChangesTheStoredSteps) {
    const auto script = BeginScript(u"Letters");
    ScriptStepList& list = *script->GetStepList();
    AddLetters(list, u"ABC");
    ASSERT_EQ(script->Commit(), Error::kNone);
    // Traced on ABC: deleting the first step leaves BC, the new text makes it xC, and the added
    // step gives xCD.
    const auto edit = [&] {
        script->GetStepList()->Delete(0);
        list[0].SetTextData(list, u"x", 0);
        AddLetters(list, u"D");
        EXPECT_EQ(Spell(list), u"xCD");
    };

    ASSERT_EQ(script->Open(), Error::kNone);
    edit();
    script->Abort();
    EXPECT_EQ(Spell(*script->GetStepList()), u"ABC");

    // This time Open is not called first. The edit shows in memory and Commit reports no error,
    // but the stored steps stay ABC.
    edit();
    EXPECT_EQ(script->Commit(), Error::kNone);
    TFScript reopened(mDatabase.Reopen().GetScriptCatalog(), script->GetKey());
    EXPECT_EQ(Spell(*reopened.GetStepList()), u"ABC");

    ASSERT_EQ(reopened.Open(), Error::kNone);
    reopened.GetStepList()->Clear();
    ASSERT_EQ(reopened.Commit(), Error::kNone);
    EXPECT_EQ(reopened.GetStepList().GetCount(), 0);
}

TEST_F(ScriptStepListTest, TheIteratorStaysWithinTheList) {
    const auto script = BeginScript(u"Two", {kComment, kComment});
    ScriptStepListIter steps(*script);
    // With two steps, -1 (before the first) and 2 (past the last) are valid places. -2 is ignored,
    // so the index stays at the 2 set just before.
    for (const auto& [wanted, got] : {std::pair(-1, -1), {1, 1}, {2, 2}, {-2, 2}}) {
        steps.SetCurrentIndex(wanted);
        EXPECT_EQ(steps.GetCurrentIndex(), got);
    }
    // Index 2 is past the last step, so no breakpoint is set there.
    steps.SetBreakpoint(2, true);
    EXPECT_FALSE(steps.HasBreakpoint() || steps.GetBreakpoint(-1));
    steps.SetBreakpoint(1, true);
    EXPECT_TRUE(steps.HasBreakpoint());
    steps.ClearBreakpoints();
    EXPECT_FALSE(steps.GetBreakpoint(1));
}

using ScanScriptTest = Test::ScriptFixture;

TEST_F(ScanScriptTest, LinksEachControlStepToItsPartner) {
    const auto script = BeginScript(
        u"Blocks", {kGoToRecord, kLoop, kIf, kExitLoopIf, kElseIf, kLoop, kGoToPortalRow, kEndLoop, kElse, kGoToRecord,
                    kEndIf, kEndLoop, kOpenTransaction, kCommitTransaction, kOpenTransaction, kCommitTransaction});
    const ScriptStepListIter steps = script->GetStepList();
    ASSERT_EQ(ScanScript(steps), Error::kNone);

    const ScriptStepList& list = *steps;
    // The external id leads a step to its partner: If at 2 to Else If at 4, that to Else at 8, and
    // Else to End If at 10. A loop's two ends point at each other, and Exit Loop If at 3 points at
    // the end of its loop, 11.
    for (const auto& [step, target] :
         {std::pair(1, 11), {2, 4}, {3, 11}, {4, 8}, {5, 7}, {7, 5}, {8, 10}, {11, 1}, {12, 13}, {13, 13}, {14, 15}}) {
        EXPECT_EQ(list[step].GetExternalID(), target) << step;
    }
    // The jump slot holds a second target. Else If at 4 leads to End If at 10, and a Go to step
    // leads to the end of the innermost loop around it: 7 for step 6, 11 for step 9, and -1
    // outside a loop.
    for (const auto& [step, target] : {std::pair(0, -1), {4, 10}, {6, 7}, {9, 11}}) {
        EXPECT_EQ(list[step].GetNumericData<int32_t>(list, ScriptStep::kJumpSlot), target) << step;
    }
}

TEST_F(ScanScriptTest, ReportsWhereTheBlocksDoNotFit) {
    // A negated id is a disabled step, which closes nothing.
    constexpr auto kDisabledEndLoop = static_cast<StepId>(-static_cast<int>(kEndLoop));
    const struct {
        std::initializer_list<StepId> steps;
        int code, cursor;
    } cases[] = {
        {{}, 0, 0},
        {{kEndIf, kComment}, 3702, 1},
        {{kIf, kComment}, 3703, 2},
        {{kIf, kElse, kElseIf, kEndIf}, 3702, 3},
        {{kIf, kElse, kElse, kEndIf}, 3702, 3},
        {{kIf, kExitLoopIf, kEndIf}, 3702, 2},
        {{kLoop, kIf, kEndLoop, kEndIf}, 3702, 3},
        {{kLoop, kDisabledEndLoop}, 3703, 2},
        {{kOpenTransaction, kIf, kCommitTransaction, kEndIf}, 3702, 3},
        {{kOpenTransaction, kOpenTransaction, kComment}, 3702, 2},
        {{kOpenTransaction, kIf}, 3702, 2},
    };
    for (const auto& c : cases) {
        const auto script = BeginScript(u"Blocks", c.steps);
        int cursor = 0;
        EXPECT_EQ(ScanScript(script->GetStepList(), cursor).GetNumber(), c.code) << &c - cases;
        EXPECT_EQ(cursor, c.cursor) << &c - cases;
    }
}

TEST_F(ScanScriptTest, HandlesTheLongestAndDeepestScript) {
    const auto script = BeginScript(u"Deep");
    const ScriptStepListIter steps = script->GetStepList();
    // Reserve fills the list to its limit, so Add and Duplicate below have no room and return -1.
    ASSERT_TRUE(steps->Reserve(ScriptStepList::kMaxSteps));
    EXPECT_EQ(steps->Add(kComment), -1);
    EXPECT_EQ(steps->Duplicate(0), -1);

    for (ScriptStep& step : *steps) step.SetId(kLoop);
    EXPECT_EQ(ScanScript(steps), Error::kScriptBlockNotClosed);

    (*steps)[16383].SetId(kExitLoopIf);
    // Steps 0 to 16382 are loops and 16384 to 32766 their ends, 16383 of each around one Exit Loop
    // If. The outermost pair is therefore 0 and 32766, and the innermost end is 16384.
    for (int index = 16384; index < 32767; ++index) (*steps)[index].SetId(kEndLoop);
    ASSERT_EQ(ScanScript(steps), Error::kNone);
    ASSERT_EQ(script->Commit(), Error::kNone);
    ASSERT_EQ(script->GetStepList().GetCount(), 32767);
    EXPECT_EQ((*steps)[0].GetExternalID(), 32766);
    EXPECT_EQ((*steps)[16383].GetExternalID(), 16384);
}

}  // namespace
}  // namespace Zelto
