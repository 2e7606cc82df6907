/*
 * Checks what a window does with its layout, mode, view, found sets and edits, and what it tells
 * calculations and menu commands about them. The fixture starts with three customers, Ada, Grace
 * and Linus, and most expectations are read through Evaluate(), which joins several answers into
 * one text such as "Linus2". Where a trigger script is attached, the change may be deferred, and
 * TakeLog() must be called before its outcome is checked. Changes made elsewhere, by another
 * window, another session or a layout edit, are looked for after Idle().
 */
#include "engine/session/TFWindowModel.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DocumentPrefs.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/menus/MenuCommandId.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using ViewStyle = TFLayout::ViewStyle;
using namespace TriggerEvent;

class TFWindowModelTest : public testing::Test, protected SessionFixture {
protected:
    TFWindowModelTest() { AddSampleRecords(); }

    // Each event logs its own word, so the log shows both which triggers fired and in what order.
    // The invoices layout logs only its loading and has no exit trigger.
    void LogLayoutTriggers() {
        LogTrigger(customers.layout, kOnLayoutLoad, u"load");
        LogTrigger(customers.layout, kOnLayoutExit, u"leave");
        LogTrigger(customers.layout, kOnModeEnter, u"mode");
        LogTrigger(customers.layout, kOnModeExit, u"unmode");
        LogTrigger(customers.layout, kOnRecordLoad, u"record");
        LogTrigger(customers.layout, kOnViewChange, u"view");
        LogTrigger(customers.layout, kOnLayoutSizeChange, u"size");
        LogTrigger(invoices.layout, kOnLayoutLoad, u"invoices");
    }
    // Commits the flags to the stored layout; Idle() then lets windows that are already open take
    // up the change.
    void SetLayoutFlags(TFLayout::LayoutFlags flags) {
        LayoutBuilder editor(File(), customers.layout);
        editor->SetLayoutFlags(flags);
        editor.Commit();
        Idle();
    }
};

TEST_F(TFWindowModelTest, FiresTheTriggersOfLayoutsModesAndViewsInOrder) {
    LogLayoutTriggers();
    TFWindowModel& window = Window();
    EXPECT_EQ(TakeLog(), "load mode record size");

    // The exit script has to run first, so the window is still in Browse mode when the call
    // returns. TakeLog() below lets the switch to Find mode finish.
    EXPECT_EQ(window.SetUserMode(UserMode::kFind), Error::kDeferredByTrigger);
    EXPECT_EQ(window.GetUserMode(), UserMode::kBrowse);
    EXPECT_EQ(TakeLog(), "unmode mode record");
    EXPECT_TRUE(window.GetCursor().IsRequestCursor());
    // Entering Find mode provides one request without being asked.
    EXPECT_EQ(window.GetFindRequests()->GetRowCount(), 1);
    window.SetUserMode(UserMode::kBrowse);
    EXPECT_EQ(TakeLog(), "unmode mode record");

    // Going to print and back fires neither mode trigger, although both are attached to this
    // layout. Setting the form view adds nothing either, as the window already shows it.
    Must(window.SetUserMode(UserMode::kPrinting));
    Must(window.SetUserMode(UserMode::kBrowse));
    window.SetStatusArea(false, true);
    Must(window.SetViewStyle(ViewStyle::kForm, false, false));
    EXPECT_EQ(TakeLog(), "");
    window.SetStatusArea(true, true);
    EXPECT_EQ(TakeLog(), "size");
    Must(window.SetViewStyle(ViewStyle::kTable, false, false));
    EXPECT_EQ(TakeLog(), "view");

    EXPECT_EQ(window.GotoLayout(invoices.layout), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "leave invoices");
    // No exit script stands in the way here, so the switch is done when the call returns. The
    // table view chosen earlier on this layout is still there afterwards.
    Must(window.GotoLayout(customers.layout));
    EXPECT_EQ(TakeLog(), "load record");
    EXPECT_EQ(window.GetViewStyle(), ViewStyle::kTable);
    EXPECT_EQ(window.GetTriggerFlags(), 0u);
}

TEST_F(TFWindowModelTest, StaysOnItsLayoutUntilThatIsDeleted) {
    TFWindowModel& window = OpenWindow(invoices.layout);
    // A null key, an unknown key and a key without a layout are all refused, and the window stays
    // where it was.
    for (const HBAbstractKey& key : {KNull, KUnknown, HBAbstractKey(999)}) {
        EXPECT_EQ(window.GotoLayout(key), Error::kLayoutMissing) << key;
    }
    EXPECT_EQ(window.GetLayout().GetKey(), invoices.layout);
    // Deleting the stored layout moves the window only in Idle(). It lands on the customers layout
    // with all three records.
    Must(TFLayout(Layouts(), invoices.layout).Delete());
    Idle();
    EXPECT_EQ(window.GetLayout().GetKey(), customers.layout);
    EXPECT_EQ(window.GetCursor().GetRowCount(), 3);
}

TEST_F(TFWindowModelTest, AViewThatTheLayoutDisablesGivesWay) {
    constexpr auto kNoForm = LayoutFlag::kFormViewDisabled, kNoList = LayoutFlag::kListViewDisabled,
                   kNoTable = LayoutFlag::kTableViewDisabled;
    // List gives way to form and form to list; a table is shown in place of a list only when form
    // is disabled too. With all three disabled the list is shown all the same, so a window is
    // never left without a view.
    const struct {
        uint64_t flags;
        ViewStyle wanted, shown;
    } cases[] = {
        {kNoList, ViewStyle::kList, ViewStyle::kForm},
        {kNoForm, ViewStyle::kForm, ViewStyle::kList},
        {kNoForm | kNoList, ViewStyle::kList, ViewStyle::kTable},
        {kNoForm | kNoTable, ViewStyle::kTable, ViewStyle::kList},
        {kNoForm | kNoList | kNoTable, ViewStyle::kForm, ViewStyle::kList},
    };
    // The calls go through DataEntryView to reach the form of SetViewStyle with two arguments;
    // calls on the window itself pass three.
    DataEntryView& view = Window();
    for (const auto& [flags, wanted, shown] : cases) {
        SetLayoutFlags(flags);
        view.SetViewStyle(wanted, false);
        EXPECT_EQ(view.GetViewStyle(), shown) << flags;
    }
}

TEST_F(TFWindowModelTest, ChangesTheStoredLayoutOnlyWhenTheUserWantsThat) {
    // This changes the layout held by the window. The TFLayout built from the catalog two lines
    // down reads the stored one, which must not have changed.
    Must(Window().SetLayoutFlag(LayoutFlag::kShowTextRuler, true, false));
    EXPECT_TRUE(Window().GetLayout().HasLayoutFlag(LayoutFlag::kShowTextRuler));
    EXPECT_FALSE(TFLayout(Layouts(), customers.layout).HasLayoutFlag(LayoutFlag::kShowTextRuler));
    Must(Window().SetViewStyle(ViewStyle::kList, true, false));
    EXPECT_EQ(TFLayout(Layouts(), customers.layout).GetDefaultViewStyle(), ViewStyle::kForm);
    // The call that left the stored view alone for kList does store kTable once this preference is
    // set.
    Session().SetDefaultViewPreference(TFSession::kViewAlwaysSave);
    Must(Window().SetViewStyle(ViewStyle::kTable, true, false));
    EXPECT_EQ(TFLayout(Layouts(), customers.layout).GetDefaultViewStyle(), ViewStyle::kTable);
}

TEST_F(TFWindowModelTest, EachTableKeepsItsFoundSetAndACopyStartsFromThem) {
    TFWindowModel& window = Window();
    Must(window.GetFoundSet()->SetRecords({1, 3}));
    // The number is a position in the found set, not a record key: row 2 of records 1 and 3 is
    // Linus.
    Must(window.SelectRecord(customers.occurrence, 2, false, false));
    Must(window.GotoLayout(invoices.layout));
    EXPECT_EQ(Evaluate(u"Invoices::Item"), "Tea");
    // The customers' set still has just two rows while the window is on another layout, so there
    // is no row 3.
    EXPECT_EQ(window.SelectRecord(customers.occurrence, 3, false, false), Error::kRecordMissing);
    Must(window.GotoLayout(customers.layout));
    EXPECT_EQ(Evaluate(u"Name & Get(FoundCount)"), "Linus2");

    TFWindowModel& copy = *Session().OpenWindow(File(), &window, nullptr, nullptr, false, true, nullptr);
    EXPECT_EQ(Evaluate(u"Name & Get(FoundCount)", &copy), "Linus2");
    // With true as the last argument the missing row 3 is no error: the set of the copy widens to
    // all three records. The original keeps its two, so the copy did not share its set.
    Must(copy.SelectRecord(customers.occurrence, 3, false, true));
    EXPECT_EQ(Evaluate(u"Get(FoundCount)", &copy), "3");
    EXPECT_EQ(Evaluate(u"Get(FoundCount)", &window), "2");
}

TEST_F(TFWindowModelTest, AnEditReachesAnotherWindowAndAnotherSession) {
    TFFileUser& remoteFile = OpenInNewSession();
    TFWindowModel& remote = OpenWindow(customers.layout, WindowStyle::kDefault, &remoteFile);
    TFWindowModel& sibling = OpenWindow(customers.layout);
    TFWindowModel& editor = OpenWindow(customers.layout);
    for (TFWindowModel* window : {&remote, &sibling}) {
        // Both windows have the name field active, so the change must also reach text that is
        // already open for editing.
        Must(window->GetDataEntryModel().GotoField(window->GetFileUser(), customers.name));
    }

    Type(editor, customers.name, u"Augusta");
    EXPECT_EQ(Evaluate(u"Name", &editor), "Augusta");
    // Until the commit, only the window that is being edited sees the new name.
    EXPECT_EQ(Evaluate(u"Name", &sibling), "Ada");
    Must(File().CommitAllWindows(false));
    // The other session takes up the change in its own idle time, so it has to be named here.
    Idle(&remote.GetSession());
    EXPECT_EQ(remote.GetActive().GetData().GetAsUTF8(), "Augusta");
    EXPECT_EQ(Evaluate(u"Name", &sibling), "Augusta");

    Must(remote.GetActive().Exit(true));
    // Deleting Ada's record makes the next one current in both other windows and lowers their
    // count from 3 to 2, hence "Grace2".
    Must(editor.GetDataEntryModel().DeleteRow(false));
    Idle();
    Idle(&remote.GetSession());
    for (TFWindowModel* window : {&remote, &sibling}) EXPECT_EQ(Evaluate(u"Name & Get(FoundCount)", window), "Grace2");
}

TEST_F(TFWindowModelTest, ASortedSetFollowsAChangeInIdleTime) {
    const DBSortSpec byName{DBSortSpec::Entry(customers.name)};
    Must(Window().GetDataEntryModel().SortRecords(false, &byName));
    // The record is changed outside the window. Ada was first, and as Zoe she has to move to the
    // end, which happens in Idle().
    EditRecord(File(), HBAbstractKey(1), {{customers.name, "Zoe"}});
    Idle();
    EXPECT_EQ(GetColumn(Window().GetFoundSet(), customers.name), (Texts{"Grace", "Linus", "Zoe"}));
}

TEST_F(TFWindowModelTest, ACommitRunsTheTransactionScriptBeforeTheFileCloses) {
    File().GetPreferences().windowTransactionScript = AddLoggingScript(u"committed");
    Type(Window(), customers.name, u"Augusta");
    // Closing commits the pending name, and that commit starts the script. The file closes only
    // once the script has ended, and the name is found again after reopening.
    EXPECT_EQ(Window().CloseWindow(), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "committed");
    EXPECT_FALSE(File().IsOpen());
    EXPECT_EQ(GetColumn(Reopen(), customers.name).front(), "Augusta");
}

TEST_F(TFWindowModelTest, TheTimerRunsOnlyWhenDueAndNeverInLayoutMode) {
    TFWindowModel& window = Window();
    const HBAbstractKey tick = AddLoggingScript(u"tick");
    // Far from due, so the timer counts as running but logs nothing.
    window.SetOnTimer(KNull, tick, nullptr, 3600);
    EXPECT_TRUE(Session().HasOnTimerRunning());
    EXPECT_EQ(TakeLog(), "");

    Must(window.SetUserMode(UserMode::kLayout));
    // This interval has passed by the next call, so only the mode can hold the script back during
    // the 2 ms loop.
    window.SetOnTimer(KNull, tick, nullptr, 1e-9);
    const Tick start = Tick::Now();
    while (start.ElapsedMillis() < 2) window.OnIdle(false);
    EXPECT_EQ(TakeLog(), "");
    Must(window.SetUserMode(UserMode::kBrowse));
    window.OnIdle(false);
    window.OnIdle(false);
    // An interval of 0 ends the timer. The tick that was already due is still logged, and just
    // once, although OnIdle ran twice.
    window.SetOnTimer(KNull, tick, nullptr, 0);
    EXPECT_EQ(TakeLog(), "tick");
    EXPECT_FALSE(Session().HasOnTimerRunning());
}

TEST_F(TFWindowModelTest, GetAnswersForTheWindowAndItsActiveField) {
    // No window is open yet: 2 layouts, an empty name and repetition 0 join to "20".
    EXPECT_EQ(Evaluate(u"Get(LayoutCount) & Get(WindowName) & Get(ActiveRepetition)"), "20");
    const CoordRect rect(10, 20, 300, 400);
    const unistring name = u"Desk";
    TFWindowModel& window =
        *Session().OpenWindow(File(), nullptr, &name, &rect, false, true, &invoices.layout, WindowStyle::kFloating);
    window.SetScaleFactor(0.333f);
    window.SetFlag(WindowFlag::kStatusAreaLocked, true);
    Type(window, invoices.amount, u"9");
    Type(window, invoices.item, u"Cocoa");
    // Answers are compared as text. The scale 0.333 gives 33 percent, and the caret after the five
    // letters of Cocoa is at position 6. Only Amount counts as modified, because Item is still
    // being typed.
    const std::pair<const char16_t*, const char*> answers[] = {
        {u"WindowName", "Desk"},
        {u"WindowLeft", "10"},
        {u"WindowHeight", "400"},
        {u"WindowOrientation", "1"},
        {u"WindowStyle", "1"},
        {u"WindowZoom", "33"},
        {u"WindowMode", "0"},
        {u"ToolbarState", "2"},
        {u"LayoutName", "Invoices"},
        {u"LayoutNumber", "2"},
        {u"LayoutTableName", "Invoices"},
        {u"LayoutAccess", "2"},
        {u"ActiveFieldName", "Item"},
        {u"ActiveFieldValue", "Cocoa"},
        {u"SelectionStart", "6"},
        {u"SelectionLength", "0"},
        {u"ModifiedFields", "Invoices::Amount"},
        {u"RecordState", "2"},
        {u"OpenRecordCount", "1"},
        {u"FoundCount", "2"},
        {u"TriggerTargetPanel", "0\r"},
        {u"ScriptName", ""},
        {u"LastError", "0"},
    };
    for (const auto& [id, answer] : answers)
        EXPECT_EQ(Evaluate(unistring(u"Get(") + id + u")"), answer) << unistring(id);
    // In Layout mode no field is active, so the mode number 4 stands alone.
    Must(window.SetUserMode(UserMode::kLayout));
    EXPECT_EQ(Evaluate(u"Get(WindowMode) & Get(ActiveFieldName)"), "4");
}

TEST_F(TFWindowModelTest, CommandsFollowTheModeTheRowAndTheEdit) {
    TFWindowModel& window = Window();
    // Joins the names of the enabled commands in table order, so one comparison also catches a
    // command that should have been disabled.
    const auto enabled = [&] {
        const std::pair<int, const char*> commands[] = {
            {ID_TF_PREVIOUS_RECORD, "back "},  {ID_TF_NEXT_RECORD, "next "},
            {ID_BROWSE_NEW_RECORD, "new "},    {ID_BROWSE_REVERT_RECORD, "revert "},
            {ID_BROWSE_PERFORM_FIND, "find "}, {ID_EDIT_SELECT_ALL, "select "},
            {ID_TF_WEB_HELP, "help "}};
        std::string names;
        for (const auto& [id, name] : commands) names += window.IsCommandEnabled(id, true) ? name : "";
        return names;
    };
    EXPECT_EQ(enabled(), "next new ");
    // Row 3 is the last one, so "back" takes the place of "next". The open edit adds "revert" and
    // "select".
    Must(window.GetDataEntryModel().SelectRow(3));
    Type(window, customers.city, u"Portland");
    EXPECT_EQ(enabled(), "back new revert select ");
    window.SetStatusArea(false, false);
    // With the status area hidden and locked, "back" is gone even though row 3 has rows before it.
    // The commit removes "revert" and "select".
    window.SetFlag(WindowFlag::kStatusAreaLocked, true);
    Must(window.GetDataEntryModel().Commit());
    EXPECT_EQ(enabled(), "new ");
    Must(window.EnterFindMode(true));
    EXPECT_EQ(enabled(), "find ");
}

}  // namespace
}  // namespace Zelto::Test
