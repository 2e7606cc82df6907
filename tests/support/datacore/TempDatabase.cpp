/*
 * Keeps one database file in a temporary folder, together with the sessions that have it open.
 * Closing ends the sessions, last one first, and then adds an empty one, so that Session() has a
 * front element again; reopening and recovery both begin with that step. After Close, File() still
 * gives the old user until a reopen replaces it.
 */
#include "support/datacore/TempDatabase.h"

#include "basekit/thread/Task.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"

#include <stdexcept>

namespace Zelto::Test {
namespace {

void Require(const Error& error, const std::string& action) {
    if (error) throw std::runtime_error("Cannot " + action + " the database: " + std::to_string(error.GetNumber()));
}

}  // namespace

TempDatabase::TempDatabase(const Locale& locale, SessionFactory makeSession)
    : mPath(UniversalPath::FromPosixPath(mFolder / "Test.tfp12")), mMakeSession(std::move(makeSession)) {
    Require(AddSession().CreateFileUser(mPath, locale, mFile), "create");
    mAllUsers.push_back(mFile);
}

// The sessions end here while mAllUsers is still alive; left to the members' own order of
// destruction, the users would go first.
TempDatabase::~TempDatabase() {
    while (!mSessions.empty()) mSessions.pop_back();
}

DBSession& TempDatabase::AddSession() {
    return *mSessions.emplace_back(mMakeSession ? mMakeSession() : std::make_unique<DBSession>());
}

void TempDatabase::Close() {
    while (!mSessions.empty()) mSessions.pop_back();
    AddSession();
}

Error TempDatabase::TryReopen(const DBAuthenticationInfo& credentials, const DBOpenOptions& options) {
    Close();
    const Error error = Session().OpenFileUser(mPath, mFile, credentials, options);
    mAllUsers.push_back(mFile);
    return error;
}

DBFileUser& TempDatabase::Reopen(const DBAuthenticationInfo& credentials, const DBOpenOptions& options) {
    Require(TryReopen(credentials, options), "reopen");
    return *mFile;
}

DBFileUser& TempDatabase::OpenInNewSession(const DBAuthenticationInfo& credentials) {
    // The new slot at the end of mAllUsers receives the user, and mFile stays with the first
    // session.
    Require(AddSession().OpenFileUser(mPath, mAllUsers.emplace_back(), credentials), "open");
    return *mAllUsers.back();
}

std::string TempDatabase::Recover(const std::string& name) {
    Close();
    const std::filesystem::path log = mFolder / (name + ".log");
    {
        // The logger's block ends before the log is read, so anything it writes on destruction is
        // in the returned text.
        DBLogger logger(UniversalPath::FromPosixPath(log));
        RecoverInfo info(logger);
        Task task;
        Require(Session().RecoverFile(mPath, UniversalPath::FromPosixPath(mFolder / name), task, info), "recover");
    }
    return ReadFile(log);
}

}  // namespace Zelto::Test
