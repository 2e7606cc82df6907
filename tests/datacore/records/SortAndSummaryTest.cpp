/*
 * Tests how a record set is sorted and how summary fields and GetSummary are computed over it. The
 * fixture's six records feed a set that is sorted, edited through Edit and read back as record ids
 * or as a column of texts. Sorting also decides the groups that summaries break on, so most
 * expected totals depend on the sort that was done just before. Later tests change rows, found
 * records or whole tables and check which orders, groups and kept results follow.
 */
#include "RecordsTest.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/records/cursor/DBSummary.h"

namespace Zelto::Test {
namespace {

using Ids = std::vector<DBRecordId>;
using Summary = DBField::SummaryDef;
using Operation = Summary::Operation;

// The records get the ids 1 to 6 in the order listed, and the expected ids in the tests rest on
// that. The amounts add up to 45, with record 5 having none. The set is created before the
// constructor's body adds the records, so it has to take in rows that come later.
class SortAndSummaryTest : public RecordsTest {
protected:
    SortAndSummaryTest() {
        for (const auto& [who, number] :
             {std::pair("b", "10"), {"Ä", "2"}, {"", "4"}, {"b", "20"}, {"ä", ""}, {"z", "9"}}) {
            AddRecord(File(), {{name, who}, {amount, number}});
        }
    }

    // The fields are named Summary1, Summary2 and so on in the order of the calls, and formulas in
    // the tests refer to them by these names. The operand is the amount in each case; aux is the
    // field to restart by, to weight with or to take the fraction within, depending on operation
    // and flags.
    DBFieldSpec AddSummary(Operation operation, uint8_t flags = 0, const DBFieldSpec& aux = {}) {
        return AddField(File(), people, unistring(u"Summary").AppendNumber(++mSummaries), Type::kNumber,
                        [&](DBField& field) {
                            field.SetFieldType(DBField::FieldType::kSummary);
                            field.SetSummaryDef({operation, flags, {KUnknown, amount.GetFieldKey()}, aux});
                        });
    }

    Ids SortedBy(const SortEntry& entry, bool blanksLast = false) {
        DBSortSpec spec{entry};
        spec.SetBlanksLast(blanksLast);
        Must(set->Sort(spec));
        return set->GetOrderedIds();
    }

    // Storing the text does not tell the set by itself, so AdjustOrder passes on which record and
    // which field changed. The rows stay where they are until UpdateOrder is called.
    void Edit(DBRecordId id, const DBFieldSpec& field, const std::string& text) {
        EditRecord(File(), Key(id), {{field, text}});
        const DBField member(File(), field);
        set->AdjustOrder(kDBAttnModify, set->GetTableProxy(), DBRidList{id}, &member);
    }

    const std::shared_ptr<DBResultSet> set = All();

private:
    int mSummaries = 0;
};

TEST_F(SortAndSummaryTest, SortsInEachOrder) {
    SortEntry byName(name);
    // The blank name comes first, then both spellings of the umlaut, the two "b" and "z". Names
    // that compare equal keep the order of their ids: 2 before 5 and 1 before 4.
    EXPECT_EQ(SortedBy(byName), (Ids{3, 2, 5, 1, 4, 6}));
    EXPECT_EQ(SortedBy(byName, true), (Ids{2, 5, 1, 4, 6, 3}));
    // The amounts compare as numbers, 20, 10, 9, 4, 2 and none; as texts, 9 would come first.
    EXPECT_EQ(SortedBy(SortEntry(amount, SortOrder::kDescending)), (Ids{4, 1, 6, 3, 2, 5}));
    // Swedish puts the umlaut behind z, so records 2 and 5 move to the end.
    byName.language = Locale::GetTypeFromISO639_1(u"sv");
    EXPECT_EQ(SortedBy(byName), (Ids{3, 1, 4, 6, 2, 5}));

    SortEntry listed(name, SortOrder::kByValueList), given({people, KNull}, SortOrder::kPredefined);
    listed.valueList = AddValueList(File(), u"Order", u"Z\rb");
    // "Z" in the list also matches "z". Names that the list lacks follow those it has, and the
    // blank one still goes last.
    EXPECT_EQ(SortedBy(listed, true), (Ids{6, 1, 4, 2, 5, 3}));
    given.values = u"5\r1\r3\r";
    // Records that the given ids leave out follow in the order of their ids.
    EXPECT_EQ(SortedBy(given), (Ids{5, 1, 3, 2, 4, 6}));

    SortEntry byTotal(name, SortOrder::kDescending);
    byTotal.summaryField = AddSummary(Operation::kTotal);
    // The groups are ordered by their totals and not by name: "b" has 30, "z" 9, the blank name 4
    // and the umlaut 2.
    EXPECT_EQ(SortedBy(byTotal), (Ids{1, 4, 6, 3, 2, 5}));
    // A sort by an unknown field must fail without replacing the sort that is in force.
    EXPECT_EQ(set->Sort({SortEntry({people, Key(99)})}), Error::kSortOrderInvalid);
    EXPECT_EQ(set->GetSortSpec(), DBSortSpec{byTotal});
}

TEST_F(SortAndSummaryTest, RowsMoveOnlyWhenTheOrderIsUpdated) {
    DBSortSpec spec{SortEntry(name), SortEntry(amount)};
    ASSERT_FALSE(set->Sort(spec));
    Edit(6, name, "b");
    AddRecord(File(), {{name, "a"}});
    // Record 6 is now a "b" but keeps its place, and the new record is put at the end.
    EXPECT_EQ(set->GetOrderedIds(), (Ids{3, 5, 2, 1, 4, 6, 7}));
    EXPECT_TRUE(set->UpdateOrder());
    // "a" goes before the umlaut, and record 6 with its 9 goes before the 10 and 20 of the other
    // two "b". A second update finds nothing to move.
    EXPECT_EQ(set->GetOrderedIds(), (Ids{3, 7, 5, 2, 6, 1, 4}));
    EXPECT_FALSE(set->UpdateOrder());
    DBRecordCursor cursor(set, Key(6));
    // The second level breaks on name and amount together. Record 6 is the only "b" with 9, so its
    // group ends with it.
    cursor.SetBreakRange(2, 2);
    EXPECT_FALSE(cursor.GetNext());

    spec.SetMaintain(false);
    ASSERT_FALSE(set->Sort(spec));
    // With 21 the record is still the last "b", so the set stays sorted. With 0 it belongs before
    // record 6, but an order that is not maintained only becomes partly sorted and the record
    // stays at the end.
    Edit(4, amount, "21");
    set->UpdateOrder();
    EXPECT_TRUE(set->IsSorted());
    Edit(4, amount, "0");
    EXPECT_TRUE(set->UpdateOrder());
    EXPECT_EQ(set->GetRowOrder(), DBRowSet::RowOrder::kPartlySorted);
    EXPECT_EQ(set->GetOrderedIds().back(), 4u);
}

TEST_F(SortAndSummaryTest, SummarizesTheSetAGroupOrUpToARecord) {
    // Sorted by name, the amounts are 4 | 2, none | 10, 20 | 9; the cursor is on the 10.
    SortedBy(SortEntry(name));
    // The three results are for the whole set, for the "b" group and for the record with the 10.
    // The running total up to the end of the group is 4 + 2 + 10 + 20 = 36, and up to the record
    // 16. The weighted average is 601 / 45 = 13.356. The squared deviations from 9 add up to 196,
    // which gives 7 when divided by 4 and 6.261 when divided by 5. A fraction is 10 / 45 = 0.222,
    // or 10 / 30 = 0.333 within the group.
    const struct {
        DBFieldSpec field;
        Texts grandGroupAndRecord;
    } cases[] = {
        {AddSummary(Operation::kTotal), {"45", "30", "45"}},
        {AddSummary(Operation::kTotal, Summary::kRunning), {"45", "36", "16"}},
        {AddSummary(Operation::kTotal, Summary::kRunning | Summary::kRestartPerGroup, name), {"45", "30", "10"}},
        {AddSummary(Operation::kCount), {"5", "2", "5"}},
        {AddSummary(Operation::kAverage), {"9", "15", "9"}},
        {AddSummary(Operation::kAverage, Summary::kVariant, amount), {"13.356", "16.667", "13.356"}},
        {AddSummary(Operation::kMinimum), {"2", "10", "2"}},
        {AddSummary(Operation::kMaximum), {"20", "20", "20"}},
        {AddSummary(Operation::kStandardDeviation), {"7", "7.071", "7"}},
        {AddSummary(Operation::kStandardDeviation, Summary::kVariant), {"6.261", "5", "6.261"}},
        {AddSummary(Operation::kFraction), {"1", "0.667", "0.222"}},
        {AddSummary(Operation::kFraction, Summary::kVariant, name), {"1", "1", "0.333"}},
        {AddSummary(Operation::kList), {"4\r2\r10\r20\r9", "10\r20", "4\r2\r10\r20\r9"}},
    };
    const DBRecordCursor cursor(set, Key(1));
    for (const auto& [field, expected] : cases) {
        Texts results;
        for (const uint16_t level : {DBSummary::kGrandTotal, uint16_t{1}, DBSummary::kNoLevel}) {
            DBData value;
            ASSERT_FALSE(DBSummary::GetData(value, cursor, field, level));
            if (value.GetDataType() == Type::kNumber) value.SetAsNumber(value.GetAsNumber().Round(3));
            results.push_back(value.GetAsUTF8());
        }
        EXPECT_EQ(results, expected) << field;
    }
    // The record without an amount repeats the 6 of the one before it.
    EXPECT_EQ(GetColumn(set, cases[1].field), (Texts{"4", "6", "6", "16", "36", "45"}));

    DBRecordCursor editing = cursor;
    ASSERT_FALSE(PutText(transaction, editing, amount, "11"));
    // The pending 11 counts at once. Excluding two records from the cursor on takes out 11 and 20
    // and leaves 4 + 2 + 9 = 15.
    EXPECT_EQ(GetText(cursor, cases[0].field), "46");
    set->Exclude(cursor, 2);
    EXPECT_EQ(GetText(cursor, cases[0].field), "15");
    const HBAbstractKey namesakes = AddOccurrence(File(), u"Namesakes", kFirstTable);
    Relate(File(), name, {namesakes, name.GetFieldKey()});
    // The relation finds both "b" by name, whether or not the set still has them: 11 + 20 = 31.
    EXPECT_EQ(GetText(cursor, {namesakes, cases[0].field.GetFieldKey()}), "31");
}

TEST_F(SortAndSummaryTest, GetSummaryGivesTheSummaryOverTheGroupOfTheBreakFieldInTheSortedSet) {
    AddSummary(Operation::kTotal);
    const DBFieldSpec byName =
        AddCalculatedField(File(), people, u"ByName", Type::kNumber, u"GetSummary ( Summary1 ; Name )");
    const DBFieldSpec whole =
        AddCalculatedField(File(), people, u"Whole", Type::kNumber, u"GetSummary ( Summary1 ; Summary1 )");
    // A set that is not sorted by the break field has no groups of it; the summary field as its own break field
    // stands for the whole set.
    EXPECT_EQ(GetColumn(set, byName), Texts(6, ""));
    EXPECT_EQ(GetColumn(set, whole), Texts(6, "45"));
    // Sorted by name, the amounts are 4 | 2, none | 10, 20 | 9.
    SortedBy(SortEntry(name));
    EXPECT_EQ(GetColumn(set, byName), (Texts{"4", "2", "2", "30", "30", "9"}));
    DBSortSpec byNameAndAmount{SortEntry(name), SortEntry(amount)};
    Must(set->Sort(byNameAndAmount));
    // The name is still the first sort field, so a second one inside it leaves the groups as they
    // were.
    EXPECT_EQ(GetColumn(set, byName), (Texts{"4", "2", "2", "30", "30", "9"}));
    SortedBy(SortEntry(amount));
    EXPECT_EQ(GetColumn(set, byName), Texts(6, ""));

    // Its arguments are a summary field and a field, as they are written.
    DBCalcFormula formula(File());
    EXPECT_EQ(formula.Set(u"GetSummary ( Amount + 1 ; Name )", people), Error::kCalcSummaryFieldExpected);
    EXPECT_EQ(formula.Set(u"GetSummary ( Summary1 ; Name & \"\" )", people), Error::kCalcInvalidBreakField);
    EXPECT_EQ(formula.Set(u"GetSummary ( Summary1 ; Name )", people), Error::kNone);
}

TEST_F(SortAndSummaryTest, GetSummaryFollowsTheGroupsAsTheRowsOfTheSetChange) {
    AddSummary(Operation::kTotal);
    const DBFieldSpec byName =
        AddCalculatedField(File(), people, u"ByName", Type::kNumber, u"GetSummary ( Summary1 ; Name )");
    const DBFieldSpec byAmount =
        AddCalculatedField(File(), people, u"ByAmount", Type::kNumber, u"GetSummary ( Summary1 ; Amount )");
    // Sorted by name, the amounts are 4 | 2, none | 10, 20 | 9.
    Must(set->Sort({SortEntry(name), SortEntry(amount)}));
    EXPECT_EQ(GetColumn(set, byName), (Texts{"4", "2", "2", "30", "30", "9"}));
    EXPECT_EQ(GetColumn(set, byAmount), (Texts{"4", "", "2", "10", "20", "9"}));
    set->Exclude(DBRecordCursor(set, Key(6)));
    EXPECT_EQ(GetColumn(set, byName), (Texts{"4", "2", "2", "30", "30"}));
    Edit(2, name, "b");
    EXPECT_TRUE(set->UpdateOrder());
    // The ids stand as before, yet UpdateOrder reports a change: record 2 has moved from the
    // umlaut's group to "b", whose total becomes 2 + 10 + 20 = 32.
    EXPECT_EQ(set->GetOrderedIds(), (Ids{3, 5, 2, 1, 4}));
    EXPECT_EQ(GetColumn(set, byName), (Texts{"4", "", "32", "32", "32"}));
    EXPECT_EQ(GetColumn(set, byAmount), (Texts{"4", "", "2", "10", "20"}));

    // A few groups of many rows each: every row has its group's total.
    int totals[3] = {};
    for (int record = 0; record < 300; ++record) {
        AddRecord(File(), {{name, "g" + std::to_string(record % 3)}, {amount, std::to_string(record % 7)}});
        totals[record % 3] += record % 7;
    }
    // A new set of the whole table has record 6 again, hence the 9 at the end; the three "g"
    // groups lie between "b" and "z".
    const auto many = All();
    Must(many->Sort({SortEntry(name)}));
    Texts expected{"4", "", "32", "32", "32"};
    for (const int total : totals) expected.insert(expected.end(), 100, std::to_string(total));
    expected.push_back("9");
    EXPECT_EQ(GetColumn(many, byName), expected);
}

TEST_F(SortAndSummaryTest, KeepsASummaryOfStoredValuesUntilTheirTableChanges) {
    const DBFieldSpec total = AddSummary(Operation::kTotal);
    const DBFieldSpec doubled =
        AddCalculatedField(File(), people, u"Doubled", Type::kNumber, u"Amount * 2", DBField::kUnstored);
    const DBFieldSpec totalOfDoubled = AddField(File(), people, u"DoubledTotal", Type::kNumber, [&](DBField& field) {
        field.SetFieldType(DBField::FieldType::kSummary);
        field.SetSummaryDef({Operation::kTotal, 0, {KUnknown, doubled.GetFieldKey()}, {}});
    });
    const HBAbstractKey notes = AddTable(File(), u"Notes");
    const DBFieldSpec text = AddField(File(), notes, u"Text");
    const DBRecordCursor cursor(set, Key(1));
    // These two reads compute the summaries while that is still allowed, so that there are results
    // to keep.
    EXPECT_EQ(GetText(cursor, total), "45");
    EXPECT_EQ(GetText(cursor, totalOfDoubled), "90");

    // With summaries held back, one that is not kept reads as empty.
    File().GetSession()->SetAllowSummaryDisable(true);
    File().GetSession()->SetSummariesEnabled(false);
    const auto kept = [&cursor](const DBFieldSpec& field) {
        DBData value;
        Must(DBSummary::GetData(value, cursor, field, DBSummary::kGrandTotal, true));
        return value.GetAsUTF8();
    };
    AddRecord(File(), {{text, "elsewhere"}});
    EXPECT_EQ(kept(total), "45");
    // A formula may read any table, so its summary is computed again after any change.
    EXPECT_EQ(kept(totalOfDoubled), "");

    DBRecordCursor editing = cursor;
    Must(PutText(transaction, editing, amount, "11"));
    // Even an uncommitted change to the table makes the kept total unusable.
    EXPECT_EQ(kept(total), "");
    File().GetSession()->SetSummariesEnabled(true);
    EXPECT_EQ(GetText(cursor, total), "46");
    transaction.Abort();
    EXPECT_EQ(GetText(cursor, total), "45");
    EditRecord(File(), Key(1), {{amount, "12"}});
    EXPECT_EQ(GetText(cursor, total), "47");
}

}  // namespace
}  // namespace Zelto::Test
