/*
 * Keeps the file users that one session has open, from adding them to closing, disconnecting and
 * reconnecting them, and takes turns among the threads that work in it. The work lock `mWork`
 * guards that work and can be let go for a wait through OutsideWork. The separate `mMutex` guards
 * the lists, the name, the queued functions and the posted error, and is held briefly while they
 * are read or changed. Loops over open files run on a copy of the list, so closing a file may
 * change the list meanwhile.
 */
#include "datacore/file/DBSession.h"

#include "basekit/io/SyncGroup.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/LockTable.h"
#include "datacore/hosting/RCConnection.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace Zelto {
namespace {

std::atomic<uint32_t> sLastSessionID = 0;
std::atomic<size_t> sSessionCount = 0;

unistring GetSystemAccountName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found);
    // Falls back to the numeric user id when the system has no entry for the account, so the name
    // is not left empty.
    return found ? unistring::FromUTF8(found->pw_name) : unistring::NumToString(geteuid());
}

}  // namespace

std::unique_lock<LongWaitMutex> DBSession::HoldWork(Error* refused) const { return HoldTurn(mWork, refused); }

// Waits for the turn until it comes, the task is aborted or the wait set for the session runs out.
// On refusal the returned lock owns nothing, so callers must test it; `refused` tells the two
// reasons apart and may be null.
std::unique_lock<LongWaitMutex> DBSession::HoldTurn(LongWaitMutex& turn, Error* refused) const {
    if (turn.Grab([] { return Task().IsAborted(); }, mWorkWait.load())) return std::unique_lock(turn, std::adopt_lock);
    if (refused) *refused = Task().IsAborted() ? Error::kUserCanceled : Error::kInUse;
    return {};
}

DBSession::OutsideWork::OutsideWork(const DBSession& session) : mSession(session) {
    // The wait may tell another process of what the work committed, and lets other work read it: that is on the disk
    // first. A sync that fails stays owed, and fails the file's next sync and its close.
    (void)SyncGroup::FlushThread();
    // A thread that does not hold the work has nothing to let go. `mLevels` then stays 0, and the
    // destructor does nothing.
    if (!session.mWork.IsOwnedByMe()) return;
    // A change in hand is the work's alone until it is committed or reverted: other threads would see it half made,
    // or commit or revert it with their own. The work keeps the session through its wait, which is bounded.
    const auto files = session.GetOpenFileUsers();
    if (std::ranges::any_of(files, [](const FileUserPtr& file) { return file->HasPendingRecords(); })) return;
    // Read while the work is still this thread's.
    mRestore = session.KeepWorkState();
    // The work may be held several times over by this thread. The number of levels is kept so that
    // the destructor can take back just as many.
    mLevels = session.mWork.LetGoOfAll();
}

DBSession::OutsideWork::~OutsideWork() {
    if (mLevels == 0) return;
    // The work is taken back before its state is restored, since the state belongs to whoever
    // holds the work.
    mSession.mWork.TakeBack(mLevels);
    if (mRestore) mRestore();
}

DBSession::DBSession(const DBAuthenticationInfo& credentials) : mID(++sLastSessionID), mCredentials(credentials) {
    ++sSessionCount;
    NoteActivity();
}

DBSession::~DBSession() {
    // Gives up the session's place in the count first; the exchange on `mCounted` there keeps a
    // second call from counting down twice.
    RemoveSelfFromSessionMap();
    std::vector<FileUserPtr> users = mLivingUsers.lock_all();
    // Sorts by falling id, so with users 1, 2 and 3 the last one made, 3, is closed first.
    std::ranges::sort(users, std::greater(), &DBFileUser::GetID);
    for (const FileUserPtr& user : users) user->Close();
    // A loop of its own, so that each user still has its session while others are closing.
    for (const FileUserPtr& user : users) user->mSession = nullptr;
}

void DBSession::RemoveSelfFromSessionMap() {
    if (std::exchange(mCounted, false)) --sSessionCount;
}

size_t DBSession::GetSessionCount() { return sSessionCount; }

int DBSession::GetAppType() const { return static_cast<int>(ApplicationInfo::GetApplicationType()); }

unistring DBSession::GetShortSessionName() const {
    const std::scoped_lock guard(mMutex);
    // The account name is looked up at the first request and then kept. Setting an empty name
    // brings it back at the next request.
    if (mName.empty()) mName = GetSystemAccountName();
    return mName;
}

void DBSession::SetSessionName(const unistring& name) {
    const std::scoped_lock guard(mMutex);
    mName = name;
}

std::vector<DBSession::FileUserPtr> DBSession::GetOpenFileUsers() const {
    const std::scoped_lock guard(mMutex);
    return mFileUsers;
}

std::vector<std::weak_ptr<DBFileUser>> DBSession::GetAllFileUsers() const { return mFileUserMap.copy_vector(); }

void DBSession::RemoveTableReferences(const std::function<void(const std::weak_ptr<DBFileUser>&)>& remove) {
    mFileUserMap.for_each_fromcopy(remove);
}

DBSession::FileUserPtr DBSession::GetFileUserRefFromID(uint32_t id) const {
    const std::scoped_lock guard(mMutex);
    const auto found = std::ranges::find(mFileUsers, id, &DBFileUser::GetID);
    return found == mFileUsers.end() ? nullptr : *found;
}

// Without a connection the host's id alone decides. Pass the connection where several hosts are in
// play, as two of them may have given out the same id.
DBSession::FileUserPtr DBSession::GetFileUserRefFromHostID(uint32_t hostID, const RCConnection* connection) const {
    for (const FileUserPtr& user : GetOpenFileUsers()) {
        if (user->GetCallBackFileUserID() != hostID) continue;
        if (!connection || user->GetFile()->GetConnection().get() == connection) return user;
    }
    return nullptr;
}

bool DBSession::AddFileUser(const FileUserPtr& file) {
    // Refuses null, a user without a file, and one that is already in the map, before anything is
    // changed.
    if (!file || !file->GetFile() || !mFileUserMap.insert_if_unique(file)) return false;
    file->mLocks->AddUser(file->GetID(), *this);
    file->mOpen = true;
    const std::scoped_lock guard(mMutex);
    mFileUsers.push_back(file);
    // A reconnected user leaves the disconnected list here. The comparison uses the element just
    // added, because `file` may refer to an element of the very list that is being erased from.
    std::erase(mDisconnectedUsers, mFileUsers.back());
    return true;
}

void DBSession::RemoveFileUser(const DBFileUser& user) {
    mFileUserMap.remove(&user);
    const std::scoped_lock guard(mMutex);
    for (auto* users : {&mFileUsers, &mDisconnectedUsers}) {
        std::erase_if(*users, [&](const FileUserPtr& candidate) { return candidate.get() == &user; });
    }
}

void DBSession::DisconnectFileUser(DBFileUser& user) {
    // Holds a shared pointer before RemoveFileUser drops the session's own, which may be the last
    // one.
    const FileUserPtr open = mFileUserMap.find(&user);
    if (!open) return;
    RemoveFileUser(user);
    const std::scoped_lock guard(mMutex);
    mDisconnectedUsers.push_back(open);
}

const DBSession::FileUserPtr& DBSession::GetNullFileUser() {
    // Tries the session's own way of making the object first; the plain DBFileUser is the fallback
    // when that returns an error.
    if (!mNullFileUser && CreateFileUserObject(nullptr, nullptr, mNullFileUser)) {
        mNullFileUser = DBFileUser::Create(*this, nullptr, nullptr);
    }
    return mNullFileUser;
}

bool DBSession::HasRemoteFiles() const {
    return std::ranges::any_of(GetOpenFileUsers(), [](const FileUserPtr& user) { return user->GetFile()->IsHosted(); });
}

DBError DBSession::CloseFileUser(const FileUserPtr& file) {
    // `file` may be the very pointer that closing lets go of.
    const FileUserPtr user = file;
    // Null, a user without a file and a user of another session are passed over without an error.
    return user && user->GetFile() && user->GetSession() == this ? DestroyFileUser(*user) : DBError();
}

DBError DBSession::DestroyFileUser(DBFileUser& user) {
    // Removal from the lists may drop the last other pointer, and Close would then run on a
    // destroyed object.
    const FileUserPtr keepAlive = user.GetSharedPtr();
    RemoveFileUser(user);
    return user.Close();
}

DBError DBSession::CloseAllFileUsers() {
    // A file that another refers to refuses until that one is closed, so passes repeat while they achieve something.
    // A close that fails is no reason to leave the other files open.
    DBError failure;
    // Starts at SIZE_MAX so that a first pass is made whatever the count. If 3 files were open and
    // 1 is left, another pass follows; if 3 are still left, the loop ends with the first failure
    // or kInUse.
    for (size_t before = SIZE_MAX;;) {
        const std::vector<FileUserPtr> users = GetOpenFileUsers();
        if (users.empty()) return failure;
        if (users.size() >= before) return failure ? failure : DBError(Error::kInUse);
        before = users.size();
        for (auto user = users.rbegin(); user != users.rend(); ++user) {
            const DBError error = CloseFileUser(*user);
            // The trigger that the close waits for closes the rest once it has run.
            if (error == Error::kDeferredByTrigger) return error;
            // kInUse is not kept as a failure, because a later pass may succeed once the referring
            // file is closed.
            if (error != Error::kInUse) failure.KeepFirst(error);
        }
    }
}

void DBSession::DisconnectAllFileUsers() {
    for (const FileUserPtr& user : GetOpenFileUsers()) user->Disconnect({}, false);
}

void DBSession::PerformFunction(std::function<void()> function) {
    const std::scoped_lock guard(mMutex);
    mFunctions.push_back(std::move(function));
}

bool DBSession::PerformFunctionOnRenderThreadIfNeeded(const std::function<void()>&) { return false; }

void DBSession::ProcessFunctions() {
    std::unique_lock guard(mMutex);
    // Takes the whole queue under the lock and runs it without, so a function may queue another
    // one. That one waits for the next call.
    const auto functions = std::exchange(mFunctions, {});
    guard.unlock();
    for (const auto& function : functions) function();
}

void DBSession::ProcessNotifications() {
    for (const FileUserPtr& user : GetOpenFileUsers()) user->ProcessNotifications();
}

void DBSession::PostError(const DBError& error) {
    const std::scoped_lock guard(mMutex);
    mPostedError.KeepFirst(error);
}

DBError DBSession::TakePostedError() {
    const std::scoped_lock guard(mMutex);
    return std::exchange(mPostedError, {});
}

int64_t DBSession::SecondsIdle() const {
    // Whole seconds are cut and not rounded: 59.9 seconds of quiet count as 59.
    const auto idle = std::chrono::steady_clock::now() - mLastActivity.load();
    return std::chrono::duration_cast<std::chrono::seconds>(idle).count();
}

void DBSession::NoteActivity() { mLastActivity = std::chrono::steady_clock::now(); }

// Writes the number of files, then for each one its path, its read-only flag and its state as one
// block. RestoreFromHibernation reads in just this order, so the two must change together.
DBError DBSession::SaveForHibernation(SwapOStream& out) {
    const std::vector<FileUserPtr> users = GetOpenFileUsers();
    out.Write<uint32_t>(users.size());
    for (const FileUserPtr& user : users) {
        SwapOStream state;
        user->SaveForHibernation(state);
        if (!state.IsGood()) return Error::kShortWrite;
        (out << user->GetPath().GetUserEntryFormat() << user->IsReadOnly()).WriteBlock(state.GetBytes());
    }
    return out.IsGood() ? Error::kNone : Error::kShortWrite;
}

DBError DBSession::RestoreFromHibernation(SwapIStream& in) {
    DBError result;
    for (auto count = in.Read<uint32_t>(); count > 0; --count) {
        const UniversalPath path = UniversalPath::FromUserEntryFormat(in.Read<unistring>());
        const DBOpenOptions options{.readOnly = in.Read<bool>()};
        SwapIStream state(in.ReadBlock());
        // A stream that ends early stops the loop before a file is opened from half-read values;
        // the error is noted after the loop.
        if (!in.IsGood()) break;
        FileUserPtr user;
        result.KeepFirst(OpenFileUser(path, user, mCredentials, options));
        // A file that does not open is skipped without harm to the next one, since its state block
        // has already been read from the stream. The first error is what the caller gets.
        if (user) result.KeepFirst(user->RestoreFromHibernation(state));
    }
    if (!in.IsGood()) result.KeepFirst(Error::kShortRead);
    return result;
}

// Asks nobody for other credentials: the error that led here stands as the answer.
DBError DBSession::Authenticate(const DBError& previous, LoginFlags, const FileUserPtr&, DBAuthenticationInfo&) {
    return previous;
}

DBError DBSession::Reauthenticate(const DBError&, LoginFlags, const FileUserPtr&, DBAuthenticationInfo&) {
    return Error::kUserCanceled;
}

DBSession::HostTrust DBSession::IsHostPermitted(DBError&, const unistring&, const Certificate&, bool&) {
    return HostTrust::kNotAsked;
}

DBError DBSession::ReconnectFile(DBFileUser& file) {
    const std::shared_ptr<RCConnection> connection = file.GetConnection();
    if (!connection) return Error::kCommandUnavailable;
    if (Error error = connection->Reconnect(file)) return error;
    // Brings the user back among the open files and out of the disconnected ones. For a user that
    // is still in the map this changes nothing.
    AddFileUser(file.GetSharedPtr());
    return {};
}

DBError DBSession::RelockAndResync(DBFileUser& file) {
    file.ResyncTempFile();
    return {};
}

void DBSession::AddPSOSCallbackInfor(uint32_t, RCConnection*, uint32_t, std::unique_ptr<DBData>, const DBError&) {}

}  // namespace Zelto
