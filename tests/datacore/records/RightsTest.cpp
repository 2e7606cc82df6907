#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "datacore/records/edit/DBDependencyList.h"
#include "datacore/records/find/DBQuery.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/table/DBQueryProgramRunner.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"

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
    const DBFieldSpec total = AddField(File(), people, u"Total", Type::kNumber, [&](DBField& field) {
        field.SetFieldType(DBField::FieldType::kSummary);
        field.SetSummaryDef({DBField::SummaryDef::Operation::kTotal, 0, {KUnknown, amount.GetFieldKey()}, {}});
    });
};

TEST_F(RightsTest, HideRecordsAndFieldsFromEveryWayOfReading) {
    const auto set = All();
    const DBRecordCursor hidden = On(3);
    EXPECT_EQ(GetColumn(set, amount), (Texts{"1", "50", "error 200"}));
    EXPECT_EQ(GetText(On(1), secret), "error 202");
    EXPECT_EQ(GetText(On(1), leak), "error 202");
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

// The namesakes of the hidden record are records that the clerk sees, but nothing of them shows through it: the
// related records say what the record holds.
TEST_F(RightsTest, AHiddenRecordShowsNothingThroughIt) {
    const DBFieldSpec relatedAmount(namesakes, amount.GetFieldKey());
    const DBFieldSpec relatedTotal(namesakes, total.GetFieldKey());
    EXPECT_EQ(GetText(On(1), relatedAmount), "1");
    EXPECT_EQ(GetText(On(1), relatedTotal), "51");
    EXPECT_EQ(GetText(On(3), relatedAmount), "error 200");
    EXPECT_EQ(GetText(On(3), relatedTotal), "error 200");
    EXPECT_EQ(DBRelatedSet::Create(On(3), namesakes)->GetRidList(), DBRidList());
    EXPECT_EQ(GetText(On(3), total), "51");
    // Nor does a join of a found set that holds it, as going to the related records of the whole found set does.
    const auto joined = [&] {
        const auto found = All(), related = DBResultSet::Create(File(), namesakes);
        Must(found->SetRecords(DBRidList{3}));
        Must(DBQuery::FullJoin(DBRecordCursor(found), *related));
        return related->GetRidList();
    };
    EXPECT_EQ(joined(), DBRidList());
    File().SetPrivileges(true);
    EXPECT_EQ(GetText(On(3), relatedAmount), "1");
    EXPECT_EQ(DBRelatedSet::Create(On(3), namesakes)->GetRidList(), (DBRidList{1, 2, 3}));
    EXPECT_EQ(joined(), (DBRidList{1, 2, 3}));
}

TEST_F(RightsTest, LimitChanges) {
    DBRecordCursor cursor = On(2);
    EXPECT_EQ(PutText(transaction, cursor, name, "x"), Error::kRecordAccessDenied);
    EXPECT_FALSE(transaction.IsOpen());
    cursor.Set(Key(1));
    EXPECT_EQ(PutText(transaction, cursor, secret, "x"), Error::kFieldNotModifiable);
    EXPECT_FALSE(PutText(transaction, cursor, amount, "2"));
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

// An edit that the rights limit by a calculation is judged on the record as it is committed, so that a record that
// the clerk may change is not changed into one that it may not, by the record itself or through a relationship.
TEST_F(RightsTest, JudgeAnEditAsItIsCommitted) {
    const DBFieldSpec related(namesakes, amount.GetFieldKey());
    const struct {
        const DBFieldSpec* field;
        const char* value;
        Error committed;
    } cases[] = {
        {&amount, "5", Error::kNone},
        {&amount, "20", Error::kRecordAccessDenied},
        {&related, "30", Error::kRecordAccessDenied},
        {&name, "Ann", Error::kNone},
    };
    for (const auto& test : cases) {
        DBRecordCursor cursor = On(1);
        Error error = PutText(transaction, cursor, *test.field, test.value);
        if (!error) error = transaction.Commit();
        EXPECT_EQ(error, test.committed) << test.value;
        transaction.Abort();
    }
    // Whoever may make a record judged by another rule fills it in as it likes.
    DBRecordCursor cursor = On(1);
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, amount, "700"));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(GetColumn(db.Reopen(), amount), (Texts{"5", "50", "500", "700"}));
}

/// A clerk may make the people whom it owns, and orders for them, also through the relationship from a person to
/// its orders, which creates them; it sees and changes everyone. Ann is the clerk's, Bob is not.
class CreateLimitTest : public RecordsTest {
protected:
    CreateLimitTest() {
        Relate(File(), name, person, DBJoinPred::Type::kEqual,
               [](DBRelation& relation) { relation.SetOption(DBRelation::kCreateRight); });
        AddRecord(File(), {{name, "Ann"}, {owner, "Clerk"}});
        AddRecord(File(), {{name, "Bob"}, {owner, "Admin"}});
        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
            const HBAbstractKey ordersTable = File().GetTableAliasCatalog().GetBaseTableKey(orders);
            const DBAccess access(Level::kLimited, Level::kAll, Level::kAll, Level::kNone, DBAccessLevel::kReadWrite);
            Must(set.SetTableAccess(kFirstTable, access));
            Must(set.SetTableAccess(ordersTable, access));
            Must(set.SetCalculation(kFirstTable, Selector::kCreate, people, Text(u"Owner = Get(AccountName)"),
                                    File().GetLocale()));
            Must(set.SetCalculation(ordersTable, Selector::kCreate, orders, Text(u"Test::Owner = Get(AccountName)"),
                                    File().GetLocale()));
        });
        db.Reopen(AddAccount(File(), u"Clerk", clerks));
    }

    const DBFieldSpec owner = AddField(File(), people, u"Owner");
    const HBAbstractKey orders = AddTable(File(), u"Orders");
    const DBFieldSpec person = AddField(File(), orders, u"Person");
    const DBFieldSpec item = AddField(File(), orders, u"Item");
};

// The record that the calculation judges is the new one, with the values that it has when it is committed: a copy
// too, and whatever the record was that the cursor stood on. One that fails is not made.
TEST_F(CreateLimitTest, JudgesTheNewRecordAsItIsCommitted) {
    struct Case {
        uint64_t copied;  ///< The record that the new one copies, or 0.
        std::vector<std::string> owners;
        Error committed;
    };
    const Case cases[] = {
        {0, {"Clerk"}, Error::kNone},
        {0, {}, Error::kRecordAccessDenied},
        {0, {"Admin"}, Error::kRecordAccessDenied},
        {0, {"Clerk", "Admin"}, Error::kRecordAccessDenied},
        {0, {"Admin", "Clerk"}, Error::kNone},
        {1, {}, Error::kNone},
        {2, {}, Error::kRecordAccessDenied},
        {1, {"Admin"}, Error::kRecordAccessDenied},
        {2, {"Clerk"}, Error::kNone},
    };
    Texts owners = {"Clerk", "Admin"};
    for (const Case& test : cases) {
        // On Ann's record, which the calculation would allow.
        DBRecordCursor cursor(All(), Key(1));
        const DBRecordCursor source(File(), people, Key(test.copied));
        Error error = cursor.Create(transaction, test.copied ? &source : nullptr);
        for (const std::string& each : test.owners) {
            if (!error) error = PutText(transaction, cursor, owner, each);
        }
        if (!error) error = transaction.Commit();
        EXPECT_EQ(error, test.committed) << test.copied << " " << testing::PrintToString(test.owners);
        transaction.Abort();
        if (test.committed) continue;
        owners.push_back(test.owners.empty() ? owners[test.copied - 1] : test.owners.back());
    }
    EXPECT_EQ(GetColumn(db.Reopen({u"Clerk", u""}), owner), owners);
}

// A record made through a relationship, by a portal's row or by a value of a related field, is judged by the values
// of the record that it is related to as they are committed with it. One that fails takes the rest of the commit with
// it; each of a batch that may pass over failures is judged alone.
TEST_F(CreateLimitTest, JudgesARelatedRecordByItsParentAsCommitted) {
    const DBFieldSpec ordered(orders, item.GetFieldKey());
    DBRecordCursor ann = On(1);
    DBRecordCursor bob = On(2);
    ASSERT_FALSE(PutText(transaction, ann, ordered, "Pen"));
    ASSERT_FALSE(transaction.Commit());
    ASSERT_FALSE(PutText(transaction, bob, ordered, "Mug"));
    EXPECT_EQ(transaction.Commit(), Error::kRecordAccessDenied);
    transaction.Abort();

    for (const bool handedOver : {false, true}) {
        DBRecordCursor row(DBRelatedSet::Create(ann, orders));
        ASSERT_FALSE(row.Create(transaction));
        ASSERT_FALSE(PutText(transaction, row, item, handedOver ? "Box" : "Cup"));
        if (handedOver) {
            ASSERT_FALSE(PutText(transaction, ann, owner, "Admin"));
        }
        EXPECT_EQ(transaction.Commit(), handedOver ? Error::kRecordAccessDenied : Error::kNone) << handedOver;
        transaction.Abort();
    }

    for (const DBRecordCursor* parent : {&bob, &ann}) {
        DBRecordCursor row(DBRelatedSet::Create(*parent, orders));
        ASSERT_FALSE(row.Create(transaction));
        ASSERT_FALSE(PutText(transaction, row, item, parent == &ann ? "Tin" : "Jar"));
    }
    ASSERT_FALSE(transaction.Commit(nullptr, false, true));
    EXPECT_EQ(transaction.GetFailedCount(), 1);

    db.Reopen({u"Clerk", u""});
    EXPECT_EQ(GetColumn(File(), item), (Texts{"Pen", "Cup", "Tin"}));
    EXPECT_EQ(GetColumn(All(), owner), (Texts{"Clerk", "Admin"}));
}

/// A clerk takes orders for the people whose amount is below 100, may not see their secret, and has no access to the
/// pay. An order looks up its person's amount and secret, and enters the person's secret and pay by formulas.
class EnteredValuesTest : public RecordsTest {
protected:
    EnteredValuesTest() {
        Relate(File(), person, name);
        Relate(File(), name, {pay, payName.GetFieldKey()});
        AddRecord(File(), {{name, "Ann"}, {amount, "1"}, {secret, "s1"}});
        AddRecord(File(), {{name, "Bob"}, {amount, "900"}, {secret, "s2"}});
        AddRecord(File(), {{payName, "Ann"}, {salary, "9000"}});
        AddRecord(File(), {{payName, "Bob"}, {salary, "8000"}});
        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
            Must(set.SetTableAccess(
                kFirstTable, {Level::kAll, Level::kLimited, Level::kAll, Level::kNone, DBAccessLevel::kReadWrite}));
            Must(set.SetCalculation(kFirstTable, Selector::kView, people, Text(u"Amount < 100"), File().GetLocale()));
            Must(set.SetFieldAccess(kFirstTable, secret.GetFieldKey(), DBAccessLevel::kNone));
            Must(set.SetTableAccess(File().GetTableAliasCatalog().GetBaseTableKey(orders), DBAccess::Full()));
        });
        db.Reopen(AddAccount(File(), u"Clerk", clerks));
    }

    DBFieldSpec Entered(const unistring& fieldName, const unistring& formula) {
        return AddField(File(), orders, fieldName, Type::kText, [&](DBField& field) {
            field.SetOptions(DBField::kEnterCalculation);
            Must(field.SetCalculation(DBField::CalculationSelector::kFormula, orders, Text(formula)));
        });
    }
    DBFieldSpec LookedUp(const unistring& fieldName, const DBFieldSpec& source, bool copyEmpty = false) {
        return AddField(File(), orders, fieldName, Type::kText, [&](DBField& field) {
            field.SetOptions(DBField::kEnterLookup);
            field.SetLookupDef({DBField::LookupDef::NoMatch::kDoNotCopy, copyEmpty, source, orders});
        });
    }
    /// What an order for the person, made by the clerk or with full access, holds once it is stored.
    Texts Order(const std::string& who, bool fullAccess = false) {
        File().SetPrivileges(fullAccess);
        DBRecordCursor cursor(DBResultSet::Create(File(), orders));
        Must(cursor.Create(transaction));
        Must(PutText(transaction, cursor, person, who));
        Must(transaction.Commit());
        // Read with full access, as it is stored.
        File().SetPrivileges(true);
        Texts row;
        for (const DBFieldSpec& field : {lookedUpAmount, lookedUpSecret, enteredSecret, enteredSalary})
            row.push_back(GetText(cursor, field));
        File().SetPrivileges(false);
        return row;
    }

    const DBFieldSpec secret = AddField(File(), people, u"Secret");
    const HBAbstractKey pay = AddTable(File(), u"Pay");
    const DBFieldSpec payName = AddField(File(), pay, u"Name");
    const DBFieldSpec salary = AddField(File(), pay, u"Salary", Type::kNumber);
    const HBAbstractKey orders = AddTable(File(), u"Orders");
    const DBFieldSpec person = AddField(File(), orders, u"Person");
    const DBFieldSpec lookedUpAmount = LookedUp(u"Amount", amount);
    const DBFieldSpec lookedUpSecret = LookedUp(u"Secret", secret);
    const DBFieldSpec enteredSecret = Entered(u"Hint", u"Test::Secret");
    const DBFieldSpec enteredSalary = Entered(u"Salary", u"Pay::Salary");
    const DBFieldSpec copiedSecret = LookedUp(u"Copied", secret, true);
};

// What is entered for an account holds only what it may read, as an unstored calculation would show it: a hidden
// field, a record that it may not see and a table that it may not enter come in empty.
TEST_F(EnteredValuesTest, HoldOnlyWhatTheAccountMayRead) {
    EXPECT_EQ(Order("Ann"), (Texts{"1", "", "", ""}));
    EXPECT_EQ(Order("Bob"), (Texts{"", "", "", ""}));
    EXPECT_EQ(Order("Ann", true), (Texts{"1", "s1", "s1", "9000"}));
    EXPECT_EQ(Order("Bob", true), (Texts{"900", "s2", "s2", "8000"}));
}

// Full access in one file is none in another: what a formula entered with full access here reads of another file, it
// reads with the rights that the clerk has there, where the towns' budgets are hidden.
TEST_F(EnteredValuesTest, AnotherFileIsReadWithTheRightsThatTheAccountHasThere) {
    std::shared_ptr<DBFileUser> towns;
    ASSERT_FALSE(db.Session().CreateFileUser(UniversalPath::FromPosixPath(db.Folder() / "Towns.tfp12"),
                                             File().GetLocale(), towns));
    const DBFieldSpec mayor = AddField(*towns, kFirstOccurrence, u"Mayor");
    const DBFieldSpec budget = AddField(*towns, kFirstOccurrence, u"Budget");
    AddRecord(*towns, {{mayor, "Ann"}, {budget, "b1"}});
    AddAccount(*towns, u"Clerk", AddPrivilegeSet(*towns, u"Clerks", [&](DBPrivileges& set) {
        Must(set.SetTableAccess(kFirstTable, DBAccess::Full()));
        Must(set.SetFieldAccess(kFirstTable, budget.GetFieldKey(), DBAccessLevel::kNone));
    }));
    towns.reset();
    File().SetPrivileges(true);
    DBFileReference reference(File(), KUnknown);
    Must(reference.Create());
    Must(reference.SetName(u"Towns"));
    reference.SetUniversalPathListFromString(u"file:Towns.tfp12");
    Must(reference.Commit());
    const HBAbstractKey town = AddOccurrence(File(), u"Town", kFirstTable, reference.GetKey());
    Relate(File(), person, {town, mayor.GetFieldKey()});
    const DBFieldSpec townBudget = Entered(u"Budget", u"Town::Budget");
    db.Reopen({u"Clerk", u""});

    // As a script that runs with full access here would.
    File().SetPrivileges(true);
    DBRecordCursor cursor(DBResultSet::Create(File(), orders));
    Must(cursor.Create(transaction));
    Must(PutText(transaction, cursor, person, "Ann"));
    Must(transaction.Commit());
    EXPECT_EQ(GetText(cursor, townBudget), "");
    EXPECT_EQ(GetText(cursor, lookedUpSecret), "s1");
}

// A lookup that copies empty values copies what the account may not read as empty, whether the clerk gives an order
// another person or looks its person up again: nothing is left of the secret that was copied with full access.
TEST_F(EnteredValuesTest, WhatTheAccountMayNotReadIsCopiedAsEmpty) {
    File().SetPrivileges(true);
    AddRecord(File(), {{name, "Cid"}, {amount, "5"}, {secret, "s3"}});
    for (const bool relookup : {false, true}) {
        File().SetPrivileges(true);
        DBRecordCursor cursor(DBResultSet::Create(File(), orders));
        Must(cursor.Create(transaction));
        Must(PutText(transaction, cursor, person, "Ann"));
        Must(transaction.Commit());
        EXPECT_EQ(GetText(cursor, copiedSecret), "s1");
        File().SetPrivileges(false);
        Must(relookup ? DBDependencyList(cursor, person.GetFieldKey()).Eval(transaction)
                      : PutText(transaction, cursor, person, "Cid"));
        Must(transaction.Commit());
        File().SetPrivileges(true);
        EXPECT_EQ(GetText(cursor, lookedUpAmount), relookup ? "1" : "5");
        EXPECT_EQ(GetText(cursor, copiedSecret), "") << relookup;
    }
}

}  // namespace
}  // namespace Zelto::Test
