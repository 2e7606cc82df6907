#pragma once

#include "basekit/locale/Locale.h"
#include "basekit/thread/Tick.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/dataentry/DataEntryView.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TriggerFlags.h"
#include "engine/session/WindowTypes.h"
#include "engine/session/undo/UndoManager.h"
#include "engine/session/window/WindowState.h"

#include <deque>
#include <map>
#include <memory>

namespace Zelto {

class ActiveObjectBase;
class ChartRenderer;
class DBRecordCursor;
class DBRequestCursor;
class DBResultSet;
class DBTransaction;
class DrawContextBase;
class FieldLayoutObject;
class LayoutCommandManager;
class ScriptTrigger;
class SelectedFieldList;
class TFCustomMenuSet;
class TFTempTransaction;
class TriggerState;
class WebViewerBase;
class WebViewerManager;

/// One document window: a layout of a file in one of the modes, with its found set, its find requests and the record
/// that is being edited. The session makes and owns it; the application subclasses it. For the session's thread only.
///
/// Operations that run a trigger script first answer kDeferredByTrigger, and finish when that script has ended.
class TFWindowModel : public DataEntryView {
public:
    using UserMode = Zelto::UserMode;
    using VisibleState = Zelto::VisibleState;
    /// The stored lists behind the found set and the find requests of one table occurrence.
    struct DataAccessCache {
        HBAbstractKey recordList;
        HBAbstractKey requestList;
    };
    /// How a layout was last shown. A scale of 0 is none.
    struct ViewCacheData {
        ViewStyle style;
        float scale = 0;
    };
    enum class SortSpecEditAction {
        kAdd = 0,      ///< The selected columns that are not sorted on yet join the order.
        kReplace = 1,  ///< They become the order.
        kReorder = 2,  ///< Likewise, but those that are sorted on keep their direction.
    };

    /// `name` and `rect` may be null. The window is not usable before it has an active object and Init was called.
    TFWindowModel(TFFileUser& file, const HBAbstractKey& layout, const unistring* name, const CoordRect* rect,
                  DocWndAdvancedStyle style, TFWindowModel* cardParent = nullptr);
    /// Starts with the mode, the found set, the record and the timer of `source`.
    TFWindowModel(const TFWindowModel& source, const HBAbstractKey& layout, const unistring* name,
                  const CoordRect* rect, DocWndAdvancedStyle style, TFWindowModel* cardParent = nullptr);
    ~TFWindowModel() override;

    /// Loads the layout, or the first one if that fails, and enters the mode.
    virtual void Init();
    virtual std::unique_ptr<ActiveObjectBase> CreateActiveObject();
    void SetActiveObject(std::unique_ptr<ActiveObjectBase> active);
    /// False only while the window is being made or destroyed.
    bool HasActiveObject() const { return mActive != nullptr; }

    virtual ActiveObjectBase& GetActive() const { return *mActive; }
    DataEntryModel& GetDataEntryModel() const override { return *mDataEntryModel; }
    TFFileUser& GetFileUser() const { return *mFile; }
    virtual TFSession& GetSession() const { return mSession; }
    virtual ScriptRuntimeBase& GetScriptRuntime() const;

    // Identity

    /// Never 0, and unique in the process.
    uint32_t GetWindowID() const { return mID; }
    const unistring& GetWindowUUID() const { return mUUID; }
    const unistring& GetWindowName() const { return mName; }
    /// The title: the name, and the host of a hosted file.
    const unistring& GetDisplayName() const { return mDisplayName; }
    /// Takes `name` if there is one, else makes a unique one of `base` or of the file's name.
    void SetupWindowName(const unistring* name, const unistring* base);
    void SetWindowName(const unistring& name);
    void SetDisplayName(const unistring& name);
    /// The window's name followed by that of the host, if the file has one.
    unistring GetNameWithHost() const;

    // Flags. Each test is true when any of the bits is set.

    bool HasFlag(TStateFlags flags) const;
    void SetFlag(TStateFlags flags, bool on) { mState.SetFlag(flags, on); }
    bool HasExtendedFlag(TExtendedStateFlags flags) const { return (mState.extendedFlags & flags) != 0; }
    void SetExtendedFlag(TExtendedStateFlags flags, bool on) { mState.SetExtendedFlag(flags, on); }
    bool HasVolatileFlag(uint32_t flags) const { return (mVolatileFlags & flags) != 0; }
    void SetVolatileFlag(uint32_t flags, bool on) { on ? mVolatileFlags |= flags : mVolatileFlags &= ~flags; }
    WindowState& GetWindowState() { return mState; }
    const WindowState& GetWindowState() const { return mState; }
    virtual void SetZoomLock(bool locked) { SetFlag(WindowFlag::kZoomLocked, locked); }
    bool IsZoomLocked() const { return HasFlag(WindowFlag::kZoomLocked); }
    virtual bool IsStatusLocked() const { return HasFlag(WindowFlag::kStatusAreaLocked); }
    virtual bool IsStatusAreaVisible() const { return HasFlag(WindowFlag::kStatusAreaVisible); }
    virtual bool IsFormattingBarVisible() const { return HasFlag(WindowFlag::kFormattingBarVisible); }
    virtual bool IsMenubarLocked() const { return HasExtendedFlag(WindowExtendedFlag::kMenubarLocked); }
    virtual bool HidesMenubarWithToolbars() const { return true; }
    /// Shows, hides or with `toggle` switches the status area, or else the menu bar.
    void SetWindowUI(bool toggle, bool show, bool statusArea);
    virtual void SetStatusArea(bool toggle, bool show) { SetWindowUI(toggle, show, true); }
    virtual void SetMenubar(bool toggle, bool show) { SetWindowUI(toggle, show, false); }
    bool HasTouchKeyboard() const { return mTouchKeyboard; }
    void SetTouchKeyboard(bool on) { mTouchKeyboard = on; }

    // The grid and the guides of layout mode

    bool HasGridFlag(GridFlags flags) const { return (mState.grid.flags & flags) != 0; }
    void SetGridFlag(GridFlags flags, bool on) { mState.grid.SetFlag(flags, on); }
    TRulerUnits GetGridUnits() const { return mState.grid.units; }
    void SetGridUnits(TRulerUnits units) { mState.grid.units = units; }
    float GetMajorGridSpacing() const { return mState.grid.majorSpacing; }
    void SetMajorGridSpacing(float points) { mState.grid.majorSpacing = points; }
    uint16_t GetMinorGridSteps() const { return mState.grid.minorSteps; }
    void SetMinorGridSteps(uint16_t steps) { mState.grid.minorSteps = steps; }
    float GetMinorGridSpacing() const;
    bool HasGuideFlag(GuideFlags flags) const { return (mState.guideState.flags & flags) != 0; }
    void SetGuideFlag(GuideFlags flags, bool on) { mState.guideState.SetFlag(flags, on); }
    GuideList& GetGlobalGuides() { return mState.guides; }

    // Visibility and frame

    VisibleState GetVisibleState() const { return mVisibleState; }
    /// Also moves the window in the session's list; showing always brings it to the front.
    void SetVisibleState(VisibleState state);
    virtual void ShowWindow() { SetVisibleState(VisibleState::kShown); }
    virtual void HideWindow() { SetVisibleState(VisibleState::kHidden); }
    virtual void MinimizeWindow() { SetVisibleState(VisibleState::kMinimized); }
    virtual void StageWindow() { SetVisibleState(VisibleState::kStaged); }
    virtual void SetStageState(VisibleState state) { SetVisibleState(state); }
    virtual bool IsHidden() const { return mVisibleState == VisibleState::kHidden; }
    virtual bool IsInForeground() const { return true; }
    virtual bool IsTopWindowCandidate() const { return false; }
    virtual bool IsDocumentModal() const { return mDocumentModal; }
    void SetDocumentModal(bool modal) { mDocumentModal = modal; }
    /// False while a card or another modal window covers it.
    virtual bool IsValidActiveDocWindow() const;
    const CoordRect& GetWindowRect() const { return mRect; }
    void SetWindowRect(const CoordRect& rect) { mRect = rect; }
    const CoordRect& GetInitialRect() const { return mInitialRect; }
    /// Both are empty for a minimized window, unless `evenIfMinimized`. The last two flags are the application's.
    virtual void GetWindowRects(CoordRect& window, CoordRect& content, bool evenIfMinimized, bool = false,
                                bool = false) const;
    virtual CoordRect GetWindowContentRect() const { return {}; }
    DocWndAdvancedStyle GetWindowStyle() const { return mStyle; }
    /// Whether all of the bits are set.
    bool HasWindowStyle(DocWndAdvancedStyle style) const { return (mStyle & style) == style; }
    void SetWindowStyle(DocWndAdvancedStyle style, bool on) { on ? mStyle |= style : mStyle &= ~style; }
    /// 1 floating, 2 dialog, else 0.
    int GetDisplayLevelByStyle() const;
    /// Attaches a card to its parent. Both may be null.
    virtual void PreSetupWindowPlatformStyle(TFWindowModel* parent, const CardWindowOptions* options);
    virtual void SetupWindowPlatformStyle() {}

    // Cards

    TFWindowModel* GetCardWindowParent() const { return mCardParent; }
    virtual void SetCardWindowParent(TFWindowModel* parent) { mCardParent = parent; }
    TFWindowModel* GetChildCardWindow() const { return mChildCard; }
    virtual void SetChildCardWindow(TFWindowModel* card);
    /// The id that the card had when the window was hibernated; 0 for none.
    uint32_t GetHibernatedChildCardID() const { return mHibernatedChildCardID; }
    virtual bool IsOrHasCardStyleWindow() const { return mChildCard || HasWindowStyle(WindowStyle::kCard); }
    const CardWindowOptions& GetCardWindowOptions() const { return mCardOptions; }
    uint32_t GetCardWindowPositionOption() const { return mCardOptions.givenParts; }
    virtual void UpdateCardWindowPosition(uint32_t givenParts, Coord, Coord) { mCardOptions.givenParts |= givenParts; }
    /// Makes a card's rectangle relative to its parent's content.
    virtual CoordRect CalibrateWindowRect(const CoordRect& rect, bool) const;
    virtual CoordRect AdjustChildCardWindowFrame(const CoordRect& rect, const CardWindowOptions&) { return rect; }
    bool CardShouldHaveTranslucentOverlay() const {
        return HasWindowStyle(WindowStyle::kCard | WindowStyle::kDimParentWindow);
    }
    bool CardShouldHaveCloseButton() const { return HasWindowStyle(WindowStyle::kCard | WindowStyle::kClose); }
    bool willDisplayTranslucentOverlayOnThisPlatform() const { return false; }
    bool willDisplayCloseButtonOnThisPlatform() const { return false; }

    // Closing

    /// Asks the session, and closes the file with its last window. On success the window no longer exists.
    DBError CloseWindow();
    /// Leaves the record, the mode and the layout.
    virtual DBError OnCloseWindow();
    virtual void OnReallyClosingWindow() { mReallyClosing = true; }
    bool IsReallyClosing() const { return mReallyClosing; }

    // The layout

    int16_t GetLayoutCount() const;
    /// kLayoutMissing for a key that names no layout.
    DBError GotoLayout(const HBAbstractKey& key, bool fireTriggers = true);
    /// `number` is that of TFLayoutCatalog::GetLayoutKey.
    DBError GotoLayout(int16_t number, bool includeHidden);
    /// Loads without leaving the active object. When the current layout has gone, the first one takes its place.
    DBError LoadLayout(const HBAbstractKey& key, bool initial, bool clearSelection, bool fireTriggers);
    DBError LoadLayout(bool clearSelection);
    /// Opens the layout for change if `modify` is set or the user agrees, else for viewing. Errors go to the session.
    bool OpenLayout(bool modify, bool askIfShared, bool reopen, bool restoreColumns, bool usePreference);
    virtual DBError SaveLayout();
    virtual DBError SetLayoutFlag(TFLayout::LayoutFlags flag, bool toggle, bool value);
    /// In the open layout.
    void ToggleLayoutFlag(TFLayout::LayoutFlags flag, bool toggle, bool value);
    /// Has the layout loaded again in idle time, once no object is active.
    void SetLayoutReload(bool reload, bool clearSelection);
    bool NeedLayoutReload() const;
    SelectedFieldList& GetSelectedFields() const;

    // The view

    /// kCommandUnavailable for a table that the application does not support.
    DBError SetViewStyle(ViewStyle style, bool saveAsDefault, bool rebuildReferences);
    DBError ReloadViewStyle();
    void ResetViewStyle();
    void RetainScaleFactor(float scale) override;
    /// That with which the layout was last shown; 0 for none.
    float SavedLayoutScaleFactor() const;
    virtual void RefreshWindow(bool flushRelated, bool resetForeignSources, bool refreshChart);
    /// A browser client's page after a model's answer was written into the window. Its host redraws it; the library
    /// draws none.
    virtual void RefreshWebClientWindow(bool /*force*/) {}
    /// That of the drawing in progress, or null.
    DrawContextBase* GetDrawContext() const { return mDrawContext; }
    void SetDrawContext(DrawContextBase* context) { mDrawContext = context; }

    // Modes

    UserMode GetUserMode() const { return mMode; }
    bool IsInMode(UserMode mode) const { return mMode == mode; }
    /// The mode, apart from printing.
    UserMode GetDataMode() const { return mDataMode; }
    UserMode GetPreviousMode() const { return mPreviousMode; }
    virtual DBError SetUserMode(UserMode mode, bool haltPausedScript = true, bool fireEnterTriggers = true);
    /// With `newRequests`, starts with an empty request or with those of the running step.
    DBError EnterFindMode(bool newRequests);

    // Script triggers. `event` is a TriggerEvent, and `object` is null for those of the layout.

    /// Whether a script was started. It runs from the runtime's idle time.
    virtual bool CallScriptTrigger(uint16_t event, TriggerFlags flags, const LayoutObject* object = nullptr);
    virtual bool QueueScriptTrigger(uint16_t event, TriggerFlags flags, const LayoutObject* object = nullptr);
    /// Null unless it may run now.
    const ScriptTrigger* GetScriptTrigger(const LayoutObject* object, uint16_t event) const;
    bool TriggerAllowedInCurrentMode(const ScriptTrigger* trigger) const;
    /// The trigger that a keystroke would run, and its flag.
    const ScriptTrigger* GetKeystrokeScriptTrigger(TriggerFlags& flag) const;
    /// The runtime's, if it belongs to this window.
    TriggerState* GetActiveTriggerState() const;
    TriggerFlags GetTriggerFlags() const { return mTriggerFlags; }
    bool HasTriggerFlags(TriggerFlags flags) const { return (mTriggerFlags & flags) != 0; }
    void AddTriggerFlags(TriggerFlags flags) { mTriggerFlags |= flags; }
    void RemoveTriggerFlags(TriggerFlags flags) { mTriggerFlags &= ~flags; }
    /// Note the size and the bars of the window, and fire the layout's trigger when they have changed since.
    void RememberStateForChangeTriggers();
    void ReportLayoutSizeChangeIfNeeded();
    /// Runs a script of the file by name; `option` is that of ScriptRuntimeBase::Option2State.
    DBError CallScript(const unistring& name, std::unique_ptr<DBData> parameter, const unistring& option = {});

    // Idle time

    /// Reloads the layout, runs a callback or the timer, and brings a sorted set back in order.
    virtual void OnIdle(bool busy);
    /// An interval that is not above 0 removes the timer. `parameter` may be null.
    void SetOnTimer(const HBAbstractKey& fileReference, const HBAbstractKey& script,
                    RefCountedObjPtr<DBCalcFormula> parameter, double seconds);
    bool HasOnTimer() const { return mTimer.fileReference != KUnknown; }
    virtual bool OKToFireWindowTrigger(bool busy) const;
    virtual bool OKToRunPSOSCallbackScriptTrigger(bool busy) const;
    /// Whether its file, and that of its card, are in reach.
    bool IsConnected() const;
    void QueueCallback(const ReadyPSOSCallback& callback) { mServerCallbacks.push_back(callback); }
    void QueueCallback(const ReadyLNCallback& callback) { mNotificationCallbacks.push_back(callback); }

    // Records. Tables are named by their occurrences.

    /// The request cursor in find mode, else the record cursor.
    DBCursor& GetCursor() const;
    DBRecordCursor& GetRecordCursor() const;
    DBRequestCursor& GetRequestCursor() const;
    /// That of GetCursor.
    std::shared_ptr<DBRowSet> GetRowSet() const;
    /// Those of the current table. Null only before Init.
    const std::shared_ptr<DBResultSet>& GetFoundSet() const { return mFoundSet; }
    const std::shared_ptr<DBRequestSet>& GetFindRequests() const { return mFindRequests; }
    /// Moves the found set's records that are out of place in its sort to their places, when no transaction is open.
    void UpdateFoundSetOrder();
    /// What the window has, or will have, for any table. `row` receives its current row.
    std::shared_ptr<DBResultSet> GetResultSet(const HBAbstractKey& table, HBAbstractKey* row = nullptr);
    std::shared_ptr<DBRequestSet> GetRequestSet(const HBAbstractKey& table, HBAbstractKey* row = nullptr);
    DataAccessCache& GetTableCache(const HBAbstractKey& table) { return mTableCaches[table]; }
    /// Switches to a table, where it was last left. False when it is there already.
    bool SetupDataAccess(const HBAbstractKey& table);
    /// Asks for the change notices of every table on the layout.
    void SetupTableReferences();
    /// Make the row with that number the current one of a table; kRecordMissing when there is none. `flag` goes to
    /// DataEntryModel::SelectRow.
    DBError SelectRecord(const HBAbstractKey& table, int64_t row, bool flag, bool findAll);
    DBError SelectRequest(const HBAbstractKey& table, int64_t row, bool flag);
    void ClearAllRequestSets();
    DBError SortBySelectedFields(DBSortSpec& spec, DBSortSpec::Entry::SortOrder order, SortSpecEditAction action,
                                 const HBAbstractKey& valueList = KNull);

    /// The temporary transaction while there is one, unless it is ignored or a script transaction is open here.
    DBTransaction& GetTransaction(bool ignoreTemporary = false) const;
    /// `temporary` is that of DBTransaction.
    std::unique_ptr<TFTempTransaction> GetTempTransactionObject(bool temporary);

    // Values, with what is being typed. `translate` puts them in the window's formats.

    DBError GetData(DBData& value, const DBFieldSpec& field, bool translate) const;
    /// What a field object shows in a row of its portal.
    DBError GetData(DBData& value, int64_t row, const DBFieldSpec& field, const FieldLayoutObject& object,
                    bool translate) const;
    /// Without a cursor, for the current record and portal row. No formula gives the empty value. With `inPlace`, the
    /// value is a scratch value of the caller's that no formula can read, and is solved in place.
    DBError SolveCalculation(DBData& value, DBCalcFormula* formula, int16_t repetition, bool translate,
                             const DBCursor* cursor = nullptr, bool inPlace = false) const;
    virtual Locale GetLocale() const;
    /// The file whose formats the window uses; null for the system's.
    const DBFileUser* GetDataDest() const;

    // Notices

    void OnDataChange(uint32_t change, const HBAbstractKey& table, const HBAbstractKey* row,
                      const DBFieldSpec* field) override;
    virtual void OnDataChange(uint32_t change, const HBAbstractKey& table, const DBRidList& rows,
                              const DBFieldSpec* field);
    void OnLayoutChange(bool otherLayout) override;
    void OnRowCountChange(const std::shared_ptr<DBRowSet>& rows) override;
    void OnRowSetChange(const std::shared_ptr<DBRowSet>& rows, bool changed, bool replaced) override;
    void OnRowSelectionChange(const HBAbstractKey* previousRow) override;
    virtual void OnModeChange(UserMode previous);
    virtual void OnThemeChange();
    virtual void OnLayoutCatalogChange() {}
    virtual void OnReconnectDeadFile(TFFileUser::ReconnectState) {}
    virtual void OnWindowNameChange() {}
    virtual void OnVisibleStateChange(VisibleState /*before*/, VisibleState /*now*/) {}
    virtual void OnOverlayCardAttached() {}
    virtual void OnCardAttached() {}
    virtual void OnChildCardDetached() {}

    // Undo: the undo manager for text, the command manager in layout mode, and otherwise a single step

    UndoManager& GetUndoManager() { return mUndoManager; }
    LayoutCommandManager& GetLayoutCommandManager() const;
    void SetUndoOperation(UndoOperations operation);
    UndoOperations GetUndoOperation() const;
    UndoOperations GetRedoOperation() const;
    /// Whether the single step has been taken back.
    bool IsUndone() const { return mUndone; }
    void SetUndone(bool undone) { mUndone = undone; }
    bool CanUndo() const;
    bool CanRedo() const;
    virtual void DoUndo(UndoManager::UndoDirection direction);
    void DoRedo();
    virtual void ResetUndo(UndoOperations operation);
    /// kCommandUnavailable without an active object.
    virtual DBError DoSelectAll(bool = false);

    // Menus and commands. `id` is a MenuCommandId; without `strict`, limits on the account's menus do not count.

    HBAbstractKey GetMenuSetKey() const;
    /// KUnknown stands for the file's default. kMenuSetMissing changes nothing.
    DBError SetCustomMenuSet(const HBAbstractKey& key, bool asFileDefault);
    void RefreshCustomMenuSet();
    /// What RefreshCustomMenuSet loaded; null for the standard menus.
    TFCustomMenuSet* GetCustomMenuSet() const { return mMenuSet.get(); }
    bool HasAccessToAllMenus(bool strict) const;
    bool HasDesignAccess(bool fullAccessOnly) const;
    virtual bool IsCommandEnabled(int id, bool strict) const;
    virtual bool IsDataEntryCommandEnabled(int id, bool strict) const;
    virtual bool IsEditCommandEnabled(int id, bool strict) const;

    // Web viewers and charts, which the application supplies

    WebViewerManager& GetWebViewerManager() const;
    /// That of an object for the cursor's row, made if need be. Null in layout mode, or with `error`.
    WebViewerBase* GetWebViewer(const DBCursor& cursor, const LayoutObject* object, DBError& error,
                                void* hostData = nullptr);
    DBError CreateWebViewerAndAddToManager(const DBCursor& cursor, const LayoutObject* object, const CoordRect& frame,
                                           const CoordRect& bounds, WebViewerBase*& viewer, void* hostData);
    /// By default kUnknown.
    virtual DBError CreateWebViewer(const DBCursor& cursor, const LayoutObject* object, const CoordRect& frame,
                                    const CoordRect& bounds, std::unique_ptr<WebViewerBase>& viewer, void* hostData);
    virtual ChartRenderer* GetChartRenderer() const { return nullptr; }
    virtual void SnapLayoutPartHeightForDisplay(Coord&) const {}

    // What outlasts the window

    /// Notes the found sets and the window state for the file to save. False when the file keeps none.
    virtual bool SaveState();
    /// Takes on the found sets that the file has saved.
    void RestoreRowSets();
    virtual void SaveForHibernation(SwapOStream& out);
    /// In place of Init.
    virtual DBError RestoreFromHibernation(SwapIStream& in);

protected:
    /// What the size-change trigger watches.
    struct SizeSnapshot {
        int32_t width = 0;
        int32_t height = 0;
        bool statusArea = false;
        bool formattingBar = false;
        bool ruler = false;
        HBAbstractKey layout{};
    };

    virtual void EnterMode();
    virtual DBError ExitMode();
    /// Whether a change counts. Clearing `remember` keeps the old snapshot.
    virtual bool ValidateLayoutSizeChange(const SizeSnapshot& /*now*/, bool& /*remember*/) { return true; }

private:
    friend class TFTempTransaction;

    struct Timer {
        /// KUnknown while there is no timer.
        HBAbstractKey fileReference = KUnknown;
        HBAbstractKey script;
        RefCountedObjPtr<DBCalcFormula> parameter;
        double seconds = 0;
        Tick lastRun;
    };
    struct LoadOutcome {
        DBError error{};
        bool entered = false;
        bool styleChanged = false;
    };

    static uint32_t MakeWindowID();
    static void ReserveWindowID(uint32_t id);
    void CacheViewStyle();
    ViewStyle GetRememberedViewStyle() const;
    void CopyDataAccess(const TFWindowModel& source);
    void DeleteStoredLists(bool stateWasSaved);
    void TransferUnfinishedCallbackScriptsToFileUser();

    DBError LeaveActiveObject(bool exitPopoverWithIt);
    LoadOutcome TryLoadLayout(HBAbstractKey key, bool initial, bool clearSelection);
    LoadOutcome ReplaceLayout(const HBAbstractKey& key, bool initial, bool clearSelection);
    bool MayModifyLayout(bool askIfShared, bool usePreference);
    bool IsSharedFile() const;
    bool ShowsTable() const;
    DBError ApplyViewStyle(ViewStyle style, bool saveAsDefault, bool rebuildReferences);
    DBError LeaveMode(UserMode next);
    void SwitchMode(UserMode mode, bool haltPausedScript, bool fireEnterTriggers);
    void PauseIfStepAsks();
    DBError StartNewRequests();
    SizeSnapshot TakeSizeSnapshot() const;

    void RunServerCallback();
    void RunNotificationCallback();
    void RunTimerIfDue();

    void RememberCurrentRows();
    unistring OnTransactionReport(const unistring& report);
    void OnRowsChange(uint32_t change, const HBAbstractKey& table, const std::function<bool(const DBCursor&)>& concerns,
                      const DBFieldSpec* field);
    void UpdateActiveObject(const HBAbstractKey& table, const DBFieldSpec* field);
    void Translate(DBData& value) const;
    void RestoreCaches(SwapIStream& in);
    void RestoreViewState(SwapIStream& in);

    const std::shared_ptr<TFFileUser> mFile;
    TFSession& mSession;
    uint32_t mID;
    unistring mUUID;
    unistring mName;
    unistring mDisplayName;

    UserMode mMode = UserMode::kBrowse;
    UserMode mDataMode = UserMode::kBrowse;
    UserMode mPreviousMode = UserMode::kBrowse;
    WindowState mState;
    uint32_t mVolatileFlags = 0;
    SizeSnapshot mSizeSnapshot;
    CoordRect mRect;
    CoordRect mInitialRect;
    VisibleState mVisibleState = VisibleState::kHidden;
    DocWndAdvancedStyle mStyle;
    CardWindowOptions mCardOptions;
    TFWindowModel* mCardParent = nullptr;
    TFWindowModel* mChildCard = nullptr;
    uint32_t mHibernatedChildCardID = 0;
    bool mDocumentModal = false;
    bool mTouchKeyboard = false;
    bool mReallyClosing = false;

    std::map<HBAbstractKey, DataAccessCache> mTableCaches;
    std::shared_ptr<DBResultSet> mFoundSet;
    std::shared_ptr<DBRequestSet> mFindRequests;
    mutable std::unique_ptr<DBTransaction> mTransaction;
    TFTempTransaction* mTempTransaction = nullptr;

    std::map<HBAbstractKey, ViewCacheData> mViewCaches;
    bool mReloadPending = false;
    bool mReloadClearsSelection = false;
    mutable std::unique_ptr<SelectedFieldList> mSelectedFields;
    DrawContextBase* mDrawContext = nullptr;
    /// Both are made on first use.
    mutable std::unique_ptr<WebViewerManager> mWebViewers;
    mutable std::unique_ptr<LayoutCommandManager> mLayoutCommands;

    UndoManager mUndoManager{100};
    UndoOperations mUndoOperation = UndoOperations::kNone;
    bool mUndone = false;
    /// KNull for the layout's, KUnknown for the file's default.
    HBAbstractKey mMenuSetOverride;
    std::unique_ptr<TFCustomMenuSet> mMenuSet;

    TriggerFlags mTriggerFlags = TriggerFlag::kNone;
    Timer mTimer;
    std::deque<ReadyPSOSCallback> mServerCallbacks;
    std::deque<ReadyLNCallback> mNotificationCallbacks;

    std::unique_ptr<DataEntryModel> mDataEntryModel;
    std::unique_ptr<ActiveObjectBase> mActive;
};

}  // namespace Zelto
