/*
 * Runs scripts in a session without a user, mostly by the call that opens a file, runs one named
 * script and closes the file again. A solution is first prepared through ScriptRunner, and the
 * records or script names read back from the file show what the session did. The last test
 * replaces the session's clock and log output, so that it can see how repeated errors are gathered
 * without waiting.
 */
#include <gtest/gtest.h>

#include "datacore/schema/DocumentPrefs.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

// Keeps the lines that would be logged and lets the test set the time, so a minute passes by
// adding 60 to seconds.
class LoggingSession : public SMSession {
public:
    LoggingSession() : SMSession(true) {}

    Texts lines;
    uint32_t seconds = 1;

private:
    void LogError(const unistring&, const unistring& code, const unistring& message) override {
        lines.push_back((code + u' ' + message).ToUTF8());
    }
    // The time is in thousandths of a second, and it stands still until the test moves it.
    Tick GetLogTime() const override { return Tick(seconds * 1000); }
};

TEST(HeadlessSessionTest, RunsAScriptBetweenThoseOfOpeningAndClosing) {
    ScriptRunner solution;
    const auto addCustomer = [&](const unistring& name) {
        // Each script leaves a record that bears its own name, so the order of the records is the
        // order in which the scripts ran.
        return solution.Script(name)
            .Add(kGoToLayout)
            .Layout(solution.customers.layout)
            .Add(kNewRecord)
            .SetField(solution.customers.name, u"Get(ScriptName)")
            .Exit(u"1 & Get(ScriptParameter)")
            .Commit();
    };
    addCustomer(u"Work");
    DocumentPrefs& preferences = solution->GetPreferences();
    preferences.firstWindowOpenScript = addCustomer(u"Open");
    preferences.lastWindowCloseScript = addCustomer(u"Close");
    // The preferences must be in the file before it is closed, as the session below opens it anew
    // from its path and finds the two scripts there.
    Must(solution->SavePreferences());
    solution.Close();

    DBAuthenticationInfo credentials;
    unistring result;
    SMSession session;
    // The script is called "Work" and asked for as "work", so case does not matter. The result
    // "1x" is 1 joined to the parameter "x", and it is that of the named script although Close
    // runs after it.
    EXPECT_FALSE(session.RunScriptAndClose(solution.Path(), credentials, u"work", u"x", &result));
    EXPECT_EQ(result, u"1x");
    EXPECT_TRUE(session.GetOpenFileUsers().empty());
    EXPECT_EQ(GetColumn(solution.Reopen(), solution.customers.name), (Texts{"Open", "Work", "Close"}));
}

TEST(HeadlessSessionTest, TellsWhatIsMissing) {
    ScriptRunner solution;
    DBAuthenticationInfo credentials;
    // The file is there but no script goes by this name. The caller may pass null when it does not
    // want a result.
    EXPECT_EQ(SMSession().RunScriptAndClose(solution.Path(), credentials, u"99\uE007", {}, nullptr),
              Error::kScriptMissing);
    UniversalPath missing = solution.Path();
    missing.SetName(u"missing.tfp12");
    // Greet exists in the runner's file, as the list below shows, so the error can only be about
    // the file.
    EXPECT_EQ(SMSession().RunScriptAndClose(missing, credentials, u"Greet", {}, nullptr), Error::kFileMissing);

    std::list<unistring> names;
    EXPECT_FALSE(SMSession::GetScriptNames(solution.Path(), credentials, names));
    EXPECT_EQ(names, std::list<unistring>{u"Greet"});
}

TEST(HeadlessSessionTest, LogsARepeatedErrorOnceAMinute) {
    ScriptRunner solution([] { return std::make_unique<LoggingSession>(); });
    // The cast holds because the factory above makes a LoggingSession.
    auto& session = static_cast<LoggingSession&>(solution.Session());
    // The dialog comes before the exit test, so it fails ten times, for $i from nothing up to 9.
    // The first failure is logged at once and the other nine wait to be counted.
    solution.Run(solution.Script(u"Busy")
                     .Add(kLoop)
                     .Add(kShowCustomDialog)
                     .Set(u"$i", u"$i + 1")
                     .ExitLoopIf(u"$i = 10")
                     .Add(kEndLoop));
    const std::string place = solution.Path().GetBasename().ToUTF8() + " : Busy : 2 : Show Custom Dialog";
    EXPECT_EQ(session.lines, Texts{"3 " + place});
    // The first minute brings the line for the nine repeats. The second has nothing left to report
    // and must add no line.
    for (int minute = 0; minute < 2; ++minute) {
        session.seconds += 60;
        session.Idle();
    }
    EXPECT_EQ(session.lines, (Texts{"3 " + place, "3 [9x] " + place}));
}

}  // namespace
}  // namespace Zelto::Test
