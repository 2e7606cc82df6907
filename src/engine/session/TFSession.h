#pragma once

#include "basekit/thread/LongWaitMutex.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/SharingLock.h"
#include "datacore/file/DBSession.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/store/Keys.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/WindowFunctors.h"
#include "engine/session/WindowTypes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zelto {

class DBCursor;
class DBField;
class DBFileReference;
class OAuthServiceRequestor;
class PDFFileMerger;
class ScriptRuntimeBase;
class ScriptStep;
class TFFileUser;
class TaskHandler;
class Text;
struct DBExpressionEnv;
struct OAuthLoginURL;
struct PDFSettings;

/// The window over which an alert is shown, if any, and what is told the user's answer.
struct AlertContext {
    TFWindowModel* window = nullptr;
    std::function<void(int)> continuation{};
};

/// One user's session of the engine: the open files, their windows and the script runtime. The application subclasses
/// it, and calls OnIdle from its event loop. Everything runs on that thread unless it says otherwise; requests of the
/// data API come from any thread and take their turn (HoldWork).
///
/// Each request of the data API, which any thread may make, and each script that the headless runtime's ExecuteScript
/// runs hold the session's work while they run (DBSession::HoldWork), since both use the session's runtime and windows.
/// The application holds it around other work of the session's thread that may overlap requests, such as an import, a
/// change of the schema or a script of the interactive runtime, which do not take it themselves. The request step of a
/// script takes it again. Work that waits for another process lets go of it meanwhile, the application's too: a file
/// that it opens, a server that it asks by a URL, a mail server, an ODBC source, or a language model's server for an
/// answer that is not streamed; the runtime's trigger switch and error capture are its own again once it is back. Work
/// that has a record pending in a transaction keeps it through such a wait (DBSession::OutsideWork).
///
/// Operations that run a trigger script first answer kDeferredByTrigger, and finish when that script has ended.
class TFSession : public DBSession {
public:
    /// The answer of ConfirmAction that means "go on".
    static constexpr int kConfirmed = 1;
    static constexpr uint32_t kNoWindowIndex = 0xFFFFFFFF;
    /// Whether a change of view becomes the layout's default.
    enum DefaultViewPreference : uint8_t { kViewUnset = 0, kViewAsk = 1, kViewAlwaysSave = 2, kViewNeverSave = 3 };

    explicit TFSession(const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo);
    /// Drops pending edits, and closes every window and file without triggers.
    ~TFSession() override;

    /// Made on first use, once, whichever threads ask: the formulas of other threads may be the first.
    ScriptRuntimeBase& GetScriptRuntime() const;
    /// Null until then.
    ScriptRuntimeBase* FindScriptRuntime() const { return mMadeRuntime.load(std::memory_order_acquire); }

    // Opening and closing windows. The session owns them.

    /// The file's default window, shown unless `hidden`, or else a new one.
    TFWindowModel* OpenWindow(TFFileUser& file, bool hidden = false, bool runScripts = true);
    /// Opens the file if need be, and answers `existing` when that shows it. Null with kWindowUnavailable while a modal
    /// window is up, with the error of opening, or with kFileMissing.
    TFWindowModel* OpenWindow(DBFileReference& reference, bool hidden, bool runScripts, TFWindowModel* existing,
                              DBError* error);
    /// Always a new window: a copy of `source` if there is one. Every pointer may be null.
    TFWindowModel* OpenWindow(TFFileUser& file, TFWindowModel* source, const unistring* name, const CoordRect* rect,
                              bool hidden, bool runScripts, const HBAbstractKey* layout,
                              DocWndAdvancedStyle style = WindowStyle::kDefault, TFWindowModel* cardParent = nullptr,
                              const CardWindowOptions* cardOptions = nullptr);
    /// With `closeFile`, a file goes with its last window; kInUse tells that it stayed because another refers to it.
    virtual DBError CloseWindow(TFWindowModel& window, bool closeFile);

    // The window list: the visible ones from the front, then the hidden ones. Lookups are thread-safe, and answer null
    // when nothing matches.

    void AddWindow(TFWindowModel& window);
    /// Whether it was listed.
    bool RemoveWindow(TFWindowModel& window);
    size_t GetWindowCount() const;
    TFWindowModel* GetWindowByIndex(size_t index) const;
    uint32_t GetWindowIndex(const TFWindowModel& window) const;
    /// `matches` must not change the list.
    TFWindowModel* FindWindowIf(const WindowFindIfFunctor& matches) const;
    /// `action` may close windows; those are passed over.
    void ForEachWindowDo(const WindowForEachFunctor& action) const;
    /// Both ignore case.
    TFWindowModel* GetWindowByName(const unistring& name) const;
    TFWindowModel* GetWindowByUUID(const unistring& uuid) const;
    virtual TFWindowModel* GetWindowByFile(const UniversalPath& path) const;
    TFWindowModel* FindWindowByID(uint32_t id) const;
    /// The front window, unless all are minimized.
    virtual TFWindowModel* FindWindowAsCardParent() const;
    size_t GetModalDocWndCount() const;
    TFWindowModel* GetLastModalDocWnd() const;
    void SetLastActiveDocWnd(const TFWindowModel* window);
    TFWindowModel* GetLastActiveDocWnd() const;
    void TakeWindowsOrderSnapshot();
    /// Finds a window that has moved in front of others of its style since the snapshot, and the one that it stood
    /// behind. Floating and document windows are looked at, and dialogs too unless `skipDialogs`.
    bool FindWrongOrder(TFWindowModel*& moved, TFWindowModel*& stoodBehind, bool skipDialogs) const;
    virtual void OnWindowListChanged() {}

    // Files. A dead file is one that was disconnected and is not closed yet.

    std::vector<std::weak_ptr<DBFileUser>> GetAllFileUsers() const override;
    void RemoveTableReferences(const std::function<void(const std::weak_ptr<DBFileUser>&)>& remove) override;
    MutexedMap<DBFileUser>& GetDeadFileUsers() const { return mDeadFileUsers; }
    /// Null unless it is open or dead.
    FileUserPtr FindOpenOrDeadFile(const DBFileUser* file) const;
    /// Closes the file's windows first. kInUse when it stays open, without windows, for the files that refer to it.
    DBError CloseFileUser(const FileUserPtr& file) override;
    DBError CloseAllFileUsers() override;
    virtual void CloseAllDeadFileUsers();
    /// Without `all`, only those that are marked as closing.
    void CloseAllDeadFileUsers(bool all);
    /// Works out which files have a window other than `closing`, or can be reached from one that has.
    void MarkReferencedFiles(const TFWindowModel* closing);
    /// Those that are open close at their next idle step.
    void CloseUnreferencedFiles();
    /// Gives up a file and all that are tied to it, among the session's own and `others`.
    void InitiateCloseOfFileUserAndRelated(const FileUserPtr& file,
                                           const std::vector<std::weak_ptr<DBFileUser>>& others = {});
    DBError RelockAndResync(DBFileUser& file) override;

    // Hibernation. No trigger runs while a session is restored.

    DBError RestoreFromHibernation(SwapIStream& in) override;
    DBError OpenWindowFromHibernation(TFFileUser& file, const unistring& name, const HBAbstractKey& layout,
                                      SwapIStream& in);

    // Idle time

    /// Serves the files, the scripts and the plug-ins unless `windowsOnly`; then the front window, and one more in
    /// turn.
    virtual void OnIdle(bool windowsOnly = false);
    void OnIdleFiles();
    void HandlePostedError();
    void OnIdlePlugIns();
    /// Whether any window has a timer, and so needs idle time.
    virtual bool HasOnTimerRunning() const;

    // Alerts. The application overrides these to show them.

    /// By default an error becomes the runtime's last error.
    virtual void HandleError(const DBError& error, const AlertContext& context = {}) const;
    /// The number of the button that was chosen; by default kConfirmed.
    virtual int ConfirmAction(const DBError& question, const AlertContext& context = {}) const;
    /// The texts that the next message fills in.
    virtual void ErrorParamText(const unistring&, const unistring& = {}, const unistring& = {}, const unistring& = {}) {
    }
    virtual DefaultViewPreference GetDefaultViewPreference() const { return mDefaultViewPreference; }
    virtual void SetDefaultViewPreference(DefaultViewPreference preference) { mDefaultViewPreference = preference; }

    // Data-access filters; see DataAccessFilter. Thread-safe.

    DataAccessFilterList& GetDataAccessFilters() { return mFilters; }
    /// That of the innermost filter, or null.
    TFWindowModel* GetDataAccessWindow() const { return mFilters.GetWindow(); }
    /// Gives the value that is being typed, when the innermost filter shows it and it is that of this field and row.
    bool GetEditedValue(const DBCursor& cursor, const DBField& field, int16_t repetition, DBData& value) const;

    // The internal clipboard

    DBData& GetScrap() const;
    /// Styled text gets the fonts of `destination`.
    virtual bool GetTextFromScrap(Text& text, bool styled, const DBFileUser* destination);
    virtual bool PutTextToScrap(const Text& text, const DBFileUser* source);

    /// The documents that the PDF steps have open, by id. They are dropped with their owner.
    struct PDFDocuments {
        std::unordered_map<unistring, std::pair<std::shared_ptr<PDFSettings>, std::shared_ptr<PDFFileMerger>>> open;
        const TFFileUser* owner = nullptr;
    };
    PDFDocuments& GetPDFDocuments() { return mPDFDocuments; }

    // Callbacks of scripts that ran on a host, and of local notifications

    /// A notification that will call a script back. Only the keys are read here; the rest is the application's.
    struct PlenumLocalNotificationInfo {
        TFFileUser* file = nullptr;
        ScriptRuntimeBase* runtime = nullptr;
        const ScriptStep* step = nullptr;
        HBAbstractKey script{};
        HBAbstractKey fileReference{};
        unistring identifier{};
        float delay = 0;
        std::array<unistring, 7> texts{};
        std::array<bool, 12> flags{};
    };
    /// From any thread. The result waits until its file is open.
    void AddPSOSCallbackInfor(uint32_t hostID, RCConnection* connection, uint32_t callbackID,
                              std::unique_ptr<DBData> result, const DBError& error) override;
    void MovePSOSCallbackInforToFileUser();
    void ClearPSOSCallbackInforList();
    /// Both from any thread. An entry replaces that of the same name, and lasts as long as the session.
    void AddWinNotificationInfo(const unistring& name, PlenumLocalNotificationInfo info);
    bool FindWinNotificationInfo(const std::string& name, PlenumLocalNotificationInfo* info = nullptr) const;
    void ClearPlenumLocalNotificationInfoMap();

    // Reconnecting

    /// Off at first: dead files stay dead.
    void SetReconnectEnabled(bool enabled) { mReconnectEnabled = enabled; }
    /// In the background it never waits, and reports nothing.
    virtual DBError ReconnectDeadFiles(bool inBackground, bool checkAuthentication);
    void WaitForReconnectDeadFiles();
    void TerminateReconnectDeadFiles();
    virtual void OnAppWake(int64_t secondsSlept, bool inBackground);
    DBError ReconnectFile(DBFileUser& file) override;
    bool SecurityTimeoutsAreInUse() const override;
    static bool FilesCanReconnect(const MutexedMap<DBFileUser>& files);
    static void SetFilesCanReconnect(const MutexedMap<DBFileUser>& files, bool can);
    /// `deadFile` may be null.
    void UpdateFileUsersReconnectState(DBFileUser* deadFile);
    /// Has the user sign in again to the files that ask for it after an absence, and closes those where that fails.
    DBError CheckFilesAndAuthentication();

    // Certificates and signing in. The last pointers receive how the server was reached, and may be null.

    using ConnectionType = RCConnection::ConnectionType;
    HostTrust IsHostPermitted(DBError& error, const unistring& hostKey, const Certificate& certificate,
                              bool& remember) override;
    /// Asks the user whether to trust a server whose certificate cannot be verified.
    virtual HostTrust AskHostPermission(DBError&, const unistring&, const Certificate&, bool&) {
        return HostTrust::kDeclined;
    }
    DBError VerifySSLWebRequestCall(const unistring& host, unsigned port, const std::function<DBError()>& request,
                                    const std::function<DBError()>& requestWithoutVerification,
                                    ConnectionType* type = nullptr, Certificate* certificate = nullptr);
    DBError GetOAuthProviders(OAuthServiceRequestor& requestor, OAuthProviderMap& providers,
                              ConnectionType* type = nullptr, Certificate* certificate = nullptr);
    unistring GetProviderNameFromType(OAuthProviderInfo::ProviderID provider) const;
    DBError GetOAuthLoginURLAndRequestID(OAuthServiceRequestor& requestor, const unistring& provider, int authType,
                                         unistring& requestID, OAuthLoginURL& loginURL, ConnectionType* type = nullptr,
                                         Certificate* certificate = nullptr, const unistring* host = nullptr);
    DBError GetTFSession(OAuthServiceRequestor& requestor, const unistring& requestID, const unistring& identifier,
                         unistring& session, ConnectionType* type = nullptr, Certificate* certificate = nullptr);
    DBError GetTFIDSession(OAuthServiceRequestor& requestor, const std::string& token, std::string& session,
                           ConnectionType* type = nullptr, Certificate* certificate = nullptr);
    /// Gives a token to each of the file's references to the hosted data source that has none.
    void UpdateOrvandelDatasourceToWriteAccess(TFFileUser& file);

    // What plug-ins ask of DBPlugIn::sDefaultSession

    static Error PlugInStartScript(const Text* fileName, const Text* scriptName, uint8_t control,
                                   const DBData* parameter);
    static Error PlugInSetToCurrentEnv(DBExpressionEnv* environment);

protected:
    /// What the destructor does. A subclass whose windows or runtime need it alive calls this from its own.
    void Shutdown();

    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override;
    /// kPrivilegesDamaged when the list of scripts has been tampered with.
    DBError FinishFileUserObject(DBFileUser& user, bool isNewFile) override;
    DBError DestroyFileUser(DBFileUser& user) override;
    /// The runtime's trigger switch and error capture, which a request sets for its time.
    std::function<void()> KeepWorkState() const override;

    virtual std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const;
    virtual std::unique_ptr<TFWindowModel> CreateWindowObject(TFFileUser& file, const HBAbstractKey& layout,
                                                              const unistring* name, const CoordRect* rect,
                                                              DocWndAdvancedStyle style, TFWindowModel* cardParent);
    virtual std::unique_ptr<TFWindowModel> CreateWindowObject(const TFWindowModel& source, const HBAbstractKey& layout,
                                                              const unistring* name, const CoordRect* rect,
                                                              DocWndAdvancedStyle style, TFWindowModel* cardParent);
    virtual void PreSetupWindowPlatformStyle(TFWindowModel& window, DocWndAdvancedStyle style, TFWindowModel* parent,
                                             const CardWindowOptions* cardOptions);
    virtual void SetupWindowPlatformStyle(TFWindowModel& window);
    virtual void OnReallyClosingWindow(TFWindowModel& window);
    virtual void DeleteWindow(TFWindowModel& window);

private:
    struct PSOSCallbackInfor {
        uint32_t hostID;
        RCConnection* connection;
        uint32_t callbackID;
        DBError error;
        std::unique_ptr<DBData> result;
    };

    TFWindowModel& Adopt(std::unique_ptr<TFWindowModel> window);
    std::vector<TFWindowModel*> CopyWindowList() const;
    void RunOpenScripts(TFWindowModel& window, bool isFirstWindow);
    DBError PrepareToClose(TFWindowModel& window);
    DBError DeferClose(TFWindowModel& window);
    DBError PerformOnCloseScript(TFWindowModel& window, uint16_t event);
    void DiscardWindow(TFWindowModel& window);
    DBError TryDestroyFile(TFFileUser& file);
    void OnIdleWindows(bool windowsOnly);

    mutable std::unique_ptr<ScriptRuntimeBase> mScriptRuntime;
    /// The runtime as it is read without the lock, which its making and its end take.
    mutable std::atomic<ScriptRuntimeBase*> mMadeRuntime = nullptr;
    mutable std::mutex mRuntimeMaking;
    bool mShutDown = false;

    std::vector<std::unique_ptr<TFWindowModel>> mOwnedWindows;
    /// Guards the four lists below. Never held while a file's window lock is taken.
    mutable SharingLock mWindowLock;
    std::deque<TFWindowModel*> mVisibleWindows;
    std::deque<TFWindowModel*> mHiddenWindows;
    std::deque<TFWindowModel*> mWindowOrderSnapshot;
    std::deque<uint32_t> mModalWindowIDs;
    uint32_t mLastActiveWindowID = 0;
    size_t mIdleIndex = 0;

    mutable MutexedMap<DBFileUser> mDeadFileUsers;
    bool mClosingUnreferencedFiles = false;
    bool mReconnectEnabled = false;
    std::chrono::steady_clock::time_point mNextReconnectAttempt;
    std::function<void()> mWakeAction;
    std::future<void> mReconnectTask;
    std::shared_ptr<TaskHandler> mReconnectTaskHandler;

    DataAccessFilterList mFilters;

    Mutex mCallbackMutex;
    std::vector<PSOSCallbackInfor> mServerResults;
    mutable Mutex mNotificationMutex;
    std::unordered_map<std::string, PlenumLocalNotificationInfo> mNotifications;

    mutable std::unique_ptr<DBData> mScrap;
    DefaultViewPreference mDefaultViewPreference = kViewUnset;
    PDFDocuments mPDFDocuments;
};

}  // namespace Zelto
