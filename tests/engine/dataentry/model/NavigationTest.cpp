/*
 * Moves the focus between fields, portal rows, panels and records and checks where it lands and
 * what was saved on the way. A stop inside a portal is named by object and row, such as item 2, so
 * a list of stops shows the whole route. With script triggers attached, a move is put off with
 * kDeferredByTrigger and finishes once the scripts have run, which has happened by the time the
 * log has been read.
 */
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

class NavigationTest : public DataEntryFixture {
protected:
    NavigationTest() { Runtime().GetModel().SetUserTriggersEnabled(true); }

    Texts TabThrough(int stops, bool forward = true) {
        Texts visited;
        while (stops-- > 0) {
            Must(Tab(forward));
            visited.push_back(Focus());
        }
        return visited;
    }

    // Gives each event a script of its own that logs its word and ends with the given result;
    // false makes the script refuse.
    void LogObjectTriggers(const unistring& name, std::initializer_list<std::pair<uint16_t, unistring>> words,
                           bool result = true) {
        for (const auto& [event, word] : words) {
            const ScriptTrigger trigger = MakeTrigger(event, AddLoggingScript(word, result));
            EditLayout([&](LayoutBuilder& layout) {
                LayoutObject& object = Named<LayoutObject>(layout.Layout(), name);
                object.SetScriptTrigger(trigger);
                object.WriteScriptTriggers();
            });
        }
    }
};

TEST_F(NavigationTest, TabGoesThroughEveryPortalRowInBothDirections) {
    // Ada has two invoices, so item 3 and amount 3 belong to the empty row for a new one. The
    // tenth stop is id again, and the backward run starts from there.
    EXPECT_EQ(TabThrough(10),
              (Texts{"id", "name", "city", "item 1", "amount 1", "item 2", "amount 2", "item 3", "amount 3", "id"}));
    EXPECT_EQ(TabThrough(7, false), (Texts{"amount 3", "item 3", "amount 2", "item 2", "amount 1", "item 1", "city"}));
    // Passing through the new row creates nothing as long as nothing is typed.
    EXPECT_FALSE(Window().GetTransaction().IsOpen());
}

TEST_F(NavigationTest, TypingInTheNewRowCreatesARelatedRecordWithItsParent) {
    Must(Model().SelectRow(2));
    Must(Enter(customers.city));
    // Grace has no invoices, so the four tabs lead from the city to item 1, amount 1, item 2 and
    // amount 2. Typing in the first row makes room for the second.
    for (const char16_t* text : {u"Ink", u"3", u"Pen", u"4"}) {
        Must(Tab());
        Must(Keys(text));
    }
    EXPECT_EQ(Focus(), "amount 2");
    Must(Tab());
    EXPECT_TRUE(Active().IsNewPortalRowSelected());
    // These two are still Tea and Jam: Ink and Pen wait with their parent until the commit.
    EXPECT_EQ(Committed(invoices.item).size(), 2u);

    Must(Model().Commit());
    EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jam", "Ink", "Pen"}));
    EXPECT_EQ(Committed(invoices.amount), (Texts{"5", "7", "3", "4"}));
    EXPECT_EQ(Committed(invoices.customerID), (Texts{"1", "1", "2", "2"}));
}

TEST_F(NavigationTest, RowsWrapWhenNothingElseCanBeEntered) {
    LayoutBuilder builder(File(), u"Portal only", customers.occurrence);
    builder.AddPortal(invoices.occurrence, {invoices.item}).At(0)->SetObjectName(u"item");
    OpenWindow(builder.Commit());
    EXPECT_EQ(TabThrough(4), (Texts{"item 1", "item 2", "item 3", "item 1"}));
    EXPECT_EQ(TabThrough(1, false), Texts{"item 3"});
}

TEST_F(NavigationTest, ARelatedFieldOutsideThePortalShowsTheFirstRecord) {
    HBAbstractKey outside;
    EditLayout([&](LayoutBuilder& layout) { outside = layout.AddField(invoices.item).GetKey(); });
    Must(Enter(invoices.amount, 2));
    Must(Model().GotoObject(outside, 1, 0));
    EXPECT_EQ(Edited(), "Tea");
    // Rows 1 and 2 hold invoices and row 3 is the new one, so there is no row 4. The failed move
    // also gives up the field that was active.
    EXPECT_EQ(Enter(invoices.amount, 4), Error::kRecordMissing);
    EXPECT_FALSE(Active().HasObject());
}

TEST_F(NavigationTest, ChangingRecordCommitsAndEntersTheSameField) {
    Fill(customers.name, u"Eve");
    Must(Model().GotoNextRow(true));
    EXPECT_EQ(Committed(customers.name)[0], "Eve");
    EXPECT_EQ(Edited(), "Grace");
    Must(Model().SelectRow(3));
    EXPECT_EQ(Edited(), "Linus");
    // Linus is the last of three. The move fails, but the field has been left all the same.
    EXPECT_EQ(Model().GotoNextRow(true), Error::kCommandUnavailable);
    EXPECT_FALSE(Active().IsActive());

    // A row out of range is an error, yet the window goes to the nearest end: 0 leads to the first
    // record and 9 to the third.
    EXPECT_EQ(Model().SelectRow(0), Error::kRecordMissing);
    EXPECT_EQ(CurrentName(), "Eve");
    EXPECT_EQ(Model().SelectRow(9), Error::kRecordMissing);
    EXPECT_EQ(CurrentName(), "Linus");
}

TEST_F(NavigationTest, EnteringShowsPanelsAndPopoversWhichTabDoesNot) {
    LayoutBuilder builder(File(), u"Nested", customers.occurrence);
    auto& tabs = builder.Add<TabLayoutObject>({300, 200});
    tabs.SetObjectName(u"tabs");
    builder.AddField(customers.id, tabs.CreatePanel()).SetObjectName(u"id");
    auto* second = tabs.CreatePanel();
    builder.AddField(customers.name, second).SetObjectName(u"name");
    auto& button = builder.Add<PopoverButtonLayoutObject>({50, 20}, second);
    button.SetObjectName(u"button");
    auto& popover = builder.Add<PopoverLayoutObject>({200, 100});
    button.LinkPopover(popover);
    builder.AddField(customers.city, &popover).SetObjectName(u"city");
    const LayoutObjectStore& store = OpenWindow(builder.Commit()).GetLayout().GetObjectStore();
    const auto nextField = [&] {
        Must(Model().GotoNextObject(true, true, true, false));
        return Focus();
    };
    EXPECT_EQ(nextField(), "id");
    // The name is on a hidden panel and the city in a closed popover, so the id is the only stop.
    EXPECT_EQ(nextField(), "id");

    // Brings up the second panel, which holds the button, and opens its popover. While that is
    // open, the next field is looked for only inside it.
    Fill(customers.city, u"Paris");
    EXPECT_NE(store.GetActivePopover(), nullptr);
    EXPECT_EQ(nextField(), "city");
    Must(Active().ExitPopover(true));
    EXPECT_EQ(Focus(), "button");
    EXPECT_EQ(nextField(), "name");

    Must(Enter(customers.city));
    EXPECT_EQ(Edited(), "Paris");
    Must(Enter(customers.id));
    EXPECT_EQ(store.GetActivePopover(), nullptr);
}

TEST_F(NavigationTest, TriggersDeferTheMoveAndRunInOrder) {
    using namespace TriggerEvent;
    LogObjectTriggers(u"name", {{kOnObjectModify, u"modify"},
                                {kOnObjectValidate, u"validate"},
                                {kOnObjectSave, u"save"},
                                {kOnObjectExit, u"exit"}});
    LogObjectTriggers(u"city", {{kOnObjectEnter, u"enter"}});
    LogTrigger(customers.layout, kOnRecordCommit, u"commit");
    LogTrigger(customers.layout, kOnRecordLoad, u"load");
    // Opens the window now, so that whatever the triggers log while it opens is thrown away by the
    // next line.
    Window();
    TakeLog();

    Fill(customers.name, u"Eve");
    EXPECT_EQ(TakeLog(), "modify");
    EXPECT_EQ(Tab(), Error::kDeferredByTrigger);
    // Has to come before the log is read, since the move is still waiting here and the name is not
    // yet saved.
    EXPECT_EQ(CurrentName(), "Ada");
    EXPECT_EQ(TakeLog(), "validate save exit enter");
    EXPECT_EQ(Focus(), "city");

    EXPECT_EQ(Model().GotoNextRow(true), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "commit load");
    EXPECT_EQ(CurrentName(), "Grace");
    EXPECT_EQ(Committed(customers.name)[0], "Eve");
}

TEST_F(NavigationTest, ATriggerThatRefusesLeavesTheEditInPlace) {
    LogObjectTriggers(u"name", {{TriggerEvent::kOnObjectValidate, u"refuse"}}, false);
    Fill(customers.name, u"Eve");
    // The refusal is not remembered: the second commit runs the validation again, and the text
    // stays open both times.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Model().Commit(), Error::kDeferredByTrigger);
        EXPECT_EQ(TakeLog(), "refuse");
        EXPECT_EQ(Edited(), "Eve");
    }
    EXPECT_EQ(Committed(customers.name)[0], "Ada");
}

TEST_F(NavigationTest, ADeferredDeleteDoesNotAskAgain) {
    LogObjectTriggers(u"name", {{TriggerEvent::kOnObjectExit, u"exit"}});
    Must(Enter(customers.name));
    EXPECT_EQ(Model().DeleteRow(true), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "exit");
    EXPECT_EQ(Committed(customers.name), (Texts{"Grace", "Linus"}));
    // One question for a deletion that began, was put off for the exit script and then finished.
    EXPECT_EQ(Alerts().questions, Numbers{3304});
}

}  // namespace
}  // namespace Zelto::Test
