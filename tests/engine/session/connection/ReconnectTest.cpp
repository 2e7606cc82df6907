/*
 * Checks how a session copes when an open file loses its host, and when the app wakes after the
 * user has been away. A fake connection holds a flag and a preset answer, so a test drops the host
 * by clearing the flag and settles the outcome by setting the answer before an attempt. The
 * absence tests use a session that answers sign-in prompts from a queue, and set back the time of
 * the last sign-in. Both fixtures act through the session's idle, wake and reconnect calls, then
 * read the file's state and the number of windows.
 */
#include "basekit/crypto/PasswordKeychain.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/security/LastAuthentication.h"
#include "datacore/store/DBFileError.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "support/basekit/NoFurtherThreads.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Zelto::Test {
namespace {

using State = TFFileUser::ReconnectState;
using Status = DBFileUser::AuthenticationStatus;

// The flag and the counter are atomic, so an attempt in the background may change them while the
// test reads. The answer is not, so set it only while no attempt is running.
struct Host : RCConnection {
    unistring GetHostName() const override { return u"office"; }
    bool IsConnected() const override { return connected; }
    Error Reconnect(DBFileUser&) override {
        ++attempts;
        // With the default answer the host is back after one attempt; any error set as the answer
        // leaves it lost.
        connected = !answer;
        return answer;
    }

    std::atomic<bool> connected = true;
    std::atomic<int> attempts = 0;
    Error answer;
};

struct ReconnectTest : testing::Test, SessionFixture {
    ReconnectTest() {
        AddSampleRecords();
        File().SetConnection(host);
        // Called for its effect: a window has to be open before the connection goes, or the window
        // counts below would prove nothing.
        Window();
    }
    // Clearing the flag tells nobody. The file finds out in its own idle call, which turns its
    // state to reconnecting.
    void LoseConnection() {
        host->connected = false;
        File().OnIdle();
    }
    // Reconnecting must be enabled first, or idling starts nothing. The wait stands between two
    // idle calls so that an attempt begun in the first has ended before the second takes up its
    // result.
    void Attempt() {
        Session().SetReconnectEnabled(true);
        Session().OnIdle();
        Session().WaitForReconnectDeadFiles();
        Session().OnIdle();
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
};

// The name is typed but not yet committed when the host goes. Exiting the active object after the
// reconnection stores it, and the column is read from the reopened file, so it shows what was
// saved and not just what the window held.
TEST_F(ReconnectTest, AnEditOutlastsALostConnection) {
    Type(Window(), customers.name, u"Augusta");
    LoseConnection();
    Idle();
    EXPECT_EQ(File().GetReconnectState(), State::kReconnecting);
    EXPECT_EQ(host->attempts, 0);

    Attempt();
    EXPECT_EQ(File().GetReconnectState(), State::kConnected);
    EXPECT_TRUE(Session().GetDeadFileUsers().empty());
    Must(Window().GetActive().Exit(false));
    EXPECT_EQ(GetColumn(Reopen(), customers.name), (Texts{"Augusta", "Grace", "Linus"}));
}

TEST_F(ReconnectTest, AnUnreachableHostIsAskedAgainAndWhoWaitsHearsTheError) {
    LoseConnection();
    // The outer code is what comparisons see, the inner one is the cause. Both answers here share
    // the outer code, so only the cause decides between asking again and giving up.
    host->answer = DBFileError(Error::kCannotOpenFile, Error::kHostUnreachable, Path());
    Attempt();
    EXPECT_EQ(File().GetReconnectState(), State::kReconnecting);

    host->answer = DBFileError(Error::kCannotOpenFile, Error::kFileNotFound, Path());
    // A caller who waits gets the refusal as the result, and the windows close at the next idle.
    // The same refusal met in the background keeps them, as ARefusedFileKeepsItsWindows shows.
    EXPECT_EQ(Session().ReconnectDeadFiles(false, false), Error::kCannotOpenFile);
    Idle();
    EXPECT_EQ(Session().GetWindowCount(), 0u);
}

TEST_F(ReconnectTest, AnAttemptThatCanStartNoThreadFailsWithItsCode) {
    if (!CanForbidFurtherThreads()) GTEST_SKIP() << "limiting the threads takes root";
    // This style runs the test anew in a fresh child process instead of forking one that may
    // already have threads. The limit on threads thus ends with the child and does not reach other
    // tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LoseConnection();
    Session().SetReconnectEnabled(true);
    const auto attemptWithoutThreads = [&] {
        constexpr unsigned kPatienceSeconds = 20;
        ForbidFurtherThreads(kPatienceSeconds);
        const bool named = Session().ReconnectDeadFiles(false, false) == Error::kCannotStartThread;
        // The file waits for the next attempt, in the background too.
        const bool waits = !Session().ReconnectDeadFiles(true, false) && !Session().GetDeadFileUsers().empty();
        // Leaves without running destructors or exit handlers, which might need a thread. The exit
        // code carries both checks: it is 0 only if the error was named and the file still waits.
        std::_Exit(named && waits ? 0 : 1);
    };
    EXPECT_EXIT(attemptWithoutThreads(), testing::ExitedWithCode(0), "");
}

TEST_F(ReconnectTest, ARefusedFileKeepsItsWindows) {
    LoseConnection();
    host->answer = DBFileError(Error::kCannotOpenFile, Error::kFileNotFound, Path());
    Attempt();
    // The refusal is already settled, so this call has no file to ask for: it succeeds, and the
    // count of attempts stays at one.
    Must(Session().ReconnectDeadFiles(false, false));
    EXPECT_EQ(File().GetReconnectState(), State::kRefused);
    EXPECT_EQ(host->attempts, 1);
    EXPECT_EQ(Session().GetWindowCount(), 1u);
}

TEST_F(ReconnectTest, AnyOtherFailureClosesTheFile) {
    LoseConnection();
    host->answer = Error::kInvalidAccountOrPassword;
    Attempt();
    EXPECT_EQ(File().GetFile(), nullptr);
    EXPECT_EQ(Session().GetWindowCount(), 0u);
}

TEST_F(ReconnectTest, WakingReconnectsWhatWasLostDuringSleep) {
    Session().SetReconnectEnabled(true);
    // No idle call follows, so the wake call itself must find the loss. Its attempt has been made
    // by the time it returns.
    host->connected = false;
    Session().OnAppWake(600, false);
    EXPECT_EQ(host->attempts, 1);
    EXPECT_TRUE(File().IsOpen());
    EXPECT_EQ(File().GetAuthenticationStatus(), Status::kNone);
}

/// Gives the next of its answers at each prompt, and cancels when it has none.
struct PromptingSession : TestSession {
    // Notes the number of the previous error before it answers, so the length of the list counts
    // the prompts, canceled ones included. The first prompt of a round shows 0.
    DBError Reauthenticate(const DBError& previous, LoginFlags, const FileUserPtr&,
                           DBAuthenticationInfo& credentials) override {
        shown.push_back(previous.GetNumber());
        if (answers.empty()) return Error::kPromptCanceled;
        credentials = answers.front();
        answers.pop_front();
        return {};
    }

    std::deque<DBAuthenticationInfo> answers;
    std::vector<int> shown;
};

/// The user must sign in again after ten minutes away, and has last done so two hours ago.
struct AbsenceTest : testing::Test, SessionFixture {
    // The base class gets a factory because the session must be a PromptingSession from the start;
    // the cast in Prompts() relies on it.
    AbsenceTest() : SessionFixture([] { return std::make_unique<PromptingSession>(); }) {
        DBPrivilegeExtensionsCatalog& extensions = File().GetPrivilegeExtensionsCatalog();
        DBPrivilegeExtensions limit(extensions, extensions.GetKeyByName(u"tfreauthenticate10"));
        Must(limit.Open());
        Must(limit.AddPrivilegeSet(DBPrivileges::kFullAccess));
        Must(limit.Commit());
        Must(File().GetUserAccountCatalog().SetLoginOptions(0));
        user = AddAccount(File(), u"Ada", DBPrivileges::kFullAccess);
        Reopen(user);
        Window();
        // Comes after Reopen, since the time belongs to the file that is open now. 120 minutes lie
        // well beyond the limit of ten.
        SignedInAgo(120);
    }
    PromptingSession& Prompts() const { return static_cast<PromptingSession&>(Session()); }
    void SignedInAgo(int minutes) {
        File().GetPart<LastAuthentication>().time = LastAuthentication::Clock::now() - std::chrono::minutes(minutes);
    }
    /// Whether the file is still open afterwards.
    bool WakeAfter(int minutes) {
        Session().OnAppWake(minutes * 60, false);
        return File().IsOpen();
    }

    DBAuthenticationInfo user;
};

// Either condition alone spares the user. An absence of 9 minutes is under the limit of 10
// although the sign-in is two hours old; an absence of 30 is over it, but the sign-in 3 minutes
// ago is recent enough.
TEST_F(AbsenceTest, NobodyIsAskedAfterAShortAbsenceOrAFreshSignIn) {
    EXPECT_TRUE(WakeAfter(9));
    SignedInAgo(3);
    EXPECT_TRUE(WakeAfter(30));
    EXPECT_TRUE(Prompts().shown.empty());
    EXPECT_EQ(File().GetAuthenticationStatus(), Status::kNone);
}

// Admin is a different account and is turned away, so the second prompt carries the error number
// 212. ADA then passes for Ada, as case does not matter in account names.
TEST_F(AbsenceTest, OnlyTheUserWhoLeftMayGoOn) {
    Prompts().answers = {{u"Admin", u""}, {u"ADA", u""}};
    EXPECT_TRUE(WakeAfter(30));
    EXPECT_EQ(Prompts().shown, (std::vector{0, 212}));
}

TEST_F(AbsenceTest, FiveWrongAnswersCloseTheFile) {
    // The right answer stands sixth in the queue. The file closes after the fifth wrong one, so it
    // is not reached.
    Prompts().answers.assign(5, {u"Eve", u""});
    Prompts().answers.push_back(user);
    EXPECT_FALSE(WakeAfter(30));
    Idle();
    EXPECT_EQ(Session().GetWindowCount(), 0u);
}

// With no answers queued, each prompt is canceled. The file stays open with its authentication in
// progress, and the next check asks again, which makes two prompts.
TEST_F(AbsenceTest, CancelingOnlyPutsTheQuestionOff) {
    EXPECT_TRUE(WakeAfter(30));
    EXPECT_EQ(Session().CheckFilesAndAuthentication(), Error::kPromptCanceled);
    EXPECT_EQ(Prompts().shown.size(), 2u);
    EXPECT_EQ(File().GetAuthenticationStatus(), Status::kInProgress);
}

TEST_F(AbsenceTest, TheKeychainAnswersForTheUser) {
    PasswordKeychain::SetLookup([](const UniversalPath&, unistring& name, unistring&) {
        name = u"Ada";
        return Error();
    });
    EXPECT_TRUE(WakeAfter(30));
    // The lookup is shared by the whole process, so it is taken out again before it can answer for
    // a later test.
    PasswordKeychain::SetLookup({});
    EXPECT_TRUE(Prompts().shown.empty());
}

}  // namespace
}  // namespace Zelto::Test
