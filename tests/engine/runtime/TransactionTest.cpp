/*
 * Runs short scripts against sample customers and invoices and checks when a transaction keeps its
 * changes and when it takes them back. Most tests start from a script that already holds an open
 * transaction with one edited and one new record, and append the steps that decide the outcome.
 * The scripts write notes into a log, which comes back as one string joined by spaces; the stored
 * names are then read separately, so a test sees both what the script saw and what was kept. The
 * later tests apply the same idea to an imported table, to deletions and to found sets, where a
 * revert must also restore counts, order and position.
 */
#include <gtest/gtest.h>

#include "datacore/records/table/DBTableProxy.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class ScriptTransactionTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    ScriptTransactionTest() { AddSampleRecords(); }

    /// Opens a transaction, renames Ada and adds a customer.
    ScriptWriter BeginChanges() {
        // The error details compared below contain this script name and a step number. The four
        // steps added here are numbers 1 to 4, so the first step that a test appends is number 5.
        ScriptWriter changes = Script(u"Change");
        changes.Add(kOpenTransaction)
            .SetField(customers.name, u"\"Eve\"")
            .Add(kNewRecord)
            .SetField(customers.name, u"\"Zoe\"");
        // The transaction is still open in the returned script; the caller appends the step that
        // ends it.
        return changes;
    }
    Texts StoredNames() { return GetColumn(Reopen(), customers.name); }

    const Texts kUnchanged{"Ada", "Grace", "Linus"};
    // The new record comes last because the names are read in the order in which the records were
    // added.
    const Texts kChanged{"Eve", "Grace", "Linus", "Zoe"};
};

TEST_F(ScriptTransactionTest, CommitsAllChanges) {
    // The notes read: open (1), commit without error (0), no longer open (0), and error 3 for a
    // second commit that finds no transaction to close.
    EXPECT_EQ(Run(BeginChanges()
                      .Note(u"Get(TransactionOpen)")
                      .Add(kCommitTransaction)
                      .NoteError()
                      .Note(u"Get(TransactionOpen)")
                      .Add(kCommitTransaction)
                      .NoteError()),
              "1 0 0 3");
    EXPECT_EQ(StoredNames(), kChanged);
}

TEST_F(ScriptTransactionTest, AFailedWriteSkipsToTheCommitWhichReverts) {
    // The refused write is step 5, hence "201", "Change", "Set Field" and "5" in the error and its
    // detail. Both survive the commit step, so a script can still ask afterwards what went wrong.
    // "3Linus" shows that the new record is gone and that the window has moved to the last record
    // left.
    EXPECT_EQ(Run(BeginChanges()
                      .SetField(invoices.total, u"1")
                      .Note(u"\"skipped\"")
                      .Add(kCommitTransaction)
                      .Note(u"Get(LastError) & Get(LastErrorDetail)")
                      .Note(u"Get(FoundCount) & Customers::Name")),
              "201Change\rSet Field\r5 3Linus");
    EXPECT_EQ(StoredNames(), kUnchanged);
}

TEST_F(ScriptTransactionTest, AWriteToAMissingFieldRevertsToo) {
    // Key 99 belongs to no field of the table, so the write fails with 102 instead of 201, with
    // the same effect on the transaction.
    EXPECT_EQ(Run(BeginChanges()
                      .SetField({customers.occurrence, HBAbstractKey(99)}, u"1")
                      .Add(kCommitTransaction)
                      .NoteError()),
              "102");
    EXPECT_EQ(StoredNames(), kUnchanged);
}

TEST_F(ScriptTransactionTest, AnyFailingStepRevertsIt) {
    // There is no record 99, so a step that writes nothing fails with 101. The city is then not
    // set, and the edits made before the failure are lost too.
    EXPECT_EQ(Run(BeginChanges()
                      .Add(kGoToRecord)
                      .Choice(StepChoice::Record::kByCalculation)
                      .Calc(u"99")
                      .SetField(customers.city, u"\"skipped\"")
                      .Add(kCommitTransaction)
                      .NoteError()),
              "101");
    EXPECT_EQ(StoredNames(), kUnchanged);
}

TEST_F(ScriptTransactionTest, AScriptMayChooseToPassOverErrors) {
    // The step without a flag switches the automatic revert off. The note after the failed write
    // therefore runs and logs 201, and the commit reports 0 and stores the other changes.
    EXPECT_EQ(Run(BeginChanges()
                      .Add(kSetTransactionAbort)
                      .SetField(invoices.total, u"1")
                      .NoteError()
                      .Add(kCommitTransaction)
                      .NoteError()),
              "201 0");
    EXPECT_EQ(StoredNames(), kChanged);
}

TEST_F(ScriptTransactionTest, ARevertCanRaiseAnErrorOfTheScripts) {
    namespace Revert = StepFlag::AbortTransaction;
    // The first revert has a condition that yields 0, so it does nothing and "on" is logged. The
    // second has no condition and takes effect; its slots 1 and 2 supply the code 5001 and the
    // text that ends the detail. It is step 7, as the note between the two counts as a step.
    EXPECT_EQ(Run(BeginChanges()
                      .Add(kAbortTransaction)
                      .Flag(Revert::kCondition)
                      .Calc(u"0")
                      .Note(u"\"on\"")
                      .Add(kAbortTransaction)
                      .Flag(Revert::kErrorCode)
                      .Calc(u"5001", 1)
                      .Calc(u"\"No\"", 2)
                      .Note(u"\"skipped\"")
                      .Add(kCommitTransaction)
                      .Note(u"Get(LastError) & Get(LastErrorDetail)")),
              "on 5001Change\rRevert Transaction\r7\rNo");
    EXPECT_EQ(StoredNames(), kUnchanged);
}

TEST_F(ScriptTransactionTest, AScriptThatEndsInsideItReverts) {
    // The script exits before its commit, with typed text still pending in the city field. Both
    // that text and the transaction's changes have to go.
    Run(BeginChanges()
            .Add(kInsertText)
            .Field(customers.city)
            .Literal(u"typed")
            .Add(kExitScript)
            .Add(kCommitTransaction));
    EXPECT_FALSE(Runtime().IsTransactionOpen());
    // A later commit must find nothing left over: it reports 0, and the names and cities checked
    // next are those of the sample.
    EXPECT_EQ(Run(Script().Add(kCommitRecord).NoteError()), "0");
    EXPECT_EQ(StoredNames(), kUnchanged);
    EXPECT_EQ(GetColumn(File(), customers.city), (Texts{"London", "London", "Helsinki"}));
}

TEST_F(ScriptTransactionTest, LeavingItsLoopReverts) {
    // Leaving the loop jumps over the commit, so the exit itself has to end the transaction. The
    // note then shows 0 for no open transaction and the old name Ada.
    EXPECT_EQ(Run(Script()
                      .Add(kLoop)
                      .Add(kOpenTransaction)
                      .SetField(customers.name, u"\"Eve\"")
                      .ExitLoopIf(u"1")
                      .Add(kCommitTransaction)
                      .Add(kEndLoop)
                      .Note(u"Get(TransactionOpen) & Customers::Name")),
              "0Ada");
}

TEST_F(ScriptTransactionTest, ARevertTakesAwayTheTableOfAnImport) {
    // The pause holds the script inside its open transaction, so that the test can play the part
    // of an import before the revert is reached.
    const HBAbstractKey change = Script()
                                     .Add(kOpenTransaction)
                                     .Add(kPauseResumeScript)
                                     .Calc(u"600")
                                     .Add(kAbortTransaction)
                                     .Add(kCommitTransaction)
                                     .Note(u"Get(LayoutName)")
                                     .Commit();
    Must(Runtime().CallScript(Window(), change));
    Session().OnIdle();
    const HBAbstractKey imported = AddTable(File(), u"Imported");
    const HBAbstractKey layout = AddLayout(File(), u"Imported", imported);
    // The runtime is told which table the import made and which layout was shown before it. The
    // revert needs the first to remove the table and the second to bring the window back to
    // Customers.
    Runtime().AddTransactionNewTableAliasKey(imported);
    Runtime().SetOriginalLayoutKeyBeforeImport(customers.layout);
    Must(Window().GotoLayout(layout));

    Runtime().ResumeScript();
    EXPECT_EQ(TakeLog(), "Customers");
    // Only the table was reported above, yet the layout based on it has to go as well.
    EXPECT_FALSE(Layouts().MemberExists(layout));
    EXPECT_EQ(File().GetTableProxy(imported).GetStatus(), Error::kTableMissing);
}

/// A way to delete records, and what is seen after it inside the transaction: Ada's related invoices, the invoices'
/// found set and Show All Records; then, after the commit, the invoices' found set and the customers'. Ada has the
/// invoices Tea and Jam, which her relationship deletes with her.
struct Deletion {
    const char* way;
    StepId step;
    // Three numbers, in the order of the notes. "1 1 1" for the portal row means that one of Ada's
    // two invoices is left in all three views.
    const char* seen;
    // Used only for the run that commits. The reverted run expects "2 3" whichever way was taken:
    // both invoices and all three customers.
    const char* committed;
};

// GoogleTest finds this function by its name and prints the way in a failure message instead of
// the raw bytes of the struct.
void PrintTo(const Deletion& deletion, std::ostream* out) { *out << deletion.way; }

class ScriptDeletionTest : public ScriptTransactionTest, public testing::WithParamInterface<Deletion> {};

TEST_P(ScriptDeletionTest, WhatItDeletesIsLeftOutAtOnceAndARevertGivesItBack) {
    const auto& [way, step, seen, committed] = GetParam();
    // The reverted run must come first: it gives the records back, so the committing run starts
    // from the same data.
    for (const bool revert : {true, false}) {
        ScriptWriter script = Script();
        // Each layout has a found set of its own before the transaction.
        script.Add(kGoToLayout).Layout(invoices.layout).Add(kGoToLayout).Layout(customers.layout);
        // The first customer is Ada, the one with invoices, so a deletion from here has related
        // records to take along.
        script.Add(kGoToRecord).Choice(StepChoice::Record::kFirst).Add(kOpenTransaction);
        if (step == kDeletePortalRow) script.Add(kGoToPortalRow).Choice(StepChoice::Record::kFirst);
        script.Add(step).Flag(StepFlag::kNoInteract).Note(u"Count(Invoices::Item)");
        script.Add(kGoToLayout).Layout(invoices.layout).Note(u"Get(FoundCount)");
        script.Add(kShowAllRecords).Note(u"Get(FoundCount)");
        // The revert stands after the three notes, because the steps between a revert and the
        // commit are skipped.
        if (revert) script.Add(kAbortTransaction);
        script.Add(kCommitTransaction).Note(u"Get(FoundCount)");
        script.Add(kGoToLayout).Layout(customers.layout).Note(u"Get(FoundCount)");
        EXPECT_EQ(Run(script), std::string(seen) + " " + (revert ? "2 3" : committed)) << (revert ? "reverted" : "");
    }
}

// After a commit, the portal row costs one invoice and no customer (1 3), the cascade both
// invoices and Ada (0 2), and the last way everything (0 0).
INSTANTIATE_TEST_SUITE_P(Ways, ScriptDeletionTest,
                         testing::Values(Deletion{"portal row", kDeletePortalRow, "1 1 1", "1 3"},
                                         Deletion{"cascade", kDeleteRecord, "0 0 0", "0 2"},
                                         Deletion{"found set with related records", kDeleteAllRecords, "0 0 0",
                                                  "0 0"}));

TEST_F(ScriptTransactionTest, ARevertedDeletionComesBackToItsPlaceInASortedSet) {
    // Linus, Grace, Ada; Grace is deleted and given back.
    ScriptWriter script = Script();
    script.Add(kSortRecordsByField).Field(customers.name).Choice(StepChoice::SortOrder::kDescending);
    // Grace is second of three, so a record put back at either end of the set would show in the
    // walk below.
    script.Add(kGoToRecord).Choice(StepChoice::Record::kByCalculation).Calc(u"2").Add(kOpenTransaction);
    script.Add(kDeleteRecord).Flag(StepFlag::kNoInteract).Note(u"Get(FoundCount)");
    // The sort state of 1 says that the set still counts as sorted after the revert.
    script.Add(kAbortTransaction).Add(kCommitTransaction).Note(u"Get(SortState)");
    for (const auto which : {StepChoice::Record::kFirst, StepChoice::Record::kNext, StepChoice::Record::kNext}) {
        script.Add(kGoToRecord).Choice(which).Note(u"Customers::Name");
    }
    EXPECT_EQ(Run(script), "2 1 Linus Grace Ada");
}

TEST_F(ScriptTransactionTest, ARevertGivesBackToAFoundSetThatWasPutAwayMeanwhile) {
    // Ada and Grace live in London; Ada is deleted while the window shows the invoices.
    ScriptWriter script = Script();
    script.Add(kGoToRecord).Choice(StepChoice::Record::kFirst).Add(kFindMatchingRecords).Field(customers.city);
    script.Note(u"Get(FoundCount)").Add(kOpenTransaction);
    script.Add(kDeleteRecord).Flag(StepFlag::kNoInteract).Note(u"Get(FoundCount)");
    // The revert happens while the invoices are shown, so it has to reach the customers' found set
    // although that set is not the current one.
    script.Add(kGoToLayout).Layout(invoices.layout).Add(kAbortTransaction).Add(kCommitTransaction);
    // Two records are found again, but the current one stays Grace: the revert restores Ada
    // without moving to her. The next step finds her in first place.
    script.Add(kGoToLayout).Layout(customers.layout).Note(u"Get(FoundCount) & Customers::Name");
    script.Add(kGoToRecord).Choice(StepChoice::Record::kFirst).Note(u"Customers::Name");
    EXPECT_EQ(Run(script), "2 1 2Grace Ada");
}

TEST_F(ScriptTransactionTest, DeleteAllRecordsDeletesEachRecordOfALargeFoundSetOnce) {
    // More than a batch, and a found set that is not the whole table: all but Ada, Grace and Linus.
    for (int i = 0; i < 250; ++i) AddRecord(File(), {{customers.name, "Z" + std::to_string(i)}});
    // The reverted run comes first, so that the second still has 250 records to delete.
    for (const bool revert : {true, false}) {
        ScriptWriter script = Script();
        script.Add(kShowAllRecords).Add(kGoToRecord).Choice(StepChoice::Record::kFirst);
        // The sample records were added before the others, so the first three omitted are Ada,
        // Grace and Linus: 253 less 3 leaves 250.
        for (int i = 0; i < 3; ++i) script.Add(kOmitRecord).Flag(StepFlag::kNoInteract);
        script.Note(u"Get(FoundCount)").Add(kOpenTransaction).Add(kDeleteAllRecords).Flag(StepFlag::kNoInteract);
        script.NoteError().Note(u"Get(FoundCount)");
        if (revert) script.Add(kAbortTransaction);
        script.Add(kCommitTransaction).Note(u"Get(FoundCount)");
        // Once its 250 records are deleted, the found count is 3, the omitted records, and not 0.
        // A revert adds the 250 to these and gives 253.
        EXPECT_EQ(Run(script), revert ? "250 0 3 253" : "250 0 3 3");
    }
    EXPECT_EQ(StoredNames(), kUnchanged);
}

}  // namespace
}  // namespace Zelto::Test
