/*
 * Runs field validation against a database file: a value that breaks a rule is refused either by
 * the put that carries it or by the commit of its record. The tests set options on a field, create
 * records through a cursor into a transaction, and compare the error that comes back. Handler
 * plays the user who answers such an error. After a refusal, the tests look at the counts of the
 * transaction, or open a second session to see what reached the file.
 */
#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/catalog/InteractiveErrorHandler.h"
#include "datacore/records/edit/DBFieldError.h"

namespace Zelto::Test {
namespace {

using ValidationTest = RecordsTest;

// Clearing the error accepts the value, which is the default answer. A test replaces decide to act
// in the middle of a commit, and reads calls to learn how often it was asked.
struct Handler : InteractiveErrorHandler {
    void Process(Error& error) override {
        ++calls;
        decide(error);
    }
    std::function<void(Error&)> decide = [](Error& error) { error.Clear(); };
    int calls = 0;
};

TEST_F(ValidationTest, EachRuleRefusesItsBreachAndKeepsTheRow) {
    const HBAbstractKey colours = AddValueList(File(), u"Colours", u"red\rblue");
    // atOnce tells whether a put with its last argument true already reports the breach. The four
    // rules with false are reported by the commit.
    const struct {
        Type type;
        uint32_t rule;
        const char *good, *bad;
        Error::Code error;
        bool atOnce;
    } cases[] = {
        {Type::kDate, 0, "2/29/2020", "2/30/2020", Error::kDateInvalid, true},
        {Type::kTime, 0, "25:00", "noonish", Error::kTimeInvalid, true},
        {Type::kTime, DBField::kStrictTimeOfDay, "23:00", "25:00", Error::kTimeInvalid, true},
        {Type::kText, DBField::kStrictFourDigitYear, "1/1/2020", "1/1/20", Error::kDateInvalid, true},
        {Type::kNumber, DBField::kStrictNumber, "-1.5", "12 kg", Error::kNumberInvalid, true},
        {Type::kNumber, DBField::kInRange, "10", "10.5", Error::kValueOutOfRange, true},
        {Type::kText, DBField::kInValueList, "Blue\rred", "red\rgreen", Error::kValueNotInList, true},
        {Type::kText, DBField::kMaxLength, "abc", "abcd", Error::kValueTooLong, true},
        {Type::kText, DBField::kNotEmpty, "a", "", Error::kValueRequired, false},
        {Type::kText, DBField::kUnique, "first one", "FIRST", Error::kValueNotUnique, false},
        {Type::kText, DBField::kExisting, "First", "second", Error::kValueNotExisting, false},
        {Type::kNumber, DBField::kValidateByCalculation, "3", "2", Error::kValidationCalcFailed, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bad);
        // The distance from the start of the array, 0 to 11, gives each case a table name of its
        // own in the same file.
        const HBAbstractKey table = AddTable(File(), unistring(u"Table").AppendNumber(&test - cases));
        const DBFieldSpec spec = AddField(File(), table, u"Field", test.type, [&](DBField& field) {
            // The limits below are set for every case, but count only when test.rule turns them
            // on. "first one" is longer than 3 characters and still passes under kUnique, while
            // under kMaxLength "abc" passes and "abcd" fails.
            field.SetValidationOptions(test.rule);
            field.SetValidRangeValues(u"2", u"10");
            field.SetValidValueListKey(colours);
            field.SetValidMaxDataLength(3);
            Must(field.SetCalculation(DBField::CalculationSelector::kValidation, table, Text(u"Self > 2")));
        });
        // This row gives kUnique and kExisting something to compare with. Case is ignored: "FIRST"
        // is a duplicate of "first", and "First" exists.
        AddRecord(File(), {{spec, "first"}});
        DBRecordCursor cursor(File(), table);
        ASSERT_FALSE(cursor.Create(transaction));
        EXPECT_EQ(PutText(transaction, cursor, spec, test.bad, true), test.atOnce ? test.error : Error::kNone);
        // Without the last argument the same value goes into the row unchecked, so that the commit
        // meets the breach, whatever atOnce says.
        ASSERT_FALSE(PutText(transaction, cursor, spec, test.bad));
        const Error error = transaction.Commit();
        ASSERT_EQ(error, test.error);
        EXPECT_EQ(DBFieldError::Retrieve(error)->GetFieldSpec(), spec);
        // The refused value stays in the row, so the cursor can correct that same record and
        // commit it. The text is empty just for kNotEmpty, whose bad value is the empty string.
        EXPECT_EQ(GetText(cursor, spec).empty(), !*test.bad);
        EXPECT_FALSE(PutText(transaction, cursor, spec, test.good, true));
        EXPECT_FALSE(transaction.Commit());
    }
}

TEST_F(ValidationTest, AHandlerAcceptsOnceOrEndsTheTransaction) {
    // "many" breaks the number rule, and the two records created later without an amount break
    // kNotEmpty.
    Change(amount, [](DBField& field) { field.SetValidationOptions(DBField::kStrictNumber | DBField::kNotEmpty); });
    DBRecordCursor cursor(All());
    Handler handler;
    DBData value = DBData::FromText(u"many");
    ASSERT_FALSE(cursor.Create(transaction));
    // The handler accepts "many" here, and the commit does not ask about it again: the count is
    // still 1 after both calls.
    ASSERT_FALSE(cursor.PutData(transaction, value, amount, &handler, true));
    ASSERT_FALSE(transaction.Commit(&handler));
    EXPECT_EQ(handler.calls, 1);

    // An abort from inside the handler outranks the cleared error. The commit answers
    // kUserCanceled, and neither of the two pending records is stored.
    handler.decide = [&](Error& error) {
        transaction.Abort();
        error.Clear();
    };
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(cursor.Create(transaction));
    EXPECT_EQ(transaction.Commit(&handler), Error::kUserCanceled);
    EXPECT_EQ(GetColumn(File(), amount), Texts{"many"});
}

TEST_F(ValidationTest, ABulkCommitKeepsTheGoodRecords) {
    Change(name, [](DBField& field) { field.SetValidationOptions(DBField::kUnique | DBField::kValidateAlways); });
    Change(amount, [](DBField& field) { field.SetValidationOptions(DBField::kNotEmpty); });
    DBRecordCursor cursor(All());
    // The names run from 0 to 19 and then from 0 to 9 again, so the last 10 of the 30 records
    // repeat a name within the same transaction.
    for (int number = 0; number < 30; ++number) {
        ASSERT_FALSE(cursor.Create(transaction));
        ASSERT_FALSE(PutText(transaction, cursor, name, std::to_string(number % 20)));
    }
    // With false as the second argument, the empty amounts are let through, as that field lacks
    // kValidateAlways. The name has it and is still checked.
    EXPECT_EQ(transaction.Commit(nullptr, false), Error::kValueNotUnique);
    // The third argument lets the records that pass go in and counts the others: 20 are stored and
    // 10 fail.
    ASSERT_FALSE(transaction.Commit(nullptr, false, true));
    EXPECT_EQ(transaction.GetFailedCount(), 10);
    EXPECT_EQ(db.Reopen().GetTableProxy(people).GetMasterRecList().GetLast(), 20u);
}

TEST_F(ValidationTest, AValueThatAnotherSessionCommitsMeanwhileIsNotUnique) {
    Change(name, [](DBField& field) { field.SetValidationOptions(DBField::kUnique); });
    Change(amount, [](DBField& field) { field.SetValidationOptions(DBField::kNotEmpty); });
    Handler handler;
    // The empty amount gives the commit something to ask about. While it waits for the answer,
    // another session stores the same name, and the commit must still notice that.
    handler.decide = [&](Error& error) {
        AddRecord(db.OpenInNewSession(), {{name, "Ann"}});
        error.Clear();
    };
    DBRecordCursor cursor(All());
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, name, "Ann"));
    EXPECT_EQ(transaction.Commit(&handler), Error::kValueNotUnique);
}

TEST_F(ValidationTest, ARefusedRecordKeepsTheOtherTablesOfItsCommitOut) {
    const HBAbstractKey notes = AddTable(File(), u"Notes");
    const DBFieldSpec note = AddField(File(), notes, u"Note", Type::kText,
                                      [](DBField& field) { field.SetValidationOptions(DBField::kUnique); });
    AddRecord(File(), {{note, "taken"}});
    DBRecordCursor person(All()), other(File(), notes);
    ASSERT_FALSE(person.Create(transaction));
    ASSERT_FALSE(PutText(transaction, person, name, "new"));
    ASSERT_FALSE(other.Create(transaction));
    ASSERT_FALSE(PutText(transaction, other, note, "taken"));
    // The person breaks no rule, but shares the commit with a refused note. Both records stay in
    // the transaction, and another session sees no person and just the note stored before.
    EXPECT_EQ(transaction.Commit(), Error::kValueNotUnique);
    EXPECT_EQ(transaction.GetRecordCount(), 2);
    const DBFileUser& second = db.OpenInNewSession();
    EXPECT_EQ(second.GetTableProxy(people).GetRowCount(), 0);
    EXPECT_EQ(second.GetTableProxy(notes).GetRowCount(), 1);
}

TEST_F(ValidationTest, AUniquenessCheckThatIsCancelledRefusesTheValue) {
    // Without an index, the check reads every record, and the user may stop it.
    Change(name, [](DBField& field) {
        field.SetValidationOptions(DBField::kUnique);
        field.SetOption(DBField::kNoAutoIndex);
    });
    DBTransaction bulk(true);
    DBRecordCursor cursor(All());
    for (int number = 0; number < 5000; ++number) {
        Must(cursor.Create(bulk));
        Must(PutText(bulk, cursor, name, std::to_string(number)));
    }
    Must(bulk.Commit(nullptr, false));
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, name, "1"));
    TaskHandler cancelled;
    cancelled.SetCancelled(true);
    // Set up only after the 5000 records are stored, so that the cancelled state applies to the
    // last commit and not to the preparation.
    const ScopedTaskHandler cancelling(&cancelled);
    EXPECT_EQ(transaction.Commit(), Error::kValueNotUnique);
    EXPECT_EQ(transaction.GetRecordCount(), 1);
    EXPECT_EQ(db.OpenInNewSession().GetTableProxy(people).GetRowCount(), 5000);
}

}  // namespace
}  // namespace Zelto::Test
