// Bringing disconnected files back. A task on a thread of its own talks to the hosts; what comes of that is applied to
// the files and their windows on the session's thread.

#include "basekit/core/ScopedSetter.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/hosting/RCNetworkStack.h"
#include "datacore/store/DBFileError.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>
#include <system_error>

namespace Zelto {

using ReconnectState = TFFileUser::ReconnectState;

namespace {

using AuthenticationStatus = DBFileUser::AuthenticationStatus;
using Clock = std::chrono::steady_clock;

// Holds back attempts in the background only; one in the foreground may start at once.
constexpr std::chrono::seconds kTimeBetweenAttempts{2};

// True on the task's thread while Run is at work. TFSession::ReconnectFile then leaves the states
// of files and windows to Apply.
thread_local bool tInReconnectTask = false;

// The cast is unchecked and relies on every file user of a TFSession being a TFFileUser.
TFFileUser& AsEngineFile(DBFileUser& file) { return static_cast<TFFileUser&>(file); }

/// One round over the dead files.
class ReconnectAttempt {
public:
    ReconnectAttempt(TFSession& session, bool inBackground);

    /// On the task's thread.
    void Run();
    /// On the session's. Tells whether any file is back.
    bool Apply() const;
    /// Never one in the background.
    const DBError& GetError() const { return mError; }

private:
    struct Candidate {
        // Weak, so that a file released during the round is skipped instead of being kept alive by
        // it.
        std::weak_ptr<DBFileUser> file;
        bool mayReconnect;
        bool wasRefused;
    };

    /// False ends the round.
    bool Reconnect(const DBSession::FileUserPtr& file);
    void GiveUp(const DBSession::FileUserPtr& file);

    TFSession& mSession;
    const bool mInBackground;
    std::vector<Candidate> mCandidates;
    // Has no lock: Run fills it on the task's thread, and Apply reads it only after Run has
    // returned.
    std::vector<std::pair<std::weak_ptr<DBFileUser>, ReconnectState>> mResults;
    DBError mError;
};

ReconnectAttempt::ReconnectAttempt(TFSession& session, bool inBackground)
    : mSession(session), mInBackground(inBackground) {
    // The windows have a say, and only this thread may look at them.
    for (const DBSession::FileUserPtr& user : session.GetDeadFileUsers().lock_all()) {
        const TFFileUser& file = AsEngineFile(*user);
        mCandidates.push_back({user, file.ShouldReconnectFile(), file.GetReconnectState() == ReconnectState::kRefused});
    }
}

void ReconnectAttempt::Run() {
    const ScopedSetter inTask(tInReconnectTask, true);
    for (const Candidate& candidate : mCandidates) {
        const DBSession::FileUserPtr file = candidate.file.lock();
        if (!file) continue;
        // What was found out before the termination stays in mResults and is still applied.
        if (Thread::IsTerminated()) return;
        if (candidate.mayReconnect && !AsEngineFile(*file).HasStateFlag(TFFileUser::kClosing)) {
            if (!Reconnect(file)) return;
        } else if (!candidate.wasRefused) {
            // Makes Apply close the file. One that was refused before is left as it is, dead but
            // not closed.
            mResults.emplace_back(file, ReconnectState::kNotReconnecting);
        }
    }
}

bool ReconnectAttempt::Reconnect(const DBSession::FileUserPtr& file) {
    const DBError error = mSession.ReconnectFile(*file);
    if (!mInBackground) mError = error;
    if (!error) {
        mResults.emplace_back(file, ReconnectState::kConnected);
    } else if (error != Error::kCannotOpenFile || Thread::IsTerminated()) {
        // While the user is still signing in, a wrong password doesn't count against the file. It
        // gets no result and stays dead for a later round.
        const bool signingIn = file->GetAuthenticationStatus() == AuthenticationStatus::kSigningIn;
        if (error != Error::kInvalidAccountOrPassword || !signingIn) GiveUp(file);
    } else if (const DBFileError* detail = DBFileError::Retrieve(error)) {
        switch (detail->GetFileError()) {
            // Adds no result. The next round finds kClosing set and then reports the file as not
            // reconnecting.
            case Error::kUserCanceled: AsEngineFile(*file).SetStateFlags(TFFileUser::kClosing); break;
            case Error::kFileNotFound: mResults.emplace_back(file, ReconnectState::kRefused); break;
            case Error::kHostNotResponding: GiveUp(file); break;
            // Ends the round even in the background; the files not yet tried wait for the next
            // attempt.
            case Error::kHostUnreachable: return false;
            default: break;
        }
    }
    // In the foreground the first error ends the round. In the background mError stays empty, so
    // one failing file doesn't keep the others from being tried.
    return !mError;
}

void ReconnectAttempt::GiveUp(const DBSession::FileUserPtr& file) {
    AsEngineFile(*file).SetStateFlags(TFFileUser::kClosing);
    mResults.emplace_back(file, ReconnectState::kNotReconnecting);
}

bool ReconnectAttempt::Apply() const {
    std::vector<std::weak_ptr<DBFileUser>> all;
    for (const auto& [file, state] : mResults) all.push_back(file);

    std::vector<DBSession::FileUserPtr> reconnected;
    for (const auto& [weakFile, state] : mResults) {
        const DBSession::FileUserPtr user = weakFile.lock();
        if (!user || !user->GetFile()) continue;
        TFFileUser& file = AsEngineFile(*user);
        // Only an attempt in the foreground can get here. Each file with a result is closed,
        // including those that came back before the error.
        if (mError && mError != Error::kPromptCanceled) {
            mSession.InitiateCloseOfFileUserAndRelated(user, all);
        } else if (state != ReconnectState::kConnected) {
            file.HandleReconnectDeadFile(state);
            // A refused file only has its state updated; it stays in the session.
            if (state == ReconnectState::kNotReconnecting) mSession.InitiateCloseOfFileUserAndRelated(user, all);
        } else if (file.IsOpen()) {
            // One that is not has been lost again meanwhile, or was given up along with another.
            reconnected.push_back(user);
            mSession.UpdateFileUsersReconnectState(nullptr);
            file.ClearStateFlags(TFFileUser::kClosing);
            file.UpdateWindowsTitle();
        }
    }
    // Waits until all results are applied, so that the files' states have settled by then.
    for (const DBSession::FileUserPtr& file : reconnected) mSession.RelockAndResync(*file);
    return !reconnected.empty();
}

// A sign-in or check that is under way keeps its status. Overwriting kInProgress would lose the
// sign that a prompt was interrupted.
void RequestReauthentication(DBFileUser& file) {
    const AuthenticationStatus status = file.GetAuthenticationStatus();
    if (status != AuthenticationStatus::kSigningIn && status != AuthenticationStatus::kInProgress) {
        file.SetAuthenticationStatus(AuthenticationStatus::kNeeded);
    }
}

void NoteSleep(TFSession& session, int64_t seconds) {
    for (const DBSession::FileUserPtr& file : session.GetDeadFileUsers().lock_all()) {
        RequestReauthentication(*file);
        AsEngineFile(*file).AddSleepTime(seconds);
    }
    // Must come after the loop over the dead files: this one adds to their list, and the sleep
    // would be counted twice for those files.
    for (const DBSession::FileUserPtr& user : session.GetOpenFileUsers()) {
        TFFileUser& file = AsEngineFile(*user);
        RequestReauthentication(file);
        // A file without a connection object counts as connected; it only gets the length of the
        // absence.
        if (const auto connection = file.GetConnection(); !connection || connection->IsConnected()) {
            file.SetDisconnectDuration(seconds);
            continue;
        }
        // The qualified name calls the base class's version directly, without virtual dispatch.
        file.DBFileUser::Disconnect({}, false);
        if (!session.GetDeadFileUsers().insert_if_unique(user)) continue;
        if (!file.HasStateFlag(TFFileUser::kClosing)) session.UpdateFileUsersReconnectState(&file);
        file.NoteDisconnect();
        file.AddSleepTime(seconds);
    }
}

}  // namespace

DBError TFSession::ReconnectDeadFiles(bool inBackground, bool checkAuthentication) {
    const bool taskIsRunning =
        mReconnectTask.valid() && mReconnectTask.wait_for(Clock::duration::zero()) != std::future_status::ready;
    const bool mayStart = !taskIsRunning && (!inBackground || Clock::now() >= mNextReconnectAttempt);
    // Waits for a moment when no task is running, and stays stored until then. The exchange
    // empties the member before the call, so the action runs once, even if it leads back here. The
    // check is then forced, whatever the caller asked for.
    if (mayStart && mWakeAction) {
        std::exchange(mWakeAction, {})();
        checkAuthentication = true;
    }

    if (!mDeadFileUsers.empty() && !RCNetworkStack::PlatformNetworkAvailableQuickCheck()) {
        // Without a network no time is lost to the pause: the next call in the background may try
        // at once.
        mNextReconnectAttempt = Clock::now();
    } else if (mayStart && mReconnectEnabled && FilesCanReconnect(mDeadFileUsers)) {
        const auto attempt = std::make_shared<ReconnectAttempt>(*this, inBackground);
        // Runs on the session's thread, called directly in the foreground and through
        // PerformFunction in the background. The shared pointer keeps the attempt alive until
        // then. An error of the attempt takes precedence over one from the check.
        const auto finish = [this, attempt, checkAuthentication] {
            DBError result = attempt->GetError();
            if (attempt->Apply() || checkAuthentication) result.KeepFirst(CheckFilesAndAuthentication());
            ProcessNotifications();
            return result;
        };
        // Each task gets a new handler, or a termination meant for an earlier one would stop it
        // too.
        mReconnectTaskHandler = std::make_shared<TaskHandler>();
        bool started = true;
        try {
            // The old future is finished or empty here, as mayStart requires. Replacing one from
            // std::async that was still running would block this thread until its task ended.
            mReconnectTask = std::async(std::launch::async, [=, this, handler = mReconnectTaskHandler] {
                const ExternalThread thread("DeadFileCleanUp");
                const ScopedTaskHandler useHandler(handler.get());
                attempt->Run();
                if (inBackground) PerformFunction(finish);
            });
        } catch (const std::system_error&) {
            // The files stay dead until the next attempt.
            started = false;
        }
        if (started && !inBackground) WaitForReconnectDeadFiles();
        // Set after the wait, so for a foreground attempt the pause counts from its end.
        mNextReconnectAttempt = Clock::now() + kTimeBetweenAttempts;
        if (!started && !inBackground) return Error::kCannotStartThread;
        if (!inBackground) return finish();
    }

    const DBError checked = checkAuthentication ? CheckFilesAndAuthentication() : DBError();
    // In the background the check still runs, but its error isn't passed on.
    return inBackground ? DBError() : checked;
}

DBError TFSession::ReconnectFile(DBFileUser& file) {
    if (DBError error = DBSession::ReconnectFile(file)) return error;
    AsEngineFile(file).OnReconnect();
    // Reached on either thread. The states are updated only outside the task, because that also
    // touches windows.
    if (mDeadFileUsers.remove(&file) && !tInReconnectTask) UpdateFileUsersReconnectState(nullptr);
    return {};
}

void TFSession::OnAppWake(int64_t secondsSlept, bool inBackground) {
    // Only asks the task to stop, without waiting. If it is still busy, the call below leaves the
    // wake action for a later one.
    TerminateReconnectDeadFiles();
    if (!mWakeAction) mWakeAction = [this, secondsSlept] { NoteSleep(*this, secondsSlept); };
    ReconnectDeadFiles(inBackground, true);
}

void TFSession::SetFilesCanReconnect(const MutexedMap<DBFileUser>& files, bool can) {
    for (const FileUserPtr& file : files.lock_all()) {
        AsEngineFile(*file).GetReconnectSubject().Set(can ? ReconnectState::kReconnecting
                                                          : ReconnectState::kNotReconnecting);
    }
}

void TFSession::TerminateReconnectDeadFiles() {
    if (mReconnectTaskHandler) mReconnectTaskHandler->SetTerminated(true);
}

void TFSession::WaitForReconnectDeadFiles() {
    // get() leaves the future invalid, so a second call returns at once.
    if (mReconnectTask.valid()) mReconnectTask.get();
}

bool TFSession::SecurityTimeoutsAreInUse() const {
    return (mReconnectEnabled && FilesCanReconnect(mDeadFileUsers)) || DBSession::SecurityTimeoutsAreInUse();
}

bool TFSession::FilesCanReconnect(const MutexedMap<DBFileUser>& files) {
    return std::ranges::any_of(files.lock_all(), [](const FileUserPtr& file) {
        // Refused files count as well, so they alone are enough for further rounds to start.
        return AsEngineFile(*file).GetReconnectState() != ReconnectState::kNotReconnecting;
    });
}

// A lost file spreads along the alias lists: connected files that list it start reconnecting too.
// A file returns to kConnected when HasDeadFileInAliasList(nullptr) finds nothing, and only on
// that change do its windows reload their layouts.
void TFSession::UpdateFileUsersReconnectState(DBFileUser* deadFile) {
    if (auto* dead = static_cast<TFFileUser*>(deadFile)) {
        dead->HandleReconnectDeadFile(dead->ShouldReconnectFile() ? ReconnectState::kReconnecting
                                                                  : ReconnectState::kNotReconnecting);
    }
    for (const FileUserPtr& user : GetOpenFileUsers()) {
        TFFileUser& file = AsEngineFile(*user);
        if (file.GetReconnectState() == ReconnectState::kConnected) {
            if (file.HasDeadFileInAliasList(deadFile)) file.HandleReconnectDeadFile(ReconnectState::kReconnecting);
        } else if (!file.HasDeadFileInAliasList(nullptr)) {
            file.HandleReconnectDeadFile(ReconnectState::kConnected);
            file.ForEachWindowDo([](TFWindowModel& window) { window.SetLayoutReload(true, true); });
        }
    }
}

}  // namespace Zelto
