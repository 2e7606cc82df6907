/*
 * Follows relationships through a chain of three tables and into another file: reading in sorted
 * order, finding and joining through them, creating records on the way to a field, and deleting
 * related records together. The fixture fills the tables with a few records whose ids and serial
 * numbers the tests rely on, so adding one there changes many expected values.
 */
#include "RecordsTest.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/find/DBQuery.h"
#include "datacore/records/sets/DBFilterCalc.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/schema/sources/DBFileReference.h"

namespace Zelto::Test {
namespace {

/// People have orders, which have lines; both are created and deleted through their relationships.
class RelationshipTest : public RecordsTest {
protected:
    RelationshipTest() {
        const auto owning = [](DBRelation& relation) {
            relation.SetOption(DBRelation::kCreateRight);
            relation.SetOption(DBRelation::kDeleteRight);
        };
        // Related orders come with the highest number first, and reads of a single related value
        // take the first of them.
        Relate(File(), name, customer, DBJoinPred::Type::kEqual, [&](DBRelation& relation) {
            owning(relation);
            relation.SetSortSpec(DBRelation::Side::kRight, {SortEntry(number, SortOrder::kDescending)});
            relation.SetSortRelated(DBRelation::Side::kRight, true);
        });
        Relate(File(), number, order, DBJoinPred::Type::kEqual, owning);
        // The third person has two lines in its name, each of which matches by itself, so it has
        // the orders of both Ann and Bob. The fourth has an empty name.
        AddNames({"Ann", "Bob", "Ann\rBob", ""});
        // The orders get the numbers 1 to 4. Case does not matter for the match, so Ann has orders
        // 1 and 3.
        for (const char* who : {"ann", "Bob", "Ann", ""}) AddRecord(File(), {{customer, who}});
        for (const auto& [of, what] : {std::pair("1", "pen"), {"3", "ink"}, {"2", "cap"}}) {
            AddRecord(File(), {{order, of}, {item, what}});
        }
    }

    const HBAbstractKey orders = AddTable(File(), u"Orders");
    const HBAbstractKey lines = AddTable(File(), u"Lines");
    const DBFieldSpec customer = AddField(File(), orders, u"Customer");
    const DBFieldSpec number = AddField(File(), orders, u"Number", Type::kNumber,
                                        [](DBField& field) { field.SetOption(DBField::kEnterSerial); });
    const DBFieldSpec order = AddField(File(), lines, u"Order", Type::kNumber);
    const DBFieldSpec item = AddField(File(), lines, u"Item");
};

TEST_F(RelationshipTest, ReadsRelatedRecordsInTheirOrder) {
    const DBFieldSpec total = AddCalculatedField(File(), people, u"Total", Type::kNumber, u"Sum ( Orders::Number )");
    // Ann shows 3, the highest of her orders 1 and 3. The last person shows nothing although order
    // 4 has an empty customer, as empty values do not match.
    EXPECT_EQ(GetColumn(All(), number), (Texts{"3", "2", "3", ""}));
    EXPECT_EQ(GetColumn(All(), item), (Texts{"ink", "cap", "ink", ""}));
    EXPECT_EQ(GetColumn(All(), total), (Texts{"4", "2", "6", ""}));
    // The lines follow the order of their orders, 3, 2 and 1, and not their own ids, which are 2,
    // 3 and 1.
    EXPECT_EQ(GetColumn(DBRelatedSet::Create(On(3), lines), item), (Texts{"ink", "cap", "pen"}));

    const DBCalcFormulaPtr formula(new DBCalcFormula(File()));
    ASSERT_FALSE(formula->Set(u"Orders::Number > 1", people));
    const DBFilterCalc filter(formula);
    const DBSortSpec ascending{SortEntry(number)};
    // The sort given here takes the place of the descending one in the relationship, and the
    // filter drops order 1.
    EXPECT_EQ(GetColumn(DBRelatedSet::Create(On(3), orders, &ascending, &filter), number), (Texts{"2", "3"}));
    EXPECT_EQ(DBRelatedSet::Create(On(1), people)->GetStatus(), Error::kRelationshipMissing);

    const DBRecordCursor record = On(1), row(DBRelatedSet::Create(record, orders));
    // Lines are reached by way of orders, so the row is the nearer start; people are the record's
    // own table.
    EXPECT_EQ(&DBCursor::Choose(record, &row, lines), &row);
    EXPECT_EQ(&DBCursor::Choose(record, &row, people), &record);

    const auto found = All(), joined = DBResultSet::Create(File(), lines);
    ASSERT_FALSE(found->Find(MakeRequests(File(), people, {MakeRequest({{item, "pen"}})})));
    // The pen is on order 1 of "ann", which belongs to persons 1 and 3. The inverse leaves 2 and
    // 4, of whom only Bob has an order, the one with the cap.
    EXPECT_EQ(found->GetRidList(), (DBRidList{1, 3}));
    ASSERT_FALSE(found->Inverse());
    ASSERT_FALSE(DBQuery::FullJoin(DBRecordCursor(found), *joined));
    EXPECT_EQ(GetColumn(joined, item), Texts{"cap"});
}

TEST_F(RelationshipTest, CreatesRecordsOnTheWayToAField) {
    DBRecordCursor person(All());
    ASSERT_FALSE(person.Create(transaction));
    // The new person has no name yet, so an order would have no customer to be related by. The
    // count of 1 shows that no half-made order stays in the transaction.
    EXPECT_EQ(PutText(transaction, person, item, "box"), Error::kRelatedValueEmpty);
    EXPECT_EQ(transaction.GetRecordCount(), 1);
    ASSERT_FALSE(PutText(transaction, person, name, "Cy"));
    ASSERT_FALSE(PutText(transaction, person, item, "box"));
    // The line now exists, so this changes "box" to "bag" instead of making a second line.
    ASSERT_FALSE(PutText(transaction, person, item, "bag"));

    DBRecordCursor row(DBRelatedSet::Create(person, lines));
    // Row 2 lies one past the only line. It has no record and reads as an error until the write
    // below creates one in its place.
    EXPECT_FALSE(row.Get(2));
    EXPECT_EQ(row.GetRowKey(), KUnknown);
    EXPECT_EQ(GetText(row, item), "error 101");
    ASSERT_FALSE(PutText(transaction, row, item, "tag"));
    EXPECT_EQ(row.GetRowOffset(), 2);
    ASSERT_FALSE(transaction.Commit());
    db.Reopen();
    EXPECT_EQ(GetColumn(DBRelatedSet::Create(On(5), lines), item), (Texts{"bag", "tag"}));

    // Backwards, nothing may be created.
    DBRecordCursor orphan(File(), orders, Key(4));
    // The relationship creates only on its right side, and order 4 has no customer that leads to a
    // person.
    EXPECT_EQ(PutText(transaction, orphan, amount, "1"), Error::kRecordMissing);
}

TEST_F(RelationshipTest, AParentWithoutAKeyTakesThatOfItsNewRecord) {
    Relate(File(), amount, {AddOccurrence(File(), u"Latest", orders), number.GetFieldKey()}, DBJoinPred::Type::kEqual,
           [](DBRelation& relation) { relation.SetOption(DBRelation::kCreateRight); });
    DBRecordCursor person = On(4);
    // Person 4 has no amount to match by, but a new order numbers itself. It gets 5 after the four
    // of the fixture, and the person's amount takes that value.
    ASSERT_FALSE(PutText(transaction, person, DBFieldSpec(File(), u"Latest::Customer", people), "x"));
    EXPECT_EQ(GetText(person, amount), "5");
}

TEST_F(RelationshipTest, DeletesRelatedRecordsAllOrNotAtAll) {
    EXPECT_FALSE(File().GetTableProxy(people).DoesNotHaveCascadeDeleteInAnyAlias());
    EXPECT_TRUE(File().GetTableProxy(lines).DoesNotHaveCascadeDeleteInAnyAlias());
    const auto portal = DBRelatedSet::Create(On(3), orders);
    DBTransaction other;
    // Holds the line with the ink in another session. Deleting Ann would take orders 1 and 3 and
    // their lines with her, so this one lock has to stop the whole delete.
    ASSERT_FALSE(other.Add(DBRecordCursor(db.OpenInNewSession(), lines, Key(2))));
    EXPECT_EQ(On(1).Delete(transaction), Error::kRecordLocked);
    EXPECT_FALSE(transaction.IsOpen());
    other.Abort();

    ASSERT_FALSE(On(1).Delete(transaction));
    // The portal belongs to person 3, who shared orders 1 and 3 with Ann and keeps only Bob's.
    EXPECT_EQ(GetColumn(portal, number), Texts{"2"});
    transaction.Abort();
    ASSERT_FALSE(portal->Refresh());
    EXPECT_EQ(portal->GetRowCount(), 3);
    ASSERT_FALSE(On(1).Delete(transaction));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(GetColumn(db.Reopen(), number), (Texts{"2", "4"}));
    EXPECT_EQ(GetColumn(File(), item), Texts{"cap"});
}

TEST_F(RelationshipTest, ReachesTablesOfOtherFiles) {
    std::shared_ptr<DBFileUser> towns;
    const UniversalPath path = UniversalPath::FromPosixPath(db.Folder() / "Towns.tfp12");
    ASSERT_FALSE(db.Session().CreateFileUser(path, Locale::FromIdentifier(u"de_DE"), towns));
    const DBFieldSpec mayor = AddField(*towns, kFirstOccurrence, u"Mayor");
    const DBFieldSpec area = AddField(*towns, kFirstOccurrence, u"Area", Type::kNumber);
    const DBFieldSpec half =
        AddCalculatedField(*towns, kFirstOccurrence, u"Half", Type::kNumber, u"Area / 2", DBField::kUnstored);
    DBFileReference reference(File(), KUnknown);
    ASSERT_FALSE(reference.Create());
    ASSERT_FALSE(reference.SetName(u"Towns"));
    reference.SetUniversalPathListFromString(u"file:Towns.tfp12");
    ASSERT_FALSE(reference.Commit());
    const HBAbstractKey town = AddOccurrence(File(), u"Town", kFirstTable, reference.GetKey());
    Relate(File(), name, {town, mayor.GetFieldKey()}, DBJoinPred::Type::kEqual,
           [](DBRelation& relation) { relation.SetOption(DBRelation::kCreateRight); });

    // Bob has no town yet, so writing its area creates a record in the other file, with him as its
    // mayor.
    EditRecord(File(), Key(2), {{amount, "1"}, {{town, area.GetFieldKey()}, "2.5"}});
    // Both ways must lead to the same table object, not to a second copy of the file's state.
    EXPECT_EQ(&File().GetTableProxy(town), &towns->GetTableProxy(kFirstTable));
    db.Reopen();
    // The half of 2.5 is shown with a comma, following the German locale of the file that holds
    // the field.
    EXPECT_EQ(GetText(On(2), {town, half.GetFieldKey()}), "1,25");
    db.Close();
    std::filesystem::remove(db.Folder() / "Towns.tfp12");
    db.Reopen();
    // With the other file gone, the main file still opens and only the related value reads as an
    // error.
    EXPECT_EQ(GetText(On(2), {town, half.GetFieldKey()}), "error 100");
}

}  // namespace
}  // namespace Zelto::Test
