/*
 * Evaluates hide conditions and the active segment of a button bar against the current record of a
 * window. The fixture places a bar with three segments, adds records and sets conditions, and the
 * tests then change a calculation or the window's mode and ask again. Two segments have names that
 * differ only in case, and the bar has a condition that would hide it, so the tests can tell whose
 * condition and which name decided.
 */
#include "ObjectFixture.h"
#include "engine/session/TFWindowModel.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

/// A button bar on the customers' layout, shown in a window on Ada of London.
class ObjectsInWindowTest : public testing::Test, public SessionFixture {
protected:
    // The members below are set up before this body runs and in the order of their declaration, so
    // the store has to come before the bar and the bar before its segments.
    ObjectsInWindowTest() {
        AddSampleRecords();
        one.SetObjectName(u"one");
        two.SetObjectName(u"Two");
        again.SetObjectName(u"two");
        Must(one.SetHideConditionCalcText(Text(u"Customers::City = \"London\"")));
        // This hides the bar on any record.
        Must(bar.SetHideConditionCalcText(Text(u"1")));
    }

    std::vector<HBAbstractKey> Visible() {
        // The list starts with a key that belongs to no segment, so a call that appends without
        // clearing would fail the comparisons.
        std::vector<HBAbstractKey> visible{LayoutObject::kNoObjectKey};
        bar.GetVisibleSegments(visible, Window(), &Window().GetRecordCursor(), nullptr);
        return visible;
    }
    HBAbstractKey Active() { return bar.EvaluateActiveSegment(Window(), &Window().GetRecordCursor(), nullptr); }

    LayoutObjectStore& store = Window().GetLayout().GetObjectStore();
    SegmentedBarLayoutObject& bar = Place<SegmentedBarLayoutObject>(store.GetRoot(), {300, 10, 300, 30});
    ScriptStepButtonLayoutObject& one = Place<ScriptStepButtonLayoutObject>(bar);
    PopoverButtonLayoutObject& two = Place<PopoverButtonLayoutObject>(bar);
    ScriptStepButtonLayoutObject& again = Place<ScriptStepButtonLayoutObject>(bar);
};

TEST_F(ObjectsInWindowTest, HideConditionsGoByTheRecordTheModeAndTheContainers) {
    ASSERT_EQ(Evaluate(u"Customers::City", &Window()), "London");
    // The bar's own condition does not count for the segments that it lists.
    EXPECT_EQ(Visible(), (std::vector{two.GetKey(), again.GetKey()}));
    EXPECT_FALSE(one.IsObjectVisibleBasedOnHideCondition(Window(), &Window().GetRecordCursor(), nullptr, false));
    EXPECT_TRUE(two.IsObjectVisibleBasedOnHideCondition(Window(), &Window().GetRecordCursor(), nullptr, false));
    // The last argument brings in the containers. The segment has no condition of its own, but the
    // bar around it is hidden.
    EXPECT_FALSE(two.IsObjectVisibleBasedOnHideCondition(Window(), &Window().GetRecordCursor(), nullptr, true));

    Must(one.SetHideConditionCalcText(Text(u"Customers::City = \"Helsinki\"")));
    EXPECT_EQ(Visible(), (std::vector{one.GetKey(), two.GetKey(), again.GetKey()}));
    Must(one.SetHideConditionCalcText(Text(u"1")));
    EXPECT_EQ(Visible(), (std::vector{two.GetKey(), again.GetKey()}));

    // In layout mode hide conditions are ignored, even the constant one on the bar, since hidden
    // objects must remain editable.
    Must(Window().SetUserMode(UserMode::kLayout));
    EXPECT_EQ(Visible().size(), 3u);
    EXPECT_TRUE(two.IsObjectVisibleBasedOnHideCondition(Window(), &Window().GetRecordCursor(), nullptr, true));
}

TEST_F(ObjectsInWindowTest, TheActiveSegmentIsTheFirstButtonOfTheCalculatedName) {
    bar.SetActiveSegmentKey(again.GetKey());
    // The stored key is a separate setting. Without a calculation the evaluation finds no active
    // segment, even though the key is set.
    EXPECT_EQ(Active(), LayoutObject::kNoObjectKey);

    const struct {
        const char16_t* formula;
        HBAbstractKey active;
    } cases[] = {
        {u"If ( Customers::City = \"London\" ; \"TWO\" ; \"one\" )", two.GetKey()},
        {u"If ( Customers::City = \"Paris\" ; \"TWO\" ; \"one\" )", one.GetKey()},
        {u"\"three\"", LayoutObject::kNoObjectKey},
        {u"\"\"", LayoutObject::kNoObjectKey},
    };
    for (const auto& [formula, active] : cases) {
        Must(bar.SetActiveSegmentCalcText(Text(formula)));
        EXPECT_TRUE(bar.HasSegmentedBarFlag(SegmentedBarLayoutObject::kSegmentedBarFlagActiveSegmentCalc));
        // Names match regardless of case and the first match wins, so TWO finds the second segment
        // and not the third. The first segment can be active although its condition hides it on
        // this record.
        EXPECT_EQ(Active(), active) << Text(formula).GetString().ToUTF8();
    }

    // An empty text removes the calculation and its flag, while the stored key survives.
    Must(bar.SetActiveSegmentCalcText(Text(u"")));
    EXPECT_FALSE(bar.HasSegmentedBarFlag(SegmentedBarLayoutObject::kSegmentedBarFlagActiveSegmentCalc));
    EXPECT_EQ(Active(), LayoutObject::kNoObjectKey);
    EXPECT_EQ(bar.GetActiveSegmentKey(), again.GetKey());
}

}  // namespace
}  // namespace Zelto::Test
