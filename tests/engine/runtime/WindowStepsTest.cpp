/*
 * Runs short scripts and checks the window steps by the text that the script noted and by the
 * state left in the window, the session and the file. NoteError and Note each add one value to
 * that text, parted by spaces, so a single string shows what each step gave and in which order.
 * Within a test the runs share their windows and data, so a later run starts from what an earlier
 * one left.
 */
#include <gtest/gtest.h>

#include "datacore/library/DBPStoreCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
namespace Zoom = StepChoice::Zoom;

constexpr int16_t kByName = 1;

// Both bases have a member named Run, so the class has to name the runner's, or the calls in the
// tests would be ambiguous.
class WindowStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;
};

TEST_F(WindowStepsTest, ZoomsByStepsAndByPercent) {
    struct Case {
        float from;
        int16_t choice;
        const char16_t* percent;
        float to;
        const char* error;
    };
    // A step goes to the next fixed stop, not by a factor: 1.2 lies between two stops and goes to
    // 1.5 or 1.0. At the ends, 4.0 and 0.25, the scale stays and no error is set. A calculated
    // percentage outside 25 to 400 gives error 5 and leaves the scale alone.
    for (const Case& c : {
             Case{1.2f, Zoom::kIn, u"", 1.5f, "0"},
             Case{1.2f, Zoom::kOut, u"", 1.0f, "0"},
             Case{4.0f, Zoom::kIn, u"", 4.0f, "0"},
             Case{0.25f, Zoom::kOut, u"", 0.25f, "0"},
             Case{1.0f, Zoom::k75Percent, u"", 0.75f, "0"},
             Case{1.0f, Zoom::kByCalculation, u"25", 0.25f, "0"},
             Case{1.0f, Zoom::kByCalculation, u"400", 4.0f, "0"},
             Case{1.0f, Zoom::kByCalculation, u"24", 1.0f, "5"},
             Case{1.0f, Zoom::kByCalculation, u"401", 1.0f, "5"},
         }) {
        // The cases share one window, so each has to set its own starting scale.
        Window().SetScaleFactor(c.from);
        ScriptWriter script = Script();
        script.Add(kSetZoomLevel).Choice(c.choice).Flag(StepFlag::kLock);
        if (*c.percent) script.Calc(c.percent);
        EXPECT_EQ(Run(script.NoteError()), c.error) << c.from << " " << c.choice;
        EXPECT_FLOAT_EQ(Window().GetScaleFactor(), c.to) << c.from << " " << c.choice;
        EXPECT_TRUE(Window().IsZoomLocked());
    }
}

TEST_F(WindowStepsTest, FindsWindowsByNameOrIdentifier) {
    Window().SetWindowName(u"Main");
    TFWindowModel& second = OpenWindow(customers.layout);
    second.SetWindowName(u"Second");
    const unistring uuid = second.GetWindowUUID();

    // No window matches "Nowhere", which gives 112, yet the title was calculated, as $$titled is
    // 1. The identifier then selects the second window, and the title step without a choice
    // renames the window the script is now in.
    EXPECT_EQ(Run(Script()
                      .Add(kSetWindowTitle)
                      .Choice(kByName)
                      .Calc(u"\"Nowhere\"")
                      .Calc(u"Let($$titled = 1; \"T\")", 1)
                      .NoteError()
                      .Note(u"$$titled")
                      .Add(kSelectWindow)
                      .Choice(kByName)
                      .Calc(u"\"" + uuid + u"\"")
                      .NoteError()
                      .Note(u"Get(WindowName)")
                      .Add(kSetWindowTitle)
                      .Calc(u"\"Renamed\"", 1)
                      .Note(u"Get(WindowName)")),
              "112 1 0 Second Renamed");
    // The script runs on in the window that it selects.
    EXPECT_EQ(Run(Script()
                      .Add(kSelectWindow)
                      .Choice(kByName)
                      .Calc(u"\"Main\"")
                      .Add(kCloseWindow)
                      .Choice(kByName)
                      .Calc(u"\"Renamed\"")
                      .NoteError()
                      .Add(kCloseWindow)
                      .Choice(kByName)
                      .Calc(u"\"Renamed\"")
                      .NoteError()),
              "0 112");
    // The first close gave 0 and the second 112, because the window had gone by then.
    EXPECT_EQ(Session().GetWindowByName(u"Renamed"), nullptr);
}

TEST_F(WindowStepsTest, ShowsHidesAndTogglesTheToolbarsAndTheRuler) {
    const auto statusArea = [&](int16_t choice) {
        Run(Script().Add(kToggleStatusArea).Choice(choice));
        return Window().IsStatusAreaVisible();
    };
    // Each call starts from what the one before left, so the order matters: 1 shows and keeps
    // showing, 2 hides, and 3 turns hidden into shown.
    EXPECT_TRUE(statusArea(1));
    EXPECT_TRUE(statusArea(1));
    EXPECT_FALSE(statusArea(2));
    EXPECT_TRUE(statusArea(3));
    EXPECT_FALSE(statusArea(0));
    Run(Script().Add(kToggleStatusArea).Choice(1).Flag(StepFlag::kLock));
    EXPECT_TRUE(Window().IsStatusLocked());
}

TEST_F(WindowStepsTest, GoesToNamedObjectsAndKeepsPersistentData) {
    AddSampleRecords();
    // One character too many for a session identifier: 200 give error 14, as an empty one does,
    // while the 199 left by substr(1) are taken.
    const unistring longName(200, u'x');
    EXPECT_EQ(Run(Script()
                      .Add(kGoToObject)
                      .Calc(u"\"city\"")
                      .NoteError()
                      .Note(u"Get(ActiveObjectName)")
                      .Add(kGoToObject)
                      .Calc(u"\"nowhere\"")
                      .NoteError()
                      .Add(kGoToObject)
                      .Calc(u"\"\"")
                      .NoteError()
                      .Add(kSetSessionIdentifier)
                      .Calc(u"\"\"")
                      .NoteError()
                      .Add(kSetSessionIdentifier)
                      .Calc(u"\"" + longName + u"\"")
                      .NoteError()
                      .Add(kSetSessionIdentifier)
                      .Calc(u"\"" + longName.substr(1) + u"\"")
                      .NoteError()),
              "0 city 116 5 14 14 0");

    const auto persist = [&](uint32_t flags, const unistring& value) {
        return Run(Script()
                       .Add(kSetPersistentData)
                       .Literal(u"settings")
                       .Calc(value, 1)
                       .Calc(u"\"one\"", 2)
                       .Flag(flags)
                       .NoteError());
    };
    DBData stored;
    EXPECT_EQ(persist(0, u"\"kept\""), "0");
    ASSERT_FALSE(DBPStoreCatalog::GetPStore(File(), u"settings", stored, u"one"));
    EXPECT_EQ(stored.GetAsUnistring(), u"kept");
    EXPECT_EQ(persist(StepFlag::SetPersistentData::kDelete, u""), "0");
    // `stored` still holds "kept" from the read above, so this passes only if the read fails or
    // empties it.
    EXPECT_TRUE(DBPStoreCatalog::GetPStore(File(), u"settings", stored, u"one") || stored.IsEmpty());
}

}  // namespace
}  // namespace Zelto::Test
