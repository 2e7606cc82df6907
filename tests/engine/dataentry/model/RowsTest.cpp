/*
 * Creates, duplicates and deletes records and portal rows and checks what is left in the file,
 * which record is shown next and which questions were put to the user. Edits to a record and its
 * portal rows wait together for the commit, while deleting a large found set commits batch by
 * batch. Locks held by another user show how much of a deletion one refused record holds up.
 */
#include "datacore/file/DBSession.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

using RowsTest = DataEntryFixture;

TEST_F(RowsTest, ANewRecordIsEnteredAndLastsOnlyIfCommitted) {
    Must(Model().CreateRow(false, true, false, true));
    EXPECT_EQ(Focus(), "id");
    // The true in second place made a copy of Ada above; this call makes an empty record and, with
    // false at the end, enters no field. It also commits the copy, which therefore outlasts the
    // revert below.
    Must(Model().CreateRow(false, false, false, false));
    EXPECT_EQ(Active().GetKind(), ActiveObjectBase::Kind::kRow);
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace", "Linus", "Ada", ""}));

    Must(Model().Abort(false));
    EXPECT_EQ(Window().GetCursor().GetRowOffset(), 4);
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus", "Ada"}));
}

TEST_F(RowsTest, DeletingGoesToTheNearestRecordAndSparesALockedOne) {
    Must(Model().SelectRow(2));
    Alerts().answer = 2;
    EXPECT_EQ(Model().DeleteRow(true), Error::kUserCanceled);
    {
        const auto lock = LockCustomer(2);
        EXPECT_EQ(Model().DeleteRow(false), Error::kRecordLocked);
    }
    Fill(customers.name, u"Eve");
    // The answer is still 2, so this goes through only because false asks nothing. The unsaved Eve
    // goes with the record, and Linus, next in line, becomes current.
    Must(Model().DeleteRow(false));
    EXPECT_EQ(CurrentName(), "Linus");

    // Deleting a record that is still new takes no neighbour with it.
    Must(Model().CreateRow(false, false, false, true));
    Must(Model().DeleteRow(false));
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Linus"}));
}

TEST_F(RowsTest, ADeletedPortalRowWaitsForItsParent) {
    bool portalRow = true;
    Must(Enter(invoices.item, 1));
    Must(Model().ResolveAmbiguousDelete(true, portalRow));
    EXPECT_FALSE(portalRow);
    Must(Model().DeletePortalRow(true));
    Must(Enter(invoices.item, 1));
    // Within the open record Tea is already gone and Jam has moved up to row 1. The revert brings
    // Tea back, which makes Jam row 2 again.
    EXPECT_EQ(Edited(), "Jam");
    Must(Model().Abort(false));

    Must(Enter(invoices.item, 2));
    Must(Model().DeletePortalRow(false));
    Must(Model().Commit());
    EXPECT_EQ(Committed(invoices.item), Texts{"Tea"});
    EXPECT_EQ(Alerts().questions, Numbers{3305});
}

TEST_F(RowsTest, DuplicatingAPortalRowReportsAFieldThatCannotBeLeft) {
    DBField amount(File(), invoices.amount);
    Must(amount.Open());
    amount.SetValidationOptions(DBField::kStrictNumber);
    Must(amount.Commit());

    Must(Enter(invoices.amount, 1));
    Must(Keys(u"x"));
    // The field has to be left before its row can be copied, and 5x is not a number, so no row is
    // made.
    EXPECT_EQ(Model().CreateRow(false, true, false, true), Error::kUserCanceled);
    EXPECT_EQ(Edited(), "5x");

    Must(Active().DoSelectAll());
    Must(Keys(u"6"));
    Must(Model().CreateRow(false, true, false, true));
    EXPECT_EQ(Focus(), "item 3");
    Must(Model().Commit());
    // The copy takes the corrected 6. That there are still three customers shows that the row was
    // duplicated and not the record around it.
    EXPECT_EQ(Committed(invoices.amount), (Texts{"6", "7", "6"}));
    EXPECT_EQ(Committed(customers.name).size(), 3u);
}

TEST_F(RowsTest, DeletingTheFoundSetGoesInBatchesAndShowsWhatIsLeft) {
    for (int i = 0; i < 250; ++i) AddRecord(File(), {{customers.city, "London"}});
    Must(Model().FindMatchingRecords(false, false, &customers.city));
    {
        const auto lock = LockCustomer(150);
        EXPECT_EQ(Model().DeleteAllRows(true), Error::kRecordLocked);
        // Of 253 customers, 100 went in the first batch. The second held the locked record 150 and
        // was undone as a whole.
        EXPECT_EQ(Committed(customers.name).size(), 153u);
    }
    Must(Model().DeleteAllRows(false));
    EXPECT_EQ(FoundNames(), Texts{"Linus"});
    EXPECT_EQ(CurrentName(), "Linus");
    EXPECT_EQ(Committed(invoices.item), Texts{});
    EXPECT_EQ(Alerts().questions, Numbers{3302});
}

TEST_F(RowsTest, AWholeTableIsEmptiedAtOnce) {
    Must(Window().GotoLayout(invoices.layout));
    Must(Model().DeleteAllRows(true));
    EXPECT_EQ(Committed(invoices.item), Texts{});
    // With no invoice left there is nothing to delete and no record to enter, and the user is not
    // asked.
    EXPECT_EQ(Model().DeleteAllRows(true), Error::kCommandUnavailable);
    EXPECT_EQ(Enter(invoices.item), Error::kFieldMissing);

    Must(Window().GotoLayout(customers.layout));
    EXPECT_EQ(Model().TruncateTable(customers.occurrence, false), Error::kCommandUnavailable);
    EXPECT_EQ(Model().TruncateTable(KNull, false), Error::kTableMissing);
    {
        const auto lock = LockCustomer(1);
        // KUnknown means the table of the layout shown; one locked record is enough to keep the
        // whole table.
        EXPECT_EQ(Model().TruncateTable(KUnknown, false), Error::kRecordLocked);
    }
    Must(Model().TruncateTable(KUnknown, true));
    EXPECT_EQ(Committed(customers.name), Texts{});
    EXPECT_EQ(Alerts().questions, (Numbers{3303, 3303}));
}

TEST_F(RowsTest, AFileThatCannotBeWrittenSaysSoButCanBeSearched) {
    DBOpenOptions options;
    options.readOnly = true;
    Reopen({}, options);
    EXPECT_EQ(Model().DeleteAllRows(false), Error::kFileReadOnly);
    EXPECT_EQ(Model().TruncateTable(KUnknown, false), Error::kFileReadOnly);
    Must(Enter(customers.name));
    EXPECT_EQ(Keys(u"x"), Error::kFileReadOnly);

    // Typing works from here on because it fills in a request and not a record of the file.
    Must(Window().EnterFindMode(true));
    Fill(customers.name, u"Grace");
    Must(Model().FindRecords(false, false));
    EXPECT_EQ(FoundNames(), Texts{"Grace"});
}

}  // namespace
}  // namespace Zelto::Test
