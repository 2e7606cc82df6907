/*
 * Checks how a session keeps its windows, data access filters, file scripts and callbacks in step.
 * Scripts made for the tests each add a word to a log, which TakeLog() returns. Work that starts
 * such scripts ends in two stages: the call returns Error::kDeferredByTrigger with the window
 * still open, and the scripts and the rest of the work have run by the time TakeLog() returns. The
 * loss of a host and the closing of files that depend on each other are checked after Idle()
 * instead.
 */
#include "engine/session/TFSession.h"

#include "datacore/calc/DBData.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/session/DataAccessFilter.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace Zelto::Test {
namespace {

using Windows = std::vector<TFWindowModel*>;

class TFSessionTest : public testing::Test, protected SessionFixture {
protected:
    // The pointers are borrowed and stay valid only while their windows are open.
    Windows ListWindows() {
        Windows windows;
        Session().ForEachWindowDo([&](TFWindowModel& window) { windows.push_back(&window); });
        return windows;
    }
    // The copy starts from source. With the card style, source also becomes the parent of the new
    // window.
    TFWindowModel& OpenCopy(TFWindowModel& source, DocWndAdvancedStyle style = WindowStyle::kDefault) {
        return *Session().OpenWindow(File(), &source, nullptr, nullptr, false, true, nullptr, style);
    }
    // Call this before the first window opens: that one logs "first open", later ones just "open".
    // Closing logs "close", and the last window adds "last".
    void SetFileScripts() {
        DocumentPrefs& prefs = File().GetPreferences();
        prefs.firstWindowOpenScript = AddLoggingScript(u"first");
        prefs.windowOpenScript = AddLoggingScript(u"open");
        prefs.windowCloseScript = AddLoggingScript(u"close");
        prefs.lastWindowCloseScript = AddLoggingScript(u"last");
        Must(File().SavePreferences());
    }
};

TEST_F(TFSessionTest, ListsVisibleWindowsFromTheFrontThenHiddenOnes) {
    TFWindowModel& a = OpenWindow(customers.layout);
    TFWindowModel& b = OpenWindow(customers.layout);
    TFWindowModel& c = OpenCopy(b);
    const unistring file = Path().GetBasename();
    EXPECT_EQ(b.GetWindowName(), file + u" - 2");
    EXPECT_EQ(c.GetWindowName(), file + u" - 3");
    // The lookup by name ignores case.
    EXPECT_EQ(Session().GetWindowByName(c.GetWindowName().Uppercased()), &c);
    EXPECT_EQ(ListWindows(), (Windows{&c, &b, &a}));

    c.HideWindow();
    b.MinimizeWindow();
    // Minimized windows move behind normal ones, and hidden ones come last. A minimized window
    // still counts as visible, so the count is 2 (a and b), but it cannot become the parent of a
    // card.
    EXPECT_EQ(ListWindows(), (Windows{&a, &b, &c}));
    EXPECT_EQ(Session().GetWindowIndex(c), 2u);
    EXPECT_EQ(File().GetVisibleWindowCount(), 2u);
    EXPECT_EQ(Session().FindWindowAsCardParent(), &a);
    a.MinimizeWindow();
    EXPECT_EQ(Session().FindWindowAsCardParent(), nullptr);
}

TEST_F(TFSessionTest, AModalWindowStaysTheContextAndNotesWhoPassedIt) {
    TFWindowModel& back = OpenWindow(customers.layout);
    TFWindowModel& middle = OpenWindow(customers.layout);
    TFWindowModel& dialog = OpenWindow(invoices.layout, WindowStyle::kDialog);
    TFWindowModel *moved = nullptr, *stoodBehind = nullptr;
    EXPECT_FALSE(Session().FindWrongOrder(moved, stoodBehind, false));

    // From the front the order was dialog, middle, back. Showing back puts it before the dialog,
    // and middle is reported as the window it stood directly behind until then. back is now on
    // top, yet the dialog stays the context until it closes.
    back.ShowWindow();
    ASSERT_TRUE(Session().FindWrongOrder(moved, stoodBehind, false));
    EXPECT_EQ(moved, &back);
    EXPECT_EQ(stoodBehind, &middle);
    EXPECT_EQ(File().GetTopWindow(false), &back);
    EXPECT_EQ(File().GetContextWindow(), &dialog);
    EXPECT_FALSE(back.IsValidActiveDocWindow());

    Must(dialog.CloseWindow());
    EXPECT_EQ(Session().GetModalDocWndCount(), 0u);
    EXPECT_TRUE(back.IsValidActiveDocWindow());
}

TEST_F(TFSessionTest, ACardClosesWithItsParentAndNeedsNeitherParentNorOptions) {
    TFWindowModel& orphan = OpenWindow(customers.layout, WindowStyle::kCard);
    const CoordRect rect(5, 6, 70, 80);
    // Without a parent window the rectangle comes back unchanged.
    EXPECT_EQ(orphan.CalibrateWindowRect(rect, true), rect);
    EXPECT_TRUE(OpenCopy(orphan).IsStatusLocked());

    TFWindowModel& parent = OpenWindow(customers.layout);
    TFWindowModel& card = OpenCopy(parent, WindowStyle::kCard);
    EXPECT_EQ(parent.GetChildCardWindow(), &card);
    EXPECT_FALSE(card.IsStatusAreaVisible());
    EXPECT_TRUE(OpenCopy(card).IsStatusAreaVisible());
    Must(parent.CloseWindow());
    // Five windows were open: orphan, its copy, parent, card and the copy of card. Closing parent
    // takes card with it and leaves three.
    EXPECT_EQ(Session().GetWindowCount(), 3u);
}

TEST_F(TFSessionTest, FiltersNestAndMayEndInAnyOrder) {
    TFWindowModel& first = OpenWindow(customers.layout);
    TFWindowModel& second = OpenWindow(invoices.layout);
    // Held by pointer so that outer can end before inner, which nested scopes alone would not
    // allow.
    auto outer = std::make_unique<DataAccessFilter>(second, true);
    {
        const DataAccessFilter inner(first, false);
        outer.reset();
        EXPECT_EQ(File().GetContextWindow(), &first);
        // inner outlives the window it names. The context then falls back to the remaining window,
        // and ending the filter afterwards must still work.
        Must(first.CloseWindow());
        EXPECT_EQ(File().GetContextWindow(), &second);
    }
    EXPECT_EQ(Session().GetDataAccessWindow(), nullptr);
}

TEST_F(TFSessionTest, TheInnermostFilterIsTheLastAddedOnAnyThreadAndAtAnyDepth) {
    TFWindowModel& first = OpenWindow(customers.layout);
    TFWindowModel& second = OpenWindow(invoices.layout);
    const auto innermostElsewhere = [&] {
        TFWindowModel* seen = nullptr;
        // join() completes the write to seen before it is returned.
        std::thread([&] { seen = Session().GetDataAccessWindow(); }).join();
        return seen;
    };
    const DataAccessFilter outer(first, false);
    std::optional<DataAccessFilter> elsewhere;
    // This filter begins on one thread and ends on another, while the test's own thread must see
    // it as the innermost. The order of adding decides, not the thread.
    std::thread([&] { elsewhere.emplace(second, false); }).join();
    EXPECT_EQ(Session().GetDataAccessWindow(), &second);
    {
        const DataAccessFilter inner(first, false);
        EXPECT_EQ(Session().GetDataAccessWindow(), &first);
        EXPECT_EQ(innermostElsewhere(), &first);
    }
    EXPECT_EQ(innermostElsewhere(), &second);
    std::thread([&] { elsewhere.reset(); }).join();
    EXPECT_EQ(Session().GetDataAccessWindow(), &first);

    // Deeper than the thread keeps unlocked, and ending out of turn on both sides of that depth.
    std::vector<std::unique_ptr<DataAccessFilter>> nested;
    Windows expected;
    for (int depth = 0; depth < 20; ++depth) {
        // Depths 0, 3, 6 and so on take first, the others second, so an answer from the wrong
        // depth is likely to show.
        expected.push_back(depth % 3 ? &second : &first);
        nested.push_back(std::make_unique<DataAccessFilter>(*expected.back(), false));
        EXPECT_EQ(Session().GetDataAccessWindow(), expected.back());
    }
    // 14 goes before 3, since erasing 3 first would shift the later entries down by one. Only the
    // pointers in the vector move; the filters stay at their addresses, so exactly one ends each
    // time.
    for (const size_t index : {14, 3}) {
        nested.erase(nested.begin() + index);
        expected.erase(expected.begin() + index);
    }
    EXPECT_EQ(innermostElsewhere(), expected.back());
    while (!nested.empty()) {
        EXPECT_EQ(Session().GetDataAccessWindow(), expected.back()) << nested.size();
        nested.pop_back();
        expected.pop_back();
    }
    EXPECT_EQ(Session().GetDataAccessWindow(), &first);
}

TEST_F(TFSessionTest, AReaderOnAnotherThreadMeetsOnlyFiltersInForce) {
    // Above a lasting filter the owner alternates two filters in one slot, one that shows edits and one that does not,
    // a few rounds during each of the reader's reads: enough to meet the read, too few to keep it retrying. A read that
    // took one's window with the other's flag, or a slot half written, would meet a filter that was never in force.
    TFWindowModel& outer = OpenWindow(customers.layout);
    TFWindowModel& showing = OpenWindow(invoices.layout);
    TFWindowModel& hiding = OpenWindow(customers.layout);
    const DataAccessFilter lasting(outer, false);
    DataAccessFilterList& filters = Session().GetDataAccessFilters();
    constexpr int kReads = 200000;
    constexpr int kRoundsPerRead = 4;
    std::atomic<int> reads = 0;
    std::atomic<int> strays = 0;
    std::thread reader([&] {
        for (; reads < kReads; ++reads) {
            // lasting and hidden are added with false, so showing is the only window that may be
            // reported here.
            filters.ReadEditedWindow([&](const TFWindowModel& window) {
                if (&window != &showing) ++strays;
                return true;
            });
            const TFWindowModel* seen = Session().GetDataAccessWindow();
            if (seen != &outer && seen != &showing && seen != &hiding) ++strays;
        }
    });
    // read is a snapshot of the reader's count. At most four rounds run while that read is under
    // way, then the owner spins until the count moves, which leaves the reader a quiet stretch to
    // finish in.
    for (int read = 0; read < kReads; read = reads) {
        for (int round = 0; round < kRoundsPerRead && reads == read; ++round) {
            { const DataAccessFilter shown(showing, true); }
            { const DataAccessFilter hidden(hiding, false); }
        }
        while (reads == read) {
        }
    }
    reader.join();
    EXPECT_EQ(strays, 0);
}

TEST_F(TFSessionTest, RunsTheFileScriptsAndClosesOnceTheyHaveEnded) {
    SetFileScripts();
    LogTrigger(customers.layout, TriggerEvent::kOnLayoutExit, u"leave");
    TFWindowModel& first = OpenWindow(customers.layout);
    EXPECT_EQ(TakeLog(), "first open");
    TFWindowModel& second = OpenWindow(customers.layout);
    EXPECT_EQ(TakeLog(), "open");

    EXPECT_EQ(second.CloseWindow(), Error::kDeferredByTrigger);
    EXPECT_EQ(Session().GetWindowCount(), 2u);
    // The exit script of the layout runs before the close script of the file, and the window is
    // gone only after both.
    EXPECT_EQ(TakeLog(), "leave close");
    EXPECT_EQ(ListWindows(), Windows{&first});

    EXPECT_EQ(Session().CloseAllFileUsers(), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "leave close last");
    EXPECT_FALSE(File().IsOpen());
}

TEST_F(TFSessionTest, AScriptThatAnswersFalseKeepsTheWindow) {
    LogTrigger(customers.layout, TriggerEvent::kOnLayoutExit, u"no", false);
    // A close that is carried out later returns the same error, so only the window count after the
    // script has run shows that the answer false stopped it.
    EXPECT_EQ(Window().CloseWindow(), Error::kDeferredByTrigger);
    EXPECT_EQ(TakeLog(), "no");
    EXPECT_EQ(Session().GetWindowCount(), 1u);
}

TEST_F(TFSessionTest, EndingDropsPendingEditsAndRunsNoScript) {
    AddSampleRecords();
    SetFileScripts();
    const size_t sessions = DBSession::GetSessionCount();
    Window();
    EXPECT_EQ(TakeLog(), "first open");
    Type(Window(), customers.name, u"Never saved");
    // A weak pointer does not keep the layout alive, so it expires only if nothing from the ended
    // session still holds the layout.
    const std::weak_ptr<TFLayout> layout = Window().GetSharedLayout();
    Reopen();
    EXPECT_TRUE(layout.expired());
    EXPECT_EQ(DBSession::GetSessionCount(), sessions);
    EXPECT_EQ(GetColumn(File(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
}

TEST_F(TFSessionTest, AFileStaysOpenWhileAnotherWindowNeedsItsTables) {
    DBSession::FileUserPtr other;
    const UniversalPath path = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".other.tfp12");
    Must(Session().CreateFileUser(path, Locale(), other));
    DBFileReference reference(File(), KUnknown);
    Must(reference.Create());
    Must(reference.SetName(u"Other"));
    Must(reference.SetUniversalPathListFromString(path.GetUserEntryFormat()));
    Must(reference.Commit());
    // The occurrence makes a table of the other file part of File(). That is why closing foreign
    // reports kInUse and the other file outlasts Idle() for as long as own is open.
    AddOccurrence(File(), u"Elsewhere", kFirstTable, reference.GetKey());

    TFWindowModel& own = Window();
    DBError error;
    // The other file has no layout at all.
    TFWindowModel* foreign = Session().OpenWindow(reference, false, true, &own, &error);
    ASSERT_TRUE(foreign) << error;
    EXPECT_EQ(&foreign->GetFileUser(), other.get());
    EXPECT_EQ(foreign->CloseWindow(), Error::kInUse);
    Idle();
    EXPECT_TRUE(other->IsOpen());

    Must(own.CloseWindow());
    Idle();
    EXPECT_TRUE(Session().GetOpenFileUsers().empty());
}

TEST_F(TFSessionTest, AFileThatLosesItsHostIsDeadUntilItIsGivenUp) {
    // Stands in for a host, with up as the switch that lets the test cut the connection at a
    // chosen moment.
    struct Connection : RCConnection {
        unistring GetHostName() const override { return u"attic"; }
        bool IsConnected() const override { return up; }
        bool up = true;
    };
    const auto connection = std::make_shared<Connection>();
    File().SetConnection(connection);
    TFWindowModel& window = Window();
    EXPECT_EQ(window.GetDisplayName(), window.GetWindowName() + u" (attic)");

    connection->up = false;
    // Idle() is where the loss is noticed: one alert is raised and the file starts reconnecting.
    // Its window stays open, but unconnected, until the file is given up.
    Idle();
    EXPECT_EQ(Alerts().errors, std::vector<int>{Error::kConnectionShutDown});
    EXPECT_EQ(File().GetReconnectState(), TFFileUser::ReconnectState::kReconnecting);
    EXPECT_FALSE(window.IsConnected());

    Session().InitiateCloseOfFileUserAndRelated(SharedFile());
    Idle();
    EXPECT_EQ(Session().GetWindowCount(), 0u);
    EXPECT_TRUE(Session().GetAllFileUsers().empty());
}

TEST_F(TFSessionTest, CallbacksWaitForAWindowAndReportAMissingScript) {
    PSOSCallBackScript callback;
    callback.script = AddLoggingScript(u"answered");
    File().AddPSOSCallBackScript(7, callback);
    // The same variable is filled again for 8, so entry 7 must hold its own copy; "answered" below
    // confirms that.
    callback.script = HBAbstractKey(999);
    File().AddPSOSCallBackScript(8, callback);
    // 7 arrives twice, 8 names a script that does not exist, and 9 was never added. All four wait
    // until a window opens, and then yield one script run and one alert in total.
    for (const uint32_t id : {7, 7, 8, 9}) {
        Session().AddPSOSCallbackInfor(File().GetCallBackFileUserID(), nullptr, id, std::make_unique<DBData>(), {});
    }
    EXPECT_EQ(TakeLog(), "");
    Window();
    EXPECT_EQ(TakeLog(), "answered");
    EXPECT_EQ(Alerts().errors, std::vector<int>{Error::kServerCallbackMissing});
}

TEST_F(TFSessionTest, ARegisteredNotificationRunsItsScript) {
    Window();
    Session().AddWinNotificationInfo(u"bell", {.script = AddLoggingScript(u"rang")});
    File().MoveCallBackScriptToLNCallBackReadyList("bell", u"");
    // A name that was never registered adds nothing to the log.
    File().MoveCallBackScriptToLNCallBackReadyList("unknown", u"");
    EXPECT_EQ(TakeLog(), "rang");
}

}  // namespace
}  // namespace Zelto::Test
