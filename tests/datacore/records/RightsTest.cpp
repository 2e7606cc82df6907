#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/table/DBQueryProgramRunner.h"

namespace Zelto::Test {
namespace {

using Level = DBAccess::RowLevel;
using Selector = DBAccess::Selector;

/// A clerk sees the amounts below 100, edits those below 10, deletes nothing and may not see the secret.
class RightsTest : public RecordsTest {
protected:
    RightsTest() {
        Relate(File(), name, {namesakes, name.GetFieldKey()});
        for (const char* number : {"1", "50", "500"})
            AddRecord(File(), {{name, "Ann"}, {amount, number}, {secret, "s"}});
        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
            Must(set.SetTableAccess(
                kFirstTable, {Level::kAll, Level::kLimited, Level::kLimited, Level::kNone, DBAccessLevel::kReadWrite}));
            Must(set.SetCalculation(kFirstTable, Selector::kView, people, Text(u"Amount < 100 and Secret = \"s\""),
                                    File().GetLocale()));
            Must(set.SetCalculation(kFirstTable, Selector::kEdit, people, Text(u"Amount < 10"), File().GetLocale()));
            Must(set.SetFieldAccess(kFirstTable, secret.GetFieldKey(), DBAccessLevel::kNone));
        });
        db.Reopen(AddAccount(File(), u"Clerk", clerks));
    }

    const DBFieldSpec secret = AddField(File(), people, u"Secret");
    const DBFieldSpec leak = AddCalculatedField(File(), people, u"Leak", Type::kText, u"Secret", DBField::kUnstored);
    const HBAbstractKey namesakes = AddOccurrence(File(), u"Namesakes", kFirstTable);
};

TEST_F(RightsTest, HideRecordsAndFieldsFromEveryWayOfReading) {
    const auto set = All();
    const DBRecordCursor hidden = On(3);
    EXPECT_EQ(GetColumn(set, amount), (Texts{"1", "50", "error 200"}));
    EXPECT_EQ(GetText(On(1), secret), "error 200");
    EXPECT_EQ(GetText(On(1), leak), "error 200");
    EXPECT_EQ(DBRelatedSet::Create(On(1), namesakes)->GetRidList(), (DBRidList{1, 2}));
    EXPECT_EQ(set->Find(MakeRequests(File(), people, {MakeRequest({{secret, "s"}})})), Error::kFieldAccessDenied);
    EXPECT_EQ(set->Find(MakeRequests(File(), people, {MakeRequest({{amount, "500"}})})), Error::kNoRecordsMatch);
    ASSERT_FALSE(set->Find(MakeRequests(File(), people, {MakeRequest({{amount, "1"}}, true)})));
    EXPECT_EQ(set->GetRidList(), DBRidList{2});

    EXPECT_EQ(GetText(hidden, amount), "error 200");
    File().SetPrivileges(true);
    EXPECT_EQ(GetText(hidden, amount), "500");
    File().SetPrivileges(false);
    EXPECT_EQ(GetText(hidden, amount), "error 200");
}

TEST_F(RightsTest, LimitChanges) {
    DBRecordCursor cursor = On(2);
    EXPECT_EQ(PutText(transaction, cursor, name, "x"), Error::kRecordAccessDenied);
    EXPECT_FALSE(transaction.IsOpen());
    cursor.Set(Key(1));
    EXPECT_EQ(PutText(transaction, cursor, secret, "x"), Error::kFieldNotModifiable);
    EXPECT_FALSE(PutText(transaction, cursor, amount, "20"));
    EXPECT_FALSE(PutText(transaction, cursor, name, "still open"));
    EXPECT_EQ(cursor.Delete(transaction), Error::kRecordAccessDenied);
    EXPECT_EQ(DBQueryProgramRunner(File()).DeleteTable(kFirstTable), Error::kRecordAccessDenied);
    ASSERT_FALSE(cursor.Create(transaction, &cursor));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(GetColumn(db.Reopen(), secret), (Texts{"s", "s", "s", ""}));

    cursor = DBRecordCursor(db.Reopen({}, {.readOnly = true}), people, Key(1));
    EXPECT_EQ(PutText(transaction, cursor, name, "x"), Error::kFileReadOnly);
    EXPECT_EQ(cursor.Create(transaction), Error::kFileReadOnly);
}

}  // namespace
}  // namespace Zelto::Test
