#pragma once

#include "basekit/core/Subject.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/SharingLock.h"
#include "datacore/file/DBFileUser.h"
#include "engine/session/CallbackScripts.h"
#include "engine/session/WindowFunctors.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Zelto {

class ContainerLayoutObject;
class LayoutObject;
class PageFormatCommon;
class PortalLayoutObject;
class PrintSettingsCommon;
class ScriptRuntimeBase;
class TFCustomMenuCatalog;
class TFCustomMenuSetCatalog;
class TFLayout;
class TFLayoutCatalog;
class TFScript;
class TFScriptCatalog;
class TFSession;
class TFThemeCatalog;
struct CoordRect;

/// One database file as a session of the engine has it open: what the storage layer knows of it, its layouts, scripts,
/// themes and menus, and its windows. In a plain DBSession it has the catalogs, and neither windows nor a runtime.
class TFFileUser : public DBFileUser {
public:
    enum StateFlag : uint32_t {
        kClosing = 0x1,  ///< It closes at its next idle step, and is not reconnected.
        kCommitBeforeClose = 0x2,
        kReferenced = 0x8,  ///< See TFSession::MarkReferencedFiles.
        kForeignFormats = 0x10,
        kAccountDeleted = 0x20,
        kOpenScriptsAllowed = 0x40,
        kCloseScriptPending = 0x80,
        kFullAccessOverride = 0x100,
        kHibernated = 0x400,
    };
    enum class ReconnectState { kConnected = 0, kReconnecting = 1, kNotReconnecting = 2, kRefused = 3 };
    using PSOSResult = Zelto::PSOSResult;
    using PSOSCallBackScript = Zelto::PSOSCallBackScript;
    using LNCallBackScript = Zelto::LNCallBackScript;

    /// What makes the file part of a runtime solution; see TFDevToolNode.
    struct RuntimeSettings {
        unistring bindingKey;
        bool isPrimaryFile = false;
        bool isKiosk = false;
    };

    static std::shared_ptr<TFFileUser> Create(DBSession& session, DBFile* file, HBFile* temporary);

    std::shared_ptr<TFFileUser> GetShared() const { return std::static_pointer_cast<TFFileUser>(GetSharedPtr()); }
    /// Null unless the session is a TFSession that has not ended.
    TFSession* GetEngineSession() const;
    /// That of the engine session, which must exist.
    ScriptRuntimeBase& GetScriptRuntime() const;

    // Each catalog is made on first use and lives as long as the file user.
    TFLayoutCatalog& GetLayoutCatalog() const;
    TFThemeCatalog& GetThemeCatalog() const;
    TFScriptCatalog& GetScriptCatalog() const;
    TFCustomMenuCatalog& GetMenuCatalog() const;
    TFCustomMenuSetCatalog& GetMenuSetCatalog() const;

    /// The menu set of layouts that name none.
    HBAbstractKey GetDefaultMenuSetKey() const;
    /// Replaces the stored default for this user alone; KUnknown returns to it.
    void SetDefaultMenuSetOverride(const HBAbstractKey& key) { mDefaultMenuSetOverride = key; }

    // State and settings

    /// Whether any of the StateFlag bits is set.
    virtual bool HasStateFlag(uint32_t flags) const { return (mStateFlags & flags) != 0; }
    virtual void SetStateFlags(uint32_t flags) { mStateFlags |= flags; }
    virtual void ClearStateFlags(uint32_t flags) { mStateFlags &= ~flags; }
    void ResetHasForeignFormat();
    RuntimeSettings& GetRuntimeSettings() { return mRuntimeSettings; }
    const RuntimeSettings& GetRuntimeSettings() const { return mRuntimeSettings; }
    /// Whether the user has agreed that changes made outside layout mode are saved in the layout.
    bool SavesLayoutChanges() const { return mSavesLayoutChanges; }
    void SetSavesLayoutChanges(bool saves) { mSavesLayoutChanges = saves; }
    /// Read from the user's state on first use, and kept.
    virtual PrintSettingsCommon& GetPrintSettingsCommon() const;
    virtual PageFormatCommon& GetPageFormatCommon() const;
    virtual uint16_t GetDocPrintType() const;
    bool GetSystemLocale(Locale& locale) const override;
    Locale GetDefaultWindowLocale() const;
    /// Raises or restores the user's rights, for a script that is marked to run with full access.
    void SetOverrideFullAccess(const TFScript& script, bool on);
    /// Those of the referenced files in which a table occurrence has its table.
    std::vector<std::shared_ptr<DBFileUser>> GetFilesOfOccurrences() const;
    /// True at most once, for a file that is hosted or has guests.
    bool ShouldShowNetworkConfirmAlert();

    // Windows, from the front. Lookups are thread-safe, and answer null when nothing matches.

    /// For the session, which keeps these lists in step with its own.
    void AddWindow(TFWindowModel& window);
    void RemoveWindow(TFWindowModel& window);
    void RebuildWindowList();
    std::vector<TFWindowModel*> GetWindows() const;
    size_t GetWindowCount() const;
    size_t GetVisibleWindowCount() const;
    TFWindowModel* GetWindowByIndex(size_t index) const;
    TFWindowModel* GetWindowByName(const unistring& name) const;
    TFWindowModel* GetWindowByUUID(const unistring& uuid) const;
    TFWindowModel* GetWindowByID(uint32_t id) const;
    /// `matches` must not change the list.
    TFWindowModel* FindWindowIf(const WindowFindIfFunctor& matches) const;
    /// `action` may close windows; those are passed over.
    void ForEachWindowDo(const WindowForEachFunctor& action) const;
    /// Whether the file has no window but `window`, which may be null.
    virtual bool NoMoreWindow(const TFWindowModel* window = nullptr) const;
    /// The front one. With `preferActive`, rather the application's choice, or a modal one, or the card over either.
    TFWindowModel* GetTopWindow(bool preferActive) const;
    /// The window that formulas describe. It may show another file.
    TFWindowModel* GetContextWindow() const;
    /// The context window if it shows this file, else the top one.
    TFWindowModel* GetDefaultWindow() const;
    /// The window whose state is saved with the file.
    TFWindowModel* GetStateWindow() const { return mStateWindow; }
    void SetStateWindow(TFWindowModel* window) { mStateWindow = window; }
    void UpdateWindowsTitle();
    /// Without `force`, those without a close button stay. Both stop at the first error.
    DBError CloseAllWindows(bool force);
    DBError CommitAllWindows(bool includeTransactions);

    // Notices of changes, which go on to the windows that show the table

    void AddTableReference(TFWindowModel& window, const HBAbstractKey& occurrence);
    void RemoveTableReferences(const TFWindowModel& window);
    /// In every file of the session.
    void RemoveAllTableReferences(const TFWindowModel& window);
    void OnCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) override;
    DBError OnDataRequest(const DBCursor& cursor, const DBField& field, int16_t repetition, DBData& value) override;
    void OnDataChange(uint32_t change, DBTableProxy& table, const HBAbstractKey* record, const DBField* field) override;
    void OnDataChange(uint32_t change, DBTableProxy& table, const DBRidList& records, const DBField* field) override;
    void OnFindRequestChange(uint32_t change, DBTableProxy& table, const DBRequestSet& requests,
                             const HBAbstractKey* request, const DBField* field) override;
    void OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable, const HBAbstractKey* record,
                          const HBAbstractKey* requestSet) override;
    void OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable, const DBRidList& records,
                          const HBAbstractKey* requestSet) override;

    // Idle time and the connection

    /// Closes a file that is marked as closing, and disconnects one that is damaged or has lost its host.
    virtual void OnIdle();
    /// The file becomes one of the session's dead files, and keeps its windows.
    void Disconnect(const unistring& reason, bool force) override;
    void DisconnectFromNotify() override;
    Subject<ReconnectState>& GetReconnectSubject() { return mReconnectState; }
    ReconnectState GetReconnectState() const { return mReconnectState.Get(); }
    bool ShouldReconnectFile() const;
    virtual bool SuppressReconnect() const { return false; }
    /// Sets the state and tells the windows. A script of a file that is given up is halted.
    void HandleReconnectDeadFile(ReconnectState state);
    /// Whether this file refers to `file`; with null, to any dead file.
    bool HasDeadFileInAliasList(const DBFileUser* file) const;
    /// The time for which the file was out of reach runs from NoteDisconnect to OnReconnect.
    void NoteDisconnect();
    void AddSleepTime(int64_t seconds);
    void OnReconnect();
    int64_t GetDisconnectDuration() const { return mDisconnectSeconds; }
    void SetDisconnectDuration(int64_t seconds) { mDisconnectSeconds = seconds; }
    void ClearDisconnectDuration();

    // The user's state, hibernation and recovery

    /// Saves the global fields, preferences, settings, window state and found sets of a local file.
    virtual void SaveState() const;
    void SaveForHibernation(SwapOStream& out) override;
    DBError RestoreFromHibernation(SwapIStream& in) override;
    void GatherModCounts(HBPosition& position) override;
    void Recover(Task& task, RecoverInfo& info) override;
    /// Makes the table that receives the objects whose own was lost.
    bool RecoverCreateStrandedTable(RecoverInfo& info);

    // Callbacks. They wait here until the file has a window. Thread-safe, apart from the moves to a window.

    void AddPSOSCallBackScript(uint32_t callbackID, const PSOSCallBackScript& script);
    void RemovePSOSCallBackScript(uint32_t callbackID);
    /// A result that no script waits for is dropped.
    void MoveCallBackScriptToPSOSCallBackReadyList(uint32_t callbackID, std::unique_ptr<DBData> result,
                                                   const DBError& error) override;
    void MoveCallBackScriptToLNCallBackReadyList(const std::string& notification, const unistring& parameter) override;
    void AddReadyCallback(const ReadyPSOSCallback& callback);
    void AddReadyCallback(const ReadyLNCallback& callback);
    void MoveReadyPSOSCallBackScriptToWindowQueue();
    void MoveReadyLNCallBackScriptToWindowQueue();
    void ClearPSOSCallBack();
    void ClearLNCallBack();
    uint32_t GetCallBackFileUserID() const override { return mCallBackID; }

    // What formulas ask

    DBVarMap& GetScopedVars() const override;
    Error GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const override;
    /// 0 hidden, 1 visible, 2 visible and locked, 3 hidden and locked. Nothing without a context window.
    void CalculateUIState(bool visible, bool locked, DBData& result) const;
    void SetLLMTokensUsed(const unistring& usage) const override;
    /// Runs a request of the data API in a hidden window of this file; `response` always holds the JSON answer, whose
    /// first message tells how the request went. Always 0. Any thread may ask: the requests of one session run one
    /// at a time (DBSession::HoldWork), while the file stays open, and one that waits for another process, such as a
    /// related file that another process writes, lets the others go on meanwhile. One that waits for its turn past
    /// the session's work wait is refused as in use (13), and one whose thread's task stops meanwhile is cancelled
    /// (1); every request to a file that its session has closed is refused as not open (20404). A value holds
    /// characters, and one that holds half a surrogate pair is refused (1710); a host that has the request's bytes
    /// hands them over as they are, since bytes that are not UTF-8 become U+FFFD in a value made of them.
    Error ExecuteLocalDAPI(const DBData& request, DBData& response) override;
    /// The same, taking the request over: a long one is let go once it is read. The request is left empty.
    Error ExecuteLocalDAPI(DBData&& request, DBData& response);
    /// The same for the request's bytes, refused (1710) where they are not UTF-8, as every other way in refuses them.
    /// The answer is in the file's locale.
    Error ExecuteLocalDAPI(std::string request, DBData& response);

    Error GetLayoutObjectAttribute(const DBCursor* cursor, const unistring& objectName, LayoutAttribute attribute,
                                   int64_t row, int16_t repetition, DBData& result) const override;
    Error GetLayoutObjectOwnerInfo(const unistring& objectReference, DBData& result) const override;
    Error GetAddonInfo(const unistring& addonID, DBData& result) const override;
    Error GetLayoutObjectUUID(const HBAbstractKey& layout, const HBAbstractKey& object, unistring& uuid) const override;
    Error GetLayoutPortalRelatedSet(const DBCursor* cursor, const unistring& portalName,
                                    std::shared_ptr<DBRelatedSet>& related, bool& usesFoundSet) const override;
    Error GenerateCurrentLayoutInfo(unistring& result, const unistring& layoutName) const override;
    /// Appends the text of a coordinate attribute.
    static void GetLayoutObjectCoords(LayoutAttribute attribute, const LayoutObject& object, const CoordRect& frame,
                                      DBData& result);
    /// The cursor on a row of a portal: `cursor` itself, or one that `holder` then owns.
    const DBCursor& DetermineGetLayoutObjAttrPortalCursor(const DBCursor& cursor, const PortalLayoutObject& portal,
                                                          int64_t row, std::shared_ptr<DBRelatedSet>& related,
                                                          std::unique_ptr<DBCursor>& holder, bool evaluate) const;
    /// Appends the names in a container, or with null in the layout, and tells whether a separator is pending.
    static bool GetContainedObjectNames(const TFLayout& layout, const ContainerLayoutObject* container, DBData& result,
                                        bool separatorPending);

protected:
    TFFileUser(DBSession& session, DBFile* file, HBFile* temporary);
    ~TFFileUser() override;

    void WriteCatalogDefaults() override;
    std::unique_ptr<DBTableProxy> ResetTableProxy(const HBAbstractKey& table) override;

private:
    /// The last modal window, or the card over it, if that shows this file.
    TFWindowModel* GetOwnModalWindow() const;

    HBAbstractKey mDefaultMenuSetOverride = KUnknown;
    std::atomic<uint32_t> mStateFlags = kOpenScriptsAllowed;
    RuntimeSettings mRuntimeSettings;
    bool mSavesLayoutChanges = false;
    bool mNetworkConfirmPending = true;
    mutable std::unique_ptr<PrintSettingsCommon> mPrintSettings;
    mutable std::unique_ptr<PageFormatCommon> mPageFormat;

    /// Taken before the session's.
    mutable SharingLock mWindowLock;
    std::deque<TFWindowModel*> mWindows;
    TFWindowModel* mStateWindow = nullptr;

    Subject<ReconnectState> mReconnectState;
    std::optional<std::chrono::steady_clock::time_point> mDisconnectStart;
    int64_t mDisconnectSeconds = 0;

    /// The session as the engine's, or null for one of the storage engine's own; gone with GetSession.
    TFSession* const mEngineSession;
    const uint32_t mCallBackID;
    Mutex mCallbackMutex;
    std::map<uint32_t, PSOSCallBackScript> mWaitingServerCallbacks;
    std::deque<ReadyPSOSCallback> mReadyServerCallbacks;
    std::deque<ReadyLNCallback> mReadyNotificationCallbacks;
};

}  // namespace Zelto
