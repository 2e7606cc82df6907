/*
 * Checks how a list view is broken into part instances (summary parts and one body per record)
 * over a small sorted found set. Each test opens a window through the shared fixture, then
 * rebuilds, extends or walks the run and compares it with short names such as "LS 2".
 * LVPartInstanceManager keeps the current stretch of the run, and ListViewPartInstanceListIter
 * moves that stretch along as it steps. MultiPartIter is set up from the window alone and counts
 * through the same run without the manager's list. The window has to be open and sorted before any
 * of them is used.
 */
#include "datacore/schema/DBSortSpec.h"
#include "engine/dataentry/display/FieldDisplay.h"
#include "engine/dataentry/display/LVPartInstanceManager.h"
#include "engine/dataentry/display/ListViewPartInstanceListIter.h"
#include "engine/dataentry/display/MultiPartIter.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

/// Heights that tell the parts apart in any sum.
constexpr Coord kLeadingGrandHeight = 10;
constexpr Coord kLeadingSubHeight = 20;
constexpr Coord kBodyHeight = 30;
constexpr Coord kTrailingSubHeight = 40;
constexpr Coord kTrailingGrandHeight = 50;

// Maps a part type to the short name used in the expected runs. The empty body is not a part of
// the layout but has a type value of its own, so it can sit in the same table.
struct PartName {
    PartType type;
    const char* name;
};
constexpr PartName kPartNames[] = {
    {PartType::kLeadingGrandSummary, "LG"},
    {PartType::kLeadingSubSummary, "LS"},
    {PartType::kBody, "B"},
    {PartType::kTrailingSubSummary, "TS"},
    {PartType::kTrailingGrandSummary, "TG"},
    {LVPartInstanceDescription::kEmptyBody, "E"},
};

/// A list of the customers with a grand summary and a sub-summary by city above and below, sorted by city: Linus of
/// Helsinki is row 1, Ada and Grace of London rows 2 and 3.
class ListViewTest : public DataEntryFixture {
protected:
    /// `edit` changes the layout before the window opens on it.
    void Open(const std::function<void(LayoutBuilder&)>& edit = {}) {
        // No body is added here, yet the expected runs rely on the layout having one; Height()
        // gives it 30 through its default case.
        LayoutBuilder list(File(), u"List", customers.occurrence);
        list.AddPart(PartType::kLeadingGrandSummary);
        list.AddPart(PartType::kLeadingSubSummary, customers.city);
        list.AddPart(PartType::kTrailingSubSummary, customers.city);
        list.AddPart(PartType::kTrailingGrandSummary);
        list.AddText(u"Total").SetObjectName(u"total");
        const LayoutPartListIter parts = list->GetPartList();
        // Heights are set by type and not by index, so the order in which the layout keeps its
        // parts does not matter.
        for (int16_t index = 0; index < parts.GetCount(); ++index) {
            parts->ResizePart(index, Height(parts[index].GetType()), true, true);
        }
        // The callback runs after the resizing loop, so parts it adds do not get their height from
        // Height() and have to be sized by the callback itself.
        if (edit) edit(list);
        // SortBy() and the manager both use mWindow, so it has to be set before the steps that
        // follow.
        mWindow = &OpenWindow(list.Commit());
        Must(mWindow->SetViewStyle(TFLayout::ViewStyle::kList, false, false));
        SortBy({DBSortSpec::Entry(customers.city)});
        mManager = std::make_unique<LVPartInstanceManager>(*mWindow);
    }

    static Coord Height(PartType type) {
        switch (type) {
            case PartType::kLeadingGrandSummary: return kLeadingGrandHeight;
            case PartType::kLeadingSubSummary: return kLeadingSubHeight;
            case PartType::kTrailingSubSummary: return kTrailingSubHeight;
            case PartType::kTrailingGrandSummary: return kTrailingGrandHeight;
            default: return kBodyHeight;
        }
    }

    // Clears the window's top cursor once the order has changed. Tests that sort, unsort or change
    // the found set directly do the same before they rebuild or walk the run.
    void SortBy(std::initializer_list<DBSortSpec::Entry> entries) {
        const DBSortSpec spec(entries);
        Must(mWindow->GetDataEntryModel().SortRecords(false, &spec));
        mWindow->ClearTopCursor();
    }

    /// "LS 2": the kind of part and the row number.
    std::string Describe(const LVPartInstanceDescription& instance) const {
        // An instance holds only an index into the part list, so its type has to be looked up in
        // the layout. A type without an entry in the table gives "?", which shows up as a mismatch
        // in the compared run.
        const PartType type = instance.GetType(mWindow->GetLayout().GetPartList());
        const auto name = std::ranges::find(kPartNames, type, &PartName::type);
        return std::string(name != std::end(kPartNames) ? name->name : "?") + " " + std::to_string(instance.mRowNumber);
    }
    std::vector<std::string> Describe(const LVPartInstanceManager::PartInstanceList& list) const {
        std::vector<std::string> names;
        for (const auto& instance : list) names.push_back(Describe(*instance));
        return names;
    }
    std::vector<std::string> MainList() const { return Describe(mManager->GetPartInstances()); }

    // Moves a clone, so that the window's own cursor stays on its row. Rows count from 1.
    HBAbstractKey RowKey(int64_t row) const {
        auto cursor = mWindow->GetCursor().Clone();
        cursor->Get(row);
        return cursor->GetRowKey();
    }
    int16_t PartIndex(PartType type) const { return mWindow->GetLayout().GetPartList().FindPart(type); }

    using Names = std::vector<std::string>;
    Names RunWithInnerSummary(const DBFieldSpec& inner, const DBSortSpec& order);

    // A leading summary carries the number of the first row of its group and a trailing one that
    // of the last: London's are "LS 2" and "TS 3". The heights add up to 10 + 90 + 50 + 70 + 50 =
    // 270.
    const Names kWholeRun{"LG 1", "LS 1", "B 1", "TS 1", "LS 2", "B 2", "B 3", "TS 3", "TG 3"};

    // Null until Open() has run, so every test opens the list before it uses a helper. The window
    // is not owned here.
    TFWindowModel* mWindow = nullptr;
    std::unique_ptr<LVPartInstanceManager> mManager;
};

TEST_F(ListViewTest, LaysOutTheFoundSetWithItsSummaries) {
    Open();
    // Starts at the first record and fills downward. A room of 1000 exceeds the 270 of the whole
    // run, so nothing is cut.
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    EXPECT_EQ(MainList(), kWholeRun);
    EXPECT_EQ(mManager->GetTotalHeight(), Coord(270));
    // The largest record is one that is a group by itself and so carries both sub-summaries: 30 +
    // 20 + 40 = 90, as with Linus. Grand summaries are not counted.
    EXPECT_EQ(mManager->CalcMaxRecordSize(), kBodyHeight + kLeadingSubHeight + kTrailingSubHeight);

    // Each row with its sub-summaries: Linus 10 to 100, Ada 100 to 150, Grace 150 to 220.
    struct RowCase {
        int64_t row;
        Coord start;
        Coord size;
    };
    for (const RowCase& expected : {RowCase{1, 10, 90}, RowCase{2, 100, 50}, RowCase{3, 150, 70}}) {
        Coord offset;
        Coord size;
        // Without a part index the offset is that of the row's first sub-summary or body. The
        // grand summary above Linus is left out, so he starts at 10 and not at 0.
        EXPECT_TRUE(mManager->FindOffsetFromRowKey(RowKey(expected.row), offset, nullptr, false, false, &size));
        EXPECT_EQ(offset, expected.start) << expected.row;
        EXPECT_EQ(size, expected.size) << expected.row;
        EXPECT_TRUE(mManager->GetRowSize(RowKey(expected.row), size));
        EXPECT_EQ(size, expected.size) << expected.row;
    }
    Coord offset;
    // With these flags the answer is the lower edge of Linus's body, 10 + 20 + 30 = 60, not its
    // top at 30.
    const int16_t body = PartIndex(PartType::kBody);
    EXPECT_TRUE(mManager->FindOffsetFromRowKey(RowKey(1), offset, &body, true, true, nullptr));
    EXPECT_EQ(offset, Coord(60));
    EXPECT_FALSE(mManager->FindOffsetFromRowKey(HBAbstractKey::FromSerial(99), offset, nullptr, false, true, nullptr));
    // The offset is written even when the key is not found; here it is the end of the list.
    EXPECT_EQ(offset, Coord(270));
    Must(mWindow->GetDataEntryModel().SelectRow(2));
    EXPECT_TRUE(mManager->IsRowNearby(mWindow->GetCursor(), offset, nullptr));
    EXPECT_EQ(offset, Coord(100));

    struct OffsetCase {
        Coord offset;
        int64_t row;
        Coord inRow;
        Coord rowHeight;
    };
    // Unlike GetRowSize(), this lookup counts the leading grand summary as part of row 1, so its
    // height is 100 and offset 5 is 5 into it. The trailing grand summary is different: offset 260
    // lies in it and is given to row 3, 260 - 150 = 110 into the row, but the height stays 70. The
    // offset within a row can therefore exceed the row's height.
    for (const OffsetCase& expected : {OffsetCase{5, 1, 5, 100}, OffsetCase{125, 2, 25, 50}, OffsetCase{160, 3, 10, 70},
                                       OffsetCase{260, 3, 110, 70}}) {
        Coord inRow;
        Coord rowHeight;
        DBRow row;
        EXPECT_TRUE(mManager->FindRowFromOffset(mManager->GetPartInstances(), expected.offset, inRow, rowHeight, row));
        EXPECT_EQ(row, DBRow(RowKey(expected.row), expected.row)) << expected.offset;
        EXPECT_EQ(inRow, expected.inRow) << expected.offset;
        EXPECT_EQ(rowHeight, expected.rowHeight) << expected.offset;
    }
}

TEST_F(ListViewTest, KeepsOnlyWholeRowsAndExtendsFromTheEnds) {
    Open();
    // 115 has room for the grand summary and Linus, but not for the whole of Ada.
    mManager->RebuildPartInstanceList(DBRow(KBegin), 115, true);
    EXPECT_EQ(MainList(), (Names{"LG 1", "LS 1", "B 1", "TS 1"}));
    EXPECT_EQ(mManager->GetTotalHeight(), Coord(100));

    // Ada's 50 fit into the next 100, Grace's 120 do not; the list is then trimmed back to 100 from the top, instance
    // by instance.
    EXPECT_EQ(mManager->AdvancePartInstanceList(100, 100, true), -3);
    // With Ada added the list is 150 high. Dropping "LG 1", "LS 1" and "B 1" takes off 10 + 20 +
    // 30 = 60 and leaves 90. The result -3 is the number of instances dropped at the top, and the
    // top offset of 60 is their height.
    EXPECT_EQ(MainList(), (Names{"TS 1", "LS 2", "B 2"}));
    EXPECT_EQ(mManager->GetTotalHeight(), Coord(90));
    EXPECT_EQ(mManager->GetTopOffset(), Coord(60));
    EXPECT_FALSE(mManager->HasLeadingGrandSummary());

    // The remaining 120 fit into 200, and the list of 210 stays below the limit of 1000. Nothing
    // is trimmed from the top, hence 0.
    EXPECT_EQ(mManager->AdvancePartInstanceList(200, 1000, true), 0);
    EXPECT_EQ(MainList(), (Names{"TS 1", "LS 2", "B 2", "B 3", "TS 3", "TG 3"}));
    EXPECT_TRUE(mManager->HasTrailingGrandSummary());
    // Upward, what was trimmed of Linus's row comes back first, with the grand summary above it.
    EXPECT_EQ(mManager->AdvancePartInstanceList(200, 1000, false), 3);
    // The result 3 counts the instances put back in front, so "TS 1" moves from index 0 to index
    // 3. The top offset returns to 0 with them.
    EXPECT_TRUE(mManager->HasLeadingGrandSummary());
    EXPECT_EQ(MainList(), kWholeRun);
    EXPECT_EQ(mManager->GetTopOffset(), Coord(0));

    // From the end upward, the last record comes without what is below it.
    mManager->RebuildPartInstanceList(DBRow(KEnd), 1000, false);
    EXPECT_EQ(MainList(), (Names{"LG 1", "LS 1", "B 1", "TS 1", "LS 2", "B 2", "B 3"}));
}

TEST_F(ListViewTest, TheEmptyBodyFollowsTheLastRecordOnce) {
    Open();
    // Set before the rebuild, since it is the rebuild that places the empty body in the list.
    mManager->SetShowEmptyBody(true);
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    // The empty body has row number 0 and stands between the last body and the summaries that
    // close the last group.
    EXPECT_EQ(MainList(), (Names{"LG 1", "LS 1", "B 1", "TS 1", "LS 2", "B 2", "B 3", "E 0", "TS 3", "TG 3"}));
    EXPECT_TRUE(mManager->HasEmptyBody());

    const Names withEmptyBody = MainList();

    // Extending from a list that ends at the empty body, or that was cut short after it, completes the last row.
    mManager->RebuildPartInstanceList(DBRow(KEnd), 1000, false);
    EXPECT_EQ(MainList(), (Names{"LG 1", "LS 1", "B 1", "TS 1", "LS 2", "B 2", "B 3", "E 0"}));
    // The list ends at "E 0" here; extending it has to add "TS 3" and "TG 3" without a second
    // empty body.
    mManager->AdvancePartInstanceList(200, 1000, true);
    EXPECT_EQ(MainList(), withEmptyBody);
    // A view of 40 is lower than any row with its sub-summaries, so the run is cut within rows;
    // 200 holds more than one row.
    for (const Coord view : {Coord(40), Coord(200)}) {
        ListViewPartInstanceListIter iterator(*mManager, view);
        iterator.GetBegin();
        Names down;
        while (iterator.GetNext()) down.push_back(Describe(iterator.GetCurrent()));
        EXPECT_EQ(down, withEmptyBody) << view.AsInt();
        Names up;
        while (iterator.GetPrev()) up.insert(up.begin(), Describe(iterator.GetCurrent()));
        EXPECT_EQ(up, withEmptyBody) << view.AsInt();
    }
    // The iterators have moved the manager's list along, so it is built anew before offsets are
    // looked up in it.
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);

    // The empty body belongs to the row above it.
    Coord inRow;
    Coord rowHeight;
    DBRow row;
    // Grace starts at 150 and her body ends at 180, so 185 lies in the empty body. Her row is then
    // 30 + 30 + 40 = 100 high.
    EXPECT_TRUE(mManager->FindRowFromOffset(mManager->GetPartInstances(), 185, inRow, rowHeight, row));
    EXPECT_EQ(row.key, RowKey(3));
    EXPECT_EQ(rowHeight, Coord(100));
}

TEST_F(ListViewTest, WithoutASortOnTheBreakFieldThereAreOnlyBodies) {
    Open();
    // By name the order is Ada, Grace, Linus. The city is no longer a sort field, so its
    // sub-summaries have no place in the run, while the grand summaries do not depend on the sort.
    SortBy({DBSortSpec::Entry(customers.name)});
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    EXPECT_EQ(MainList(), (Names{"LG 1", "B 1", "B 2", "B 3", "TG 3"}));
    // -1 stands for no summary level at all.
    EXPECT_EQ(mManager->GetMinSummaryLevel(), -1);
    EXPECT_FALSE(mManager->HasSubsummaries());
    Must(mWindow->GetDataEntryModel().UnsortRecords());
    mWindow->ClearTopCursor();
    mManager->RebuildPartInstanceList(DBRow(KEnd), 1000, false);
    EXPECT_EQ(MainList(), (Names{"LG 1", "B 1", "B 2", "B 3"}));
}

/// Adds a sub-summary by `inner`, 5 high above and below, sorts, and names the run, marking the inner summaries "i".
ListViewTest::Names ListViewTest::RunWithInnerSummary(const DBFieldSpec& inner, const DBSortSpec& order) {
    // Both sub-summary kinds now occur twice, so the new parts are told apart from the city's by
    // their break field and not by type.
    Open([&](LayoutBuilder& list) {
        list.AddPart(PartType::kLeadingSubSummary, inner);
        list.AddPart(PartType::kTrailingSubSummary, inner);
        const LayoutPartListIter parts = list->GetPartList();
        for (int16_t index = 0; index < parts.GetCount(); ++index) {
            if (parts[index].GetBreakField().IsSameField(inner)) parts->ResizePart(index, 5, true, true);
        }
    });
    // Replaces the sort by city that Open() has made; the new order has to include `inner` for its
    // summaries to appear.
    Must(mWindow->GetDataEntryModel().SortRecords(false, &order));
    mWindow->ClearTopCursor();
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    const LayoutPartListIter parts = mWindow->GetLayout().GetPartList();
    Names names;
    for (const auto& instance : mManager->GetPartInstances()) {
        const LayoutPart& part = parts[instance->mPartIndex];
        const bool isInner = IsSubSummaryPart(part.GetType()) && part.GetBreakField().IsSameField(inner);
        names.push_back(Describe(*instance) + (isInner ? "i" : ""));
    }
    // Levels count up from the last sort field, and in both uses `inner` is that field. The
    // summary heights are 20 + 40 for the city and 5 + 5 for the inner field.
    EXPECT_EQ(mManager->GetMinSummaryLevel(), 1);
    EXPECT_EQ(mManager->GetSummaryPartsHeight(), kLeadingSubHeight + kTrailingSubHeight + 10);
    return names;
}

// Below Linus the inner summary closes before the city's; above Ada the city's opens before the inner one. Between Ada
// and Grace only the inner summaries lie.
const std::vector<std::string> kNestedRun{"LG 1", "LS 1",  "LS 1i", "B 1", "TS 1i", "TS 1", "LS 2", "LS 2i",
                                          "B 2",  "TS 2i", "LS 3i", "B 3", "TS 3i", "TS 3", "TG 3"};

// From Linus to Ada the city changes, which ends the name's group as well. From Ada to Grace only
// the name changes, so the city's summaries stay out.
TEST_F(ListViewTest, AnOuterBreakClosesAndOpensEveryLevelWithinIt) {
    // The city is level 2 and the name level 1.
    EXPECT_EQ(
        RunWithInnerSummary(customers.name, {DBSortSpec::Entry(customers.city), DBSortSpec::Entry(customers.name)}),
        kNestedRun);
}

// The name differs between Ada and Grace, so the break there is at level 2, which has no part. It
// still closes and opens level 1, and the run is the same as with two levels.
TEST_F(ListViewTest, ALevelWithoutSummariesIsPassedOver) {
    // The city is level 3, the name level 2 without a summary, and the id level 1.
    EXPECT_EQ(RunWithInnerSummary(customers.id, {DBSortSpec::Entry(customers.city), DBSortSpec::Entry(customers.name),
                                                 DBSortSpec::Entry(customers.id)}),
              kNestedRun);
}

TEST_F(ListViewTest, TheIteratorWalksTheWholeRunWithAboutOneViewKept) {
    Open();
    // Half the view is less than Grace's 120.
    ListViewPartInstanceListIter iterator(*mManager, 200);
    iterator.GetBegin();
    Names down;
    size_t mostKept = 0;
    while (iterator.GetNext()) {
        down.push_back(Describe(iterator.GetCurrent()));
        mostKept = std::max(mostKept, mManager->GetPartInstances().size());
    }
    EXPECT_EQ(down, kWholeRun);
    // Shows that the iterator drops instances behind it: the manager never holds all nine at once.
    EXPECT_LT(mostKept, kWholeRun.size());
    // Past the end the iterator stands on a marker with part index -1 and the end row, from which
    // GetPrev() can walk back.
    EXPECT_EQ(iterator.GetCurrent(), LVPartInstanceDescription(-1, DBRow(KEnd)));

    Names up;
    while (iterator.GetPrev()) up.insert(up.begin(), Describe(iterator.GetCurrent()));
    EXPECT_EQ(up, kWholeRun);
    EXPECT_EQ(iterator.GetIndex(), -1);

    // A row far from what is kept is found by rebuilding around it; a negative part is the row's first instance.
    iterator.Get(DBRow(RowKey(2), 2), -1);
    EXPECT_EQ(Describe(iterator.GetCurrent()), "LS 2");
    iterator.Get(DBRow(RowKey(2), 2), PartIndex(PartType::kBody));
    EXPECT_EQ(Describe(iterator.GetCurrent()), "B 2");
    // The list changing underneath is noticed at the next step.
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    // The iterator stood on "B 2" before the rebuild and goes on from there, although the list now
    // begins at "LG 1".
    EXPECT_TRUE(iterator.GetNext());
    EXPECT_EQ(Describe(iterator.GetCurrent()), "B 3");
}

TEST_F(ListViewTest, TheIteratorShowsEveryInstanceOfRowsTallerThanTheView) {
    Open();
    // The smallest row with its sub-summaries is Ada's with 50, so each row is taller than this
    // view.
    ListViewPartInstanceListIter iterator(*mManager, 40);
    iterator.GetBegin();
    Names down;
    while (iterator.GetNext()) down.push_back(Describe(iterator.GetCurrent()));
    EXPECT_EQ(down, kWholeRun);
    Names up;
    while (iterator.GetPrev()) up.insert(up.begin(), Describe(iterator.GetCurrent()));
    EXPECT_EQ(up, kWholeRun);
}

TEST_F(ListViewTest, EachSummaryShowsTheCountOfItsGroup) {
    // The summary field is created before Open(), so it is in place when the window opens.
    const DBFieldSpec count = AddSummaryField(File(), u"count", customers.id, DBField::SummaryDef::Operation::kCount);
    Open();
    const DBField field(File(), count);
    ListViewPartInstanceListIter iterator(*mManager, 300);
    iterator.GetBegin();
    auto cursor = mWindow->GetCursor().Clone();
    Names shown;
    while (iterator.GetNext()) {
        const LVPartInstanceDescription& instance = iterator.GetCurrent();
        // Only summary instances are checked for a value.
        if (instance.GetType(mWindow->GetLayout().GetPartList()) == PartType::kBody) continue;
        cursor->Get(instance.mRowNumber);
        DBData value;
        // The part index decides which group is counted: on the same row 1 the grand summary gives
        // 3 and the sub-summary for Helsinki gives 1.
        Must(GetFieldData(*mWindow, DrawParams(*mWindow), *cursor, field, count, instance.mPartIndex, value));
        shown.push_back(Describe(instance) + " " + value.GetAsUTF8());
    }
    // Helsinki has one customer, London two.
    EXPECT_EQ(shown, (Names{"LG 1 3", "LS 1 1", "TS 1 1", "LS 2 2", "TS 3 2", "TG 3 3"}));
}

TEST_F(ListViewTest, AnEmptyFoundSetHasOnlyItsGrandSummaries) {
    Open();
    // All the records were found until now, so finding the omitted ones leaves an empty set. The
    // grand summaries then carry row number 0.
    Must(mWindow->GetDataEntryModel().FindOmittedRecords());
    mWindow->ClearTopCursor();
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    EXPECT_EQ(MainList(), (Names{"LG 0", "TG 0"}));
    Coord offset;
    // With no row to find, the answer is still true, and the offset is just below the leading
    // grand summary.
    EXPECT_TRUE(mManager->IsRowNearby(mWindow->GetCursor(), offset, nullptr));
    EXPECT_EQ(offset, kLeadingGrandHeight);
}

TEST_F(ListViewTest, ASubSummaryIsInViewOnlyForTheRowsItBelongsTo) {
    Open();
    const TFLayout& layout = mWindow->GetLayout();
    const auto* total = &Named<TextLayoutObject>(layout, u"total");
    struct RowCase {
        int64_t row;
        bool shown;
    };
    // The text is in the trailing grand summary, which belongs to the last row only.
    for (const RowCase& expected : {RowCase{1, false}, RowCase{2, false}, RowCase{3, true}}) {
        Must(mWindow->GetDataEntryModel().SelectRow(expected.row));
        // The last argument makes the answer depend on the selected row. With false, as in the
        // check below, the text counts as in view for all three rows.
        EXPECT_EQ(DataEntryView::ObjectInView(*total, layout, mWindow, true, false, false, true), expected.shown)
            << expected.row;
        EXPECT_TRUE(DataEntryView::ObjectInView(*total, layout, mWindow, true, false, false, false));
    }
    // These answers need no list: the manager has not been rebuilt in this test. London's leading
    // sub-summary belongs to row 2, the first of its group, and not to row 3.
    EXPECT_TRUE(mManager->IsPartOfRow(DBRow(RowKey(1), 1), PartIndex(PartType::kBody)));
    EXPECT_TRUE(mManager->IsPartOfRow(DBRow(RowKey(2), 2), PartIndex(PartType::kLeadingSubSummary)));
    EXPECT_FALSE(mManager->IsPartOfRow(DBRow(RowKey(3), 3), PartIndex(PartType::kLeadingSubSummary)));
}

TEST_F(ListViewTest, MapsGrowForManyPartsAndAnswerNothingBeyondTheirEnd) {
    Open([](LayoutBuilder& list) {
        // The 300 headers push the leading sub-summary past index 255, so the map has to hold more
        // entries than one byte can number.
        for (int header = 0; header < 300; ++header) list->GetPartList()->AddPart(LayoutPart(PartType::kHeader, 1));
    });
    mManager->RebuildPartIndexMap();
    const int16_t leading = PartIndex(PartType::kLeadingSubSummary);
    ASSERT_GT(leading, 255);
    // The pair holds a leading and a trailing entry, with -1 for none: this part opens level 1 and
    // closes nothing. An index past the last part, or a negative level, answers with -1 twice.
    EXPECT_EQ(mManager->GetPartLevels(leading), (LVPartInstanceManager::LevelPair{1, -1}));
    EXPECT_EQ(mManager->GetLevelParts(1).first, leading);
    EXPECT_EQ(mManager->GetPartLevels(leading + 1000), (LVPartInstanceManager::LevelPair{-1, -1}));
    EXPECT_EQ(mManager->GetLevelParts(-1), (LVPartInstanceManager::LevelPair{-1, -1}));
    mManager->RebuildPartInstanceList(DBRow(KBegin), 1000, true);
    // The headers take up part indexes but give no instances, so the run is unchanged.
    EXPECT_EQ(MainList(), kWholeRun);
}

/// "B 3 150": the state's part, the row and the position.
std::string Where(const MultiPartIter& parts) {
    static constexpr std::pair<PartType, const char*> kNames[] = {
        {PartType::kLeadingGrandSummary, "LG"}, {PartType::kLeadingSubSummary, "LS"},    {PartType::kBody, "B"},
        {PartType::kTrailingSubSummary, "TS"},  {PartType::kTrailingGrandSummary, "TG"},
    };
    const int16_t index = parts.GetStateIndex();
    std::string name = "-";
    // Before the first part and after the last one the state index names no state, and the name
    // stays "-".
    if (index >= 0 && index < static_cast<int16_t>(parts.GetStates().size())) {
        for (const auto& [type, text] : kNames) {
            if (type == parts.GetStates()[index].mType) name = text;
        }
    }
    return name + " " + std::to_string(parts.GetRowNumber()) + " " + std::to_string(parts.GetPosition().AsInt());
}

TEST_F(ListViewTest, TheMultiPartIteratorCountsTheWholeRunWithoutKeepingIt) {
    Open();
    MultiPartIter parts(*mWindow);
    // There is no current part before the first step, so the skip fails.
    EXPECT_FALSE(parts.SkipToBodyPartOfRow(DBRow(RowKey(3), 3)));
    Names down;
    while (parts.GetRelative(1, 0, 0, false)) down.push_back(Where(parts));
    EXPECT_EQ(down, (Names{"LG 1 0", "LS 1 10", "B 1 30", "TS 1 60", "LS 2 100", "B 2 120", "B 3 150", "TS 3 180",
                           "TG 3 220"}));
    // Parts are numbered from 0, so "TG 3" was 8 and 9 is one past the end. There the row is 4,
    // one past the last, and the position is the total height.
    EXPECT_EQ(parts.GetPartNumber(), 9);
    EXPECT_EQ(Where(parts), "- 4 270");
    Names up;
    while (parts.GetRelative(-1, 0, 0, false)) up.insert(up.begin(), Where(parts));
    EXPECT_EQ(up, down);
    EXPECT_EQ(Where(parts), "- 0 0");

    parts.Reset(false);
    // After the reset a step is needed first, because the skip starts from a current part.
    ASSERT_TRUE(parts.GetRelative(1, 0, 0, false));
    EXPECT_TRUE(parts.SkipToBodyPartOfRow(DBRow(RowKey(3), 3)));
    EXPECT_EQ(Where(parts), "B 3 150");
    EXPECT_EQ(parts.GetPartNumber(), 6);
    EXPECT_EQ(parts.GetCursor().GetRowKey(), RowKey(3));
    // Jumps straight to a place given by part number, row, position and row key, which have to fit
    // together: "LS 2" is number 4 in the run and lies at 10 + 90 = 100.
    EXPECT_TRUE(parts.GetAbsolute(4, 2, 100, RowKey(2)));
    EXPECT_EQ(Where(parts), "LS 2 100");
    EXPECT_TRUE(parts.GetAbsolute(8, 3, 220, RowKey(3)));
    EXPECT_EQ(Where(parts), "TG 3 220");
}

TEST_F(ListViewTest, TheMultiPartIteratorPassesOverAnEmptyFoundSet) {
    Open();
    Must(mWindow->GetDataEntryModel().FindOmittedRecords());
    mWindow->ClearTopCursor();
    // With no records only the grand summaries are visited, so the trailing one follows directly
    // at 10. The cursor ends up at the end key, and there is no body to skip to.
    MultiPartIter parts(*mWindow);
    Names down;
    while (parts.GetRelative(1, 0, 0, false)) down.push_back(Where(parts));
    // The sub-summaries and the body are passed over, and take no room.
    EXPECT_EQ(down, (Names{"LG 0 0", "TG 0 10"}));
    EXPECT_EQ(parts.GetCursor().GetRowKey(), KEnd);
    EXPECT_FALSE(parts.SkipToBodyPartOfRow(DBRow(RowKey(1), 1)));
}

}  // namespace
}  // namespace Zelto::Test
