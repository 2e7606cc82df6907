/*
 * Attaches logging scripts to layout events and checks how an action that fires such a trigger is
 * held back, then run again or cancelled. A trigger's script and the script that caused it write
 * to the same log, so the order of the words shows the order of execution. Stored names are
 * compared with the log to show whether the held action took effect. The cases cover steps of a
 * script, a user's typing, steps with a field of their own and a move between layouts.
 */
#include <gtest/gtest.h>

#include "engine/dataentry/DataEntryModel.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class DeferredActionTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    DeferredActionTest() { AddSampleRecords(); }

    // Reads through a session of its own, so an edit that the test's window has not committed yet
    // does not show.
    std::string StoredName() { return GetColumn(OpenInNewSession(), customers.name).front(); }
};

TEST_F(DeferredActionTest, AStepIsRunAgainAfterItsTriggerEachTime) {
    LogTrigger(customers.layout, TriggerEvent::kOnRecordCommit, u"commit");
    // Going to the next record commits the changed one, so the trigger runs first and the step is
    // then repeated. Two moves log "commit 2" and "commit 3"; on the third record the commit still
    // happens, but there is no next record, so the loop ends with 101 and no number.
    EXPECT_EQ(Run(Script()
                      .Add(kLoop)
                      .SetField(customers.name, u"Upper(Customers::Name)")
                      .Add(kGoToRecord)
                      .Choice(StepChoice::Record::kNext)
                      .Flag(StepFlag::kExitAfterLast)
                      .Note(u"Get(RecordNumber)")
                      .Add(kEndLoop)
                      .NoteError()),
              "commit 2 commit 3 commit 101");
    EXPECT_EQ(GetColumn(Reopen(), customers.name), (Texts{"ADA", "GRACE", "LINUS"}));
}

TEST_F(DeferredActionTest, AFalseResultCancelsTheStep) {
    LogTrigger(customers.layout, TriggerEvent::kOnRecordCommit, u"refused", false);
    // The refused commit reports 20 and leaves the edit pending, which is why the second commit
    // fires the trigger again.
    EXPECT_EQ(Run(Script().SetField(customers.name, u"\"Eve\"").Add(kCommitRecord).NoteError().Add(kCommitRecord)),
              "refused 20 refused");
    EXPECT_EQ(StoredName(), "Ada");
}

TEST_F(DeferredActionTest, WhatAUserDoesWaitsForTheTrigger) {
    LogTrigger(customers.layout, TriggerEvent::kOnRecordCommit, u"commit");
    Runtime().GetModel().SetUserTriggersEnabled(true);
    Type(Window(), customers.name, u"Eve");
    // The commit returns before it is done: the name is still Ada, and becomes Eve only after the
    // trigger's script has run.
    EXPECT_EQ(Window().GetDataEntryModel().Commit(), Error::kDeferredByTrigger);
    EXPECT_EQ(StoredName(), "Ada");
    EXPECT_EQ(TakeLog(), "commit");
    EXPECT_EQ(StoredName(), "Eve");
    // No mark of the held action may remain on the window.
    EXPECT_EQ(Window().GetTriggerFlags(), TriggerFlag::kNone);
}

TEST_F(DeferredActionTest, SortAndFindKeepTheirOwnFieldOnTheSecondRun) {
    LogTrigger(customers.layout, TriggerEvent::kOnRecordCommit, u"commit");
    // The inserted text leaves the name uncommitted, so the sort and the find each have to wait
    // for the trigger. Their repeat must still use the city: Helsinki comes first and gives Linus,
    // and London matches 2 records. By name, the sort would not start with Linus and the find
    // would match only one.
    EXPECT_EQ(Run(Script()
                      .Add(kInsertText)
                      .Field(customers.name)
                      .Literal(u"x")
                      .Add(kSortRecordsByField)
                      .Field(customers.city)
                      .Choice(StepChoice::SortOrder::kAscending)
                      .Add(kGoToRecord)
                      .Choice(StepChoice::Record::kFirst)
                      .Note(u"Customers::Name")
                      .Add(kGoToRecord)
                      .Choice(StepChoice::Record::kLast)
                      .Add(kInsertText)
                      .Field(customers.name)
                      .Literal(u"x")
                      .Add(kFindMatchingRecords)
                      .Field(customers.city)
                      .Note(u"Get(FoundCount)")),
              "commit Linus commit 2");
}

TEST_F(DeferredActionTest, GoingToARelatedRecordFiresTheTriggersInOrder) {
    // The record trigger is attached before the layout trigger but is expected after it, so the
    // order in the log comes from the events and not from the order of attachment.
    LogTrigger(customers.layout, TriggerEvent::kOnLayoutExit, u"exit");
    LogTrigger(invoices.layout, TriggerEvent::kOnRecordLoad, u"record");
    LogTrigger(invoices.layout, TriggerEvent::kOnLayoutLoad, u"layout");
    EXPECT_EQ(Run(Script()
                      .Add(kGoToRelatedRecord)
                      .Layout(invoices.layout)
                      .With([&](ScriptStep& step, ScriptStepList& list) {
                          step.SetTableAliasKey(list, invoices.occurrence, 0);
                      })
                      .Note(u"Invoices::Item")),
              "exit layout record Tea");
}

}  // namespace
}  // namespace Zelto::Test
