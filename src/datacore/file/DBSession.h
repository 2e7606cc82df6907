#pragma once

#include "basekit/io/UniversalPath.h"
#include "basekit/thread/LongWaitMutex.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/MutexedMap.h"
#include "datacore/file/PartSet.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "datacore/store/DBError.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Zelto {

class Certificate;
class DBData;
class DBFile;
class DBFileUser;
class HBFile;
class Locale;
class RCConnection;
class SwapIStream;
class SwapOStream;
class Task;
struct RecoverInfo;

struct DBOpenOptions {
    bool readOnly = false;
    /// Opens read-only, rather than failing with kFileReadOnly, a file that its user may read but not write.
    bool readOnlyIfUnwritable = false;
    /// The file that refers to the one being opened. Relative paths start from its folder, and its credentials are
    /// tried as well. A file that a read-only one refers to is opened read-only too.
    DBFileUser* referrer = nullptr;
    /// Opens for writing when no other process has the file, and else read-only, beside the processes that read it, or
    /// once a writer has let it go: for work that only reads, but keeps what it makes as it reads when it can.
    bool readOnlyWhenShared = false;
    /// How long the opening waits for other processes that keep it from the file before it fails with kFileInUse: one
    /// that reads for a writer, one that writes for any other, keeping new readers out meanwhile. Unset, the default
    /// of its access (FileHandle::DefaultWait).
    std::optional<std::chrono::milliseconds> wait;
};

/// One user's session, which owns its open files. Cheap to make; any number may live in one process, each on a thread
/// of its own or several on one. Files are opened and closed, and queued work is run, on the session's own thread;
/// finding an open file, the posted error, the session's work (HoldWork) and the hooks marked so may be used from any
/// thread, and the file user says what other threads may do with a file. A file that the work of another thread opens
/// is waited for apart from the session: its user is made once the session's work is back, and where another thread
/// made one meanwhile, that one is the session's.
class DBSession {
public:
    enum class Kind { kInteractive = 1, kHeadless = 2 };
    enum class HostTrust { kTrusted = 1, kDeclined = 2, kNotAsked = 3 };
    /// How a prompt for credentials is to behave.
    enum LoginFlag : uint32_t {
        kLoginRepeated = 0x1,
        kLoginNoGuest = 0x2,
        kLoginReauthenticating = 0x4,
        kLoginMayStorePassword = 0x10,
        kLoginRequirePasscode = 0x20,
        kLoginNoStoredPasswords = 0x40,
        kLoginCloudHost = 0x80,
        kLoginInterrupted = 0x1000,
    };
    using LoginFlags = uint32_t;
    using FileUserPtr = std::shared_ptr<DBFileUser>;

    explicit DBSession(const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo);
    DBSession(const DBSession&) = delete;
    DBSession& operator=(const DBSession&) = delete;
    /// Closes whatever is still open, without the hooks of a subclass.
    virtual ~DBSession();

    /// Never 0, and differs between all sessions of the process.
    uint32_t GetID() const { return mID; }
    Kind GetKind() const { return mKind; }
    /// The application type of the process, as ApplicationInfo numbers it.
    virtual int GetAppType() const;
    const DBAuthenticationInfo& GetAuthenticationInfo() const { return mCredentials; }
    /// The name of the person at work: at first, that of the system account.
    unistring GetShortSessionName() const;
    unistring GetSessionName() const { return GetShortSessionName(); }
    void SetSessionName(const unistring& name);
    /// The sessions of the process.
    static size_t GetSessionCount();

    // Files. A name without an extension is also tried with DBFile::kExtension. `file` is null after a failure.

    /// Opens the file and signs in, or gives the user that this session has of it already. Empty credentials stand for
    /// the session's. DBFile::Open lists the errors of the file itself.
    DBError OpenFileUser(const UniversalPath& path, FileUserPtr& file,
                         const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo,
                         const DBOpenOptions& options = {});
    /// The same for the first of the paths that exists.
    DBError OpenFileUser(const UniversalPathList& paths, FileUserPtr& file,
                         const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo,
                         const DBOpenOptions& options = {});
    /// Makes a new file with its default contents, open with full access, with no permission bits beyond
    /// `permissions`. Never overwrites.
    DBError CreateFileUser(const UniversalPath& path, const Locale& locale, FileUserPtr& file,
                           uint32_t permissions = FileHandle::kNewFilePermissions);
    /// Makes a new file as CreateFileUser does, lets `fill` add to it and closes it. Only then, with the file on the
    /// disk, does it take the name `path`: a creation that fails or is interrupted leaves no file there. kDiskFull when
    /// a write found the disk full, whatever `fill` made of that. The file has no permission bits beyond
    /// `permissions`, as for a copy of a file that not everybody may read.
    DBError CreateFileWhenComplete(const UniversalPath& path, const Locale& locale,
                                   const std::function<Error(DBFileUser&)>& fill = {},
                                   uint32_t permissions = FileHandle::kNewFilePermissions);
    /// Copies all that can be read of `damaged` into the new file `target`, repairs that and closes it. `damaged` is
    /// only read; what was lost is counted in `info` and told in its log. kFileDamaged, with no file made, where
    /// nothing could be kept of a catalog that the damaged file had, or of the records of one of its tables.
    DBError RecoverFile(const UniversalPath& damaged, const UniversalPath& target, Task& task, RecoverInfo& info);

    /// Where the file named `path` lies: the path made absolute (from the folder of `relativeTo`'s file, else from the
    /// working folder), with DBFile::kExtension when only that names a file.
    static UniversalPath LocateFile(const UniversalPath& path, const DBFileUser* relativeTo = nullptr);

    // Each finds an open file, else null.
    FileUserPtr FindFileUser(const UniversalPath& path, const DBFileUser* relativeTo = nullptr) const;
    FileUserPtr FindFileUser(const UniversalPathList& paths, const DBFileUser* relativeTo = nullptr) const;
    /// By its name, with or without the extension and ignoring case, or by a path as a user writes it.
    FileUserPtr FindFileUser(const unistring& name, const DBFileUser* relativeTo = nullptr) const;
    FileUserPtr GetFileUserRefFromID(uint32_t id) const;
    FileUserPtr GetFileUserRefFromHostID(uint32_t hostID, const RCConnection* connection = nullptr) const;

    /// In the order of opening.
    std::vector<FileUserPtr> GetOpenFileUsers() const;
    const MutexedMap<DBFileUser>& GetFileUserMap() const { return mFileUserMap; }
    /// A subclass adds those that it keeps itself.
    virtual std::vector<std::weak_ptr<DBFileUser>> GetAllFileUsers() const;
    /// Applies `remove` to every file.
    virtual void RemoveTableReferences(const std::function<void(const std::weak_ptr<DBFileUser>&)>& remove);
    /// Takes a file among the open ones, again after a reconnect. False when it is there already.
    bool AddFileUser(const FileUserPtr& file);
    /// A user without a file, for work that needs one.
    const FileUserPtr& GetNullFileUser();
    bool HasRemoteFiles() const;

    /// Closes through DestroyFileUser, which may refuse. A closed file user stays a valid object while it is held.
    virtual DBError CloseFileUser(const FileUserPtr& file);
    /// Closes the latest first. Goes on after a close that fails, and answers the first such failure once every file
    /// that can be closed is; kInUse when some still cannot. Stops at kDeferredByTrigger, whose trigger closes the
    /// rest.
    virtual DBError CloseAllFileUsers();
    virtual void DisconnectAllFileUsers();

    // Queued work

    /// Queues `function` for ProcessFunctions.
    void PerformFunction(std::function<void()> function);
    /// Whether a host took the function to run it on its drawing thread. If not, the caller runs it.
    virtual bool PerformFunctionOnRenderThreadIfNeeded(const std::function<void()>& function);
    virtual void ProcessFunctions();
    /// Delivers the change notices of every open file.
    virtual void ProcessNotifications();
    /// Leaves an error for the session's thread to show. It replaces none that is still waiting.
    void PostError(const DBError& error);
    DBError TakePostedError();
    /// The time since the session began or NoteActivity was called.
    int64_t SecondsIdle() const;
    void NoteActivity();

    // The work in hand

    /// The session's work in hand, which a request of the data API or a script of the headless runtime holds while it
    /// runs (TFSession says who takes it): one runs at a time, and those of other threads wait their turn, in the
    /// order they came. The thread that holds it may take it again. It is let go of while the work waits for another
    /// process (OutsideWork), so that the work of other threads goes on meanwhile. A wait for it lasts at most the
    /// work wait, and hears a stop of the waiting thread's task (Task::IsAborted); either gives a lock that owns
    /// nothing, with kInUse or kUserCanceled in `refused`.
    std::unique_lock<LongWaitMutex> HoldWork(Error* refused = nullptr) const;
    /// Takes `turn`, a lock of other work of the session, as HoldWork takes the session's work.
    std::unique_lock<LongWaitMutex> HoldTurn(LongWaitMutex& turn, Error* refused = nullptr) const;
    /// How long a wait for the session's work lasts: kWorkWait unless the host sets another. Any thread may ask or set.
    static constexpr std::chrono::milliseconds kWorkWait{10'000};
    void SetWorkWait(std::chrono::milliseconds wait) { mWorkWait = wait; }
    std::chrono::milliseconds GetWorkWait() const { return mWorkWait; }

    /// While it lives, this thread holds none of the session's work, all of whose levels it let go of, for a wait on
    /// another process (a server's answer, the lock of a file that another process writes). Its end takes them back,
    /// ahead of the work of other threads that waits for a first turn, for as long as the work in hand of others
    /// lasts (the work let go of half done is not given up), and puts back what the work had set in the session
    /// (KeepWorkState). It does nothing where the thread holds none, or where a record of the session's files is
    /// pending in a transaction (DBFileUser::HasPendingRecords), since other threads' work would see that half made:
    /// the work then keeps the session through its wait. Meanwhile the thread touches nothing that
    /// the session's work shares: what the wait brings is kept apart and written once the work is back, and whatever
    /// the work had found in the session (a window, a record, an open file) is asked for again then, since other
    /// threads' work may have changed it. The thread holds no other lock that the work of other threads takes while
    /// it waits.
    class OutsideWork {
    public:
        explicit OutsideWork(const DBSession& session);
        ~OutsideWork();
        OutsideWork(const OutsideWork&) = delete;
        OutsideWork& operator=(const OutsideWork&) = delete;

    private:
        const DBSession& mSession;
        unsigned mLevels = 0;
        std::function<void()> mRestore;
    };

    // Hibernation: the paths of the open files, each with what its user saves.

    virtual DBError SaveForHibernation(SwapOStream& out);
    /// Opens the files again with the session's credentials. Goes on after a failure and returns the first.
    virtual DBError RestoreFromHibernation(SwapIStream& in);

    // Summaries

    virtual bool GetAllowSummaryDisable() const { return mAllowSummaryDisable; }
    virtual void SetAllowSummaryDisable(bool allow) { mAllowSummaryDisable = allow; }
    virtual bool GetSummariesEnabled() const { return mSummariesEnabled; }
    virtual void SetSummariesEnabled(bool enabled) { mSummariesEnabled = enabled; }
    virtual bool GetCacheNaNSummaries() const { return mCacheNaNSummaries; }
    virtual void SetCacheNaNSummaries(bool cache) { mCacheNaNSummaries = cache; }

    // Hooks of signing in

    /// Asks for other credentials after `previous` refused the last ones. By default nobody is asked: the answer is
    /// `previous`.
    virtual DBError Authenticate(const DBError& previous, LoginFlags flags, const FileUserPtr& file,
                                 DBAuthenticationInfo& credentials);
    /// Asks for the credentials of an open file again. By default kUserCanceled.
    virtual DBError Reauthenticate(const DBError& previous, LoginFlags flags, const FileUserPtr& file,
                                   DBAuthenticationInfo& credentials);
    virtual void SetReauthenticatingFile(DBFileUser*) {}
    virtual bool SkipJustAuthenticated(DBFileUser*) { return false; }
    virtual bool CanReauthenticateNow() { return true; }
    virtual bool SecurityTimeoutsAreInUse() const { return HasRemoteFiles(); }
    virtual void OpenFileUserFailed(const UniversalPath&, const DBError&) {}

    // Hooks of hosted files

    /// By default kNotAsked.
    virtual HostTrust IsHostPermitted(DBError& error, const unistring& hostKey, const Certificate& certificate,
                                      bool& remember);
    /// Fails with kCommandUnavailable for a file without a connection.
    virtual DBError ReconnectFile(DBFileUser& file);
    virtual DBError RelockAndResync(DBFileUser& file);
    /// The result of a script that ran on the host, from any thread. By default it is dropped.
    virtual void AddPSOSCallbackInfor(uint32_t hostID, RCConnection* connection, uint32_t callbackID,
                                      std::unique_ptr<DBData> result, const DBError& error);

    /// State that another part of the system keeps per session, made from the session on first use.
    template <class Part>
    Part& GetPart() {
        return mParts.Get<Part>(*this);
    }

protected:
    /// Makes the user of a file that is being opened or created; `temporary` is its temporary file.
    virtual DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user);
    /// Called once the user has signed in; an error fails the open. Writes the catalogs' defaults.
    virtual DBError FinishFileUserObject(DBFileUser& user, bool isNewFile);
    virtual DBError DestroyFileUser(DBFileUser& user);

    /// What the work in hand has set in the session that the work of other threads may change while it is let go
    /// (OutsideWork): the function answered puts it back. By default there is nothing to put back.
    virtual std::function<void()> KeepWorkState() const { return {}; }

    void SetKind(Kind kind) { mKind = kind; }
    /// Takes the session out of the process's count. A subclass calls it first when it is destroyed.
    void RemoveSelfFromSessionMap();

private:
    /// CreateFileUser, for a file that will be called `name`.
    DBError CreateNewFile(const UniversalPath& path, const unistring& name, const Locale& locale, FileUserPtr& file,
                          uint32_t permissions = FileHandle::kNewFilePermissions);

    friend class DBFileUser;

    /// The file itself, opened as the options ask: read-only where `readOnly` says so or where another process has it
    /// and the options allow it, which `readOnly` then tells. It touches nothing of the session.
    static Error OpenShared(const UniversalPath& located, const DBOpenOptions& options, bool& readOnly,
                            std::shared_ptr<DBFile>& shared);
    DBError MakeFileUser(DBFile& file, bool readOnly, FileUserPtr& user);
    DBError SignIn(const FileUserPtr& user, const DBAuthenticationInfo& credentials, const DBFileUser* referrer);
    DBError Finish(FileUserPtr& user, bool isNewFile);
    void RemoveFileUser(const DBFileUser& user);
    void DisconnectFileUser(DBFileUser& user);

    const uint32_t mID;
    Kind mKind = Kind::kInteractive;
    const DBAuthenticationInfo mCredentials;
    bool mCounted = true;
    std::atomic<bool> mAllowSummaryDisable = false;
    std::atomic<bool> mSummariesEnabled = true;
    std::atomic<bool> mCacheNaNSummaries = false;
    std::atomic<std::chrono::steady_clock::time_point> mLastActivity;
    mutable LongWaitMutex mWork;
    std::atomic<std::chrono::milliseconds> mWorkWait = kWorkWait;

    mutable std::mutex mMutex;
    mutable unistring mName;
    DBError mPostedError;
    std::deque<std::function<void()>> mFunctions;
    std::vector<FileUserPtr> mFileUsers;
    /// Kept until they are closed or added again.
    std::vector<FileUserPtr> mDisconnectedUsers;
    FileUserPtr mNullFileUser;
    /// All that point to this session, closed ones too.
    MutexedMap<DBFileUser> mLivingUsers;
    MutexedMap<DBFileUser> mFileUserMap;
    PartSet mParts;
};

}  // namespace Zelto
