// Which layout a window shows, and in which view.

#include "datacore/file/DBFile.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/security/Privilege.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/tableview/SelectedFieldList.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"
#include "engine/session/undo/LayoutCommandManager.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "engine/session/window/ChartRenderer.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {
namespace {

using ViewStyle = TFLayout::ViewStyle;

// Carries a layout change that had to wait for a trigger script. GotoLayout hands it to the script
// runtime, and performing it calls GotoLayout again with the same target. The key is held by
// value, so it outlives the first call.
class GotoLayoutTrigger : public TriggerAction {
public:
    GotoLayoutTrigger(const HBAbstractKey& layout, bool fireTriggers) : mLayout(layout), mFireTriggers(fireTriggers) {}

    using TriggerAction::PerformAction;
    void PerformAction(TFWindowModel& window) override { window.GotoLayout(mLayout, mFireTriggers); }

private:
    HBAbstractKey mLayout;
    bool mFireTriggers;
};

bool IsLayout(const TFLayoutCatalog& layouts, const HBAbstractKey& key) {
    // Folders are kept in the same catalog as layouts, so being a member is not enough.
    return key.IsRealSerialKey() && layouts.MemberExists(key) && !layouts.IsLayoutFolder(key);
}

Error OpenAs(TFLayout& layout, TFLayout::AccessMode mode) {
    // The mode also decides later, through IsOpenForViewing, whether changes are committed or
    // dropped.
    layout.SetAccessMode(mode);
    return layout.Open(false);
}

/// Such a layout was opened without a check of the account's rights, so nothing of it may be stored.
bool IsOpenForViewing(const TFLayout& layout) {
    return layout.IsOpen() && layout.GetAccessMode() == TFLayout::AccessMode::kUnchecked;
}

/// A layout that stayed open would never be loaded again.
Error CommitOrAbort(TFLayout& layout, bool rebuildReferences) {
    // The result is taken before Abort, which runs even if the commit failed. A layout open for
    // viewing is only aborted and gives no error.
    const Error error = IsOpenForViewing(layout) ? Error() : layout.Commit(true, nullptr, rebuildReferences);
    layout.Abort();
    return error;
}

}  // namespace

int16_t TFWindowModel::GetLayoutCount() const {
    return static_cast<int16_t>(mFile->GetLayoutCatalog().GetMemberCount(true));
}

DBError TFWindowModel::LeaveActiveObject(bool exitPopoverWithIt) {
    // If the object cannot be left, the popover is not tried, and GotoLayout and ApplyViewStyle
    // give up their change.
    if (DBError error = GetActive().Exit(exitPopoverWithIt)) return error;
    return GetActive().ExitPopover(false);
}

DBError TFWindowModel::GotoLayout(const HBAbstractKey& key, bool fireTriggers) {
    // Going to the current layout succeeds without a reload or triggers; LoadLayout is the way to
    // load it again.
    if (key == GetLayout().GetKey()) return {};
    if (key.empty() || key == KUnknown || mFile->GetLayoutCatalog().IsLayoutFolder(key)) return Error::kLayoutMissing;
    // Leaving may run scripts that change what `key` refers to.
    const HBAbstractKey target = key;
    // With no layout shown yet there is no object to leave.
    DBError error = GetLayout().GetKey() == KUnknown ? DBError() : LeaveActiveObject(false);
    if (!error) error = LoadLayout(target, false, true, fireTriggers);
    // The exit script has to run first, so the same change is captured for later. The caller still
    // gets kDeferredByTrigger and must not take the layout as changed.
    if (error == Error::kDeferredByTrigger) {
        GetScriptRuntime().CaptureTriggerAction(std::make_unique<GotoLayoutTrigger>(target, fireTriggers), nullptr,
                                                true);
    }
    return error;
}

DBError TFWindowModel::GotoLayout(int16_t number, bool includeHidden) {
    // If the catalog sets no key for the number, KUnknown goes on to the other overload, which
    // refuses it unless it is the current key.
    HBAbstractKey key = KUnknown;
    mFile->GetLayoutCatalog().GetLayoutKey(number, key, includeHidden);
    return GotoLayout(key);
}

DBError TFWindowModel::LoadLayout(bool clearSelection) {
    return LoadLayout(GetLayout().GetKey(), false, clearSelection, true);
}

DBError TFWindowModel::LoadLayout(const HBAbstractKey& key, bool initial, bool clearSelection, bool fireTriggers) {
    const LoadOutcome outcome = TryLoadLayout(key, initial, clearSelection);
    // This leaves out only the events queued below; the OnLayoutExit trigger in TryLoadLayout runs
    // regardless of `fireTriggers`.
    if (!fireTriggers) return outcome.error;
    if (outcome.entered) {
        QueueScriptTrigger(TriggerEvent::kOnLayoutLoad, TriggerFlag::kNone);
        if (initial) QueueScriptTrigger(TriggerEvent::kOnModeEnter, TriggerFlag::kModeEnter);
        // The flag is cleared first, so that the new record load does not meet one left from
        // before.
        RemoveTriggerFlags(TriggerFlag::kRecordLoad);
        QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
        if (initial) QueueScriptTrigger(TriggerEvent::kOnLayoutSizeChange, TriggerFlag::kLayoutSizeChange);
    } else if (outcome.styleChanged) {
        QueueScriptTrigger(TriggerEvent::kOnViewChange, TriggerFlag::kViewChange);
    }
    return outcome.error;
}

// `key` is a copy because it may be replaced below by the first layout's key, and because
// LoadLayout(bool) passes the key held by the layout itself, which ReplaceLayout changes.
TFWindowModel::LoadOutcome TFWindowModel::TryLoadLayout(HBAbstractKey key, bool initial, bool clearSelection) {
    TFLayout& layout = GetLayout();
    const bool isSame = key == layout.GetKey();
    // Nothing is loaded again if the layout is current in each respect. SetupDataAccess stands
    // last because it does work of its own, and a true result from it forces the full path.
    if (isSame && layout.IsLoaded() && !mReloadPending && layout.GetLoadTableLayout() == ShowsTable() &&
        !SetupDataAccess(layout.GetTableAliasKey())) {
        if (clearSelection) layout.GetObjectStore().ClearSelection();
        if (initial) SetupTableReferences();
        return {.entered = initial};
    }

    const TFLayoutCatalog& layouts = mFile->GetLayoutCatalog();
    if (IsLayout(layouts, key)) {
        // Changes to the old layout are saved before it is left, and a failed save keeps the
        // window where it is. A reload of the same layout saves nothing.
        if (DBError error = isSame ? DBError() : SaveLayout()) return {error};
    } else if (!isSame && IsLayout(layouts, layout.GetKey())) {
        // The wanted layout is missing but the current one still exists, so the window stays on
        // it.
        return {Error::kLayoutMissing};
    } else {
        // The current layout is gone as well, so the window falls back to layout number 1 of the
        // catalog.
        layouts.GetLayoutKey(1, key, true);
    }
    // A layout still open is not unloaded. The request ends without an error, and clearing the
    // pending flag keeps idle time from asking again.
    if (layout.IsOpen()) {
        mReloadPending = false;
        return {};
    }
    if (key != layout.GetKey()) {
        layout.GetObjectStore(true).ClearVisiblePanelsAndPopovers();
        // The exit script runs while the old layout is still loaded. On the initial load there is
        // none to exit.
        if (!initial && CallScriptTrigger(TriggerEvent::kOnLayoutExit, TriggerFlag::kLayoutExit)) {
            return {Error::kDeferredByTrigger};
        }
    }
    return ReplaceLayout(key, initial, clearSelection);
}

TFWindowModel::LoadOutcome TFWindowModel::ReplaceLayout(const HBAbstractKey& key, bool initial, bool clearSelection) {
    TFLayout& layout = GetLayout();
    // This and the old style must be read before the key changes, as both serve to tell the caller
    // what changed.
    const bool isOther = key != layout.GetKey();
    const ViewStyle styleBefore = GetViewStyle();
    layout.UnloadLayout();
    layout.SetKey(key);
    // The request is read and cleared in one step; cached data is dropped only if a reload was
    // asked for.
    if (std::exchange(mReloadPending, false)) layout.ClearCachedData();

    // SetKey has already run, so this finds the style remembered for the new layout, or else its
    // default.
    ViewStyle style = GetRememberedViewStyle();
    if (!layout.IsViewStyleEnabled(style)) style = layout.GetDefaultViewStyle();
    // A table view that is not allowed becomes a form: kTable turns into SetViewStyle(kForm,
    // false). SetLoadTableLayout has to follow, since ShowsTable reads the style set here.
    const bool unsupported = style == ViewStyle::kTable && !AllowsTableView();
    DataEntryView::SetViewStyle(unsupported ? ViewStyle::kForm : style, !unsupported);
    layout.SetLoadTableLayout(ShowsTable());
    DBError error = layout.LoadLayout();
    // If there is no table layout to load, the window switches to the form view and tries once
    // more.
    if (error == Error::kLayoutMissing && layout.GetLoadTableLayout()) {
        DataEntryView::SetViewStyle(ViewStyle::kForm, false);
        layout.SetLoadTableLayout(false);
        error = layout.LoadLayout();
    }

    if (clearSelection) layout.GetObjectStore(true).ClearSelection();
    // Stored only now, so that the style remembered is the one that loading ended with.
    CacheViewStyle();
    layout.SetAccessMode(TFLayout::AccessMode::kNormal);
    layout.GetObjectStore(true).SetAllowNotifications(true);
    if (isOther) mMenuSetOverride = KNull;
    SetupTableReferences();
    SetupDataAccess(layout.GetTableAliasKey());
    {
        // On the initial load the size change is kept quiet here, as LoadLayout queues that event
        // itself.
        const ScopedTriggerFlag quiet(*this, initial ? TriggerFlag::kLayoutSizeChange : TriggerFlag::kNone);
        OnLayoutChange(isOther || initial);
    }
    return {error, isOther || initial, GetViewStyle() != styleBefore};
}

void TFWindowModel::OnLayoutChange(bool otherLayout) {
    DataEntryView::OnLayoutChange(otherLayout);
    if (mWebViewers) mWebViewers->OnLayoutChange();
}

void TFWindowModel::OnThemeChange() {
    if (mLayoutCommands) mLayoutCommands->Clear(true);
    GetLayout().OnThemeChange();
}

void TFWindowModel::SetLayoutReload(bool reload, bool clearSelection) {
    // This only notes the request. OnIdle carries it out, and passing false withdraws it.
    mReloadPending = reload;
    mReloadClearsSelection = clearSelection;
}

// The reload waits until no object is active, so it does not interrupt data entry.
bool TFWindowModel::NeedLayoutReload() const { return mReloadPending && !GetActive().IsActive(); }

// Changing the layout

bool TFWindowModel::IsSharedFile() const { return mFile->IsHosted() || mFile->GuestCount() != 0; }

bool TFWindowModel::MayModifyLayout(bool askIfShared, bool usePreference) {
    // The preference is written to the file before the checks below, so it stays even when this
    // call returns false. With kViewAsk the file's setting is left alone.
    if (usePreference) {
        const TFSession::DefaultViewPreference preference = mSession.GetDefaultViewPreference();
        if (preference == TFSession::kViewAlwaysSave) mFile->SetSavesLayoutChanges(true);
        if (preference == TFSession::kViewNeverSave) mFile->SetSavesLayoutChanges(false);
    }
    if (mFile->IsReadOnly() || GetScriptRuntime().IsScript()) return false;
    if (GetLayout().GetLayoutAccess() != DBAccessLevel::kReadWrite) return false;
    if (askIfShared) {
        const Error question = usePreference ? Error::kAskSaveLayoutChangesRemembered : Error::kAskSaveLayoutChanges;
        // The answer is kept in the file, so later calls that do not ask go by it.
        mFile->SetSavesLayoutChanges(mSession.ConfirmAction(question) == TFSession::kConfirmed);
    }
    return mFile->SavesLayoutChanges();
}

// True means that the layout is open, not that it may be stored: it can be open for viewing only,
// which CommitOrAbort and ToggleLayoutFlag check for themselves.
bool TFWindowModel::OpenLayout(bool modify, bool askIfShared, bool reopen, bool restoreColumns, bool usePreference) {
    using AccessMode = TFLayout::AccessMode;
    TFLayout& layout = GetLayout();
    DBError error;
    // An open layout keeps its access mode, even if `modify` is set.
    if (layout.IsOpen()) {
        if (reopen) error = layout.Open(false);
    } else {
        const bool forChange = modify || MayModifyLayout(askIfShared, usePreference);
        if (forChange) error = OpenAs(layout, AccessMode::kNormal);
        // A refused open falls back to viewing if no change was demanded. With `modify`, that
        // takes a read-only layout and an account that may manage the database.
        const bool mayView = !modify || (layout.GetLayoutAccess() == DBAccessLevel::kReadOnly &&
                                         mFile->HasAccess(Privilege::kManageDatabase));
        // Only kNoPrivilege leads to this second attempt; any other error stands and is reported
        // below.
        if (!forChange || (error == Error::kNoPrivilege && mayView)) error = OpenAs(layout, AccessMode::kUnchecked);
        if (const LayoutObject* active = GetActive().GetLayoutObj()) active->GetStyle().ClearCache();
    }
    if (restoreColumns && GetViewStyle() == ViewStyle::kTable) GetSelectedFields().RestoreSelection(layout);
    mSession.HandleError(error);
    return !error;
}

DBError TFWindowModel::SaveLayout() {
    // Aborted first, so that the commit finds nothing left of a layout that was open only for
    // viewing.
    if (IsOpenForViewing(GetLayout())) GetLayout().Abort();
    return GetLayout().Commit(false, nullptr);
}

DBError TFWindowModel::SetLayoutFlag(TFLayout::LayoutFlags flag, bool toggle, bool value) {
    const bool designing = IsInMode(UserMode::kLayout);
    if (!designing && flag == LayoutFlag::kShowTextRuler &&
        GetActive().GetOwner() == ActiveObjectBase::Owner::kColumnHeader) {
        if (DBError error = GetActive().Exit(false)) return error;
    }
    // OpenLayout has already reported its error, so an empty one is returned. Outside layout mode
    // a shared file brings up the question whether to save.
    if (!OpenLayout(designing, !designing && IsSharedFile(), !designing, false, false)) return {};
    OnViewAboutToChange();
    ToggleLayoutFlag(flag, toggle, value);
    // In layout mode the layout stays open with the new flag; SaveLayout stores it later.
    if (designing) return {};

    // The layout must be closed before LoadLayout, because TryLoadLayout leaves an open one
    // untouched.
    const DBError error = CommitOrAbort(GetLayout(), true);
    LoadLayout(true);
    {
        // Size changes are held back during the refresh and reported once after it.
        const ScopedTriggerFlag quiet(*this, TriggerFlag::kLayoutSizeChange);
        OnViewChange();
        SetRowSelectionInView();
    }
    ReportLayoutSizeChangeIfNeeded();
    return error;
}

void TFWindowModel::ToggleLayoutFlag(TFLayout::LayoutFlags flag, bool toggle, bool value) {
    constexpr TFLayout::LayoutFlags kDefaultViews = LayoutFlag::kDefaultViewList | LayoutFlag::kDefaultViewTable;
    TFLayout::LayoutFlags flags = GetLayout().GetLayoutFlags();
    // When toggling, `value` is ignored.
    const bool on = toggle ? (flags & flag) == 0 : value;
    const bool isDefaultView = flag == LayoutFlag::kDefaultViewList || flag == LayoutFlag::kDefaultViewTable;
    // The default view takes two bits: a table sets both, a list only its own, a form neither.
    // Both are cleared first, so going from table to list leaves just the list bit.
    flags &= ~(isDefaultView ? kDefaultViews : flag);
    if (on) flags |= flag == LayoutFlag::kDefaultViewTable ? kDefaultViews : flag;
    if (IsOpenForViewing(GetLayout())) {
        // Flags of a layout open for viewing stay local, since that layout is never committed.
        GetLayout().SetLocalLayoutFlags(flags);
    } else {
        GetLayout().SetLayoutFlags(flags);
    }
}

// Views

bool TFWindowModel::ShowsTable() const {
    return GetViewStyle() == ViewStyle::kTable && !IsInMode(UserMode::kLayout) && AllowsTableView();
}

// Only the style is written, so a scale kept for this layout by RetainScaleFactor survives.
void TFWindowModel::CacheViewStyle() { mViewCaches[GetLayout().GetKey()].style = GetViewStyle(); }

ViewStyle TFWindowModel::GetRememberedViewStyle() const {
    // Searched with find, as the index operator would add an entry and hide the layout's default
    // style from then on.
    const auto cached = mViewCaches.find(GetLayout().GetKey());
    return cached == mViewCaches.end() ? GetLayout().GetDefaultViewStyle() : cached->second.style;
}

float TFWindowModel::SavedLayoutScaleFactor() const {
    const auto cached = mViewCaches.find(GetLayout().GetKey());
    // Zero means that no scale is remembered.
    return cached == mViewCaches.end() ? 0 : cached->second.scale;
}

void TFWindowModel::RetainScaleFactor(float scale) {
    DataEntryView::RetainScaleFactor(scale);
    mViewCaches[GetLayout().GetKey()] = {GetViewStyle(), scale};
}

void TFWindowModel::ResetViewStyle() {
    // The base method is called directly, so there is no reload and no trigger.
    DataEntryView::SetViewStyle(GetRememberedViewStyle(), false);
    CacheViewStyle();
}

DBError TFWindowModel::SetViewStyle(ViewStyle style, bool saveAsDefault, bool rebuildReferences) {
    if (style == ViewStyle::kTable && !AllowsTableView()) return Error::kCommandUnavailable;
    // Choosing the current style succeeds without effect; ReloadViewStyle calls ApplyViewStyle
    // itself to get past this test.
    return style == GetViewStyle() ? DBError() : ApplyViewStyle(style, saveAsDefault, rebuildReferences);
}

DBError TFWindowModel::ReloadViewStyle() {
    if (GetViewStyle() == ViewStyle::kTable && !AllowsTableView()) return Error::kCommandUnavailable;
    return ApplyViewStyle(GetViewStyle(), false, false);
}

DBError TFWindowModel::ApplyViewStyle(ViewStyle style, bool saveAsDefault, bool rebuildReferences) {
    // Comes before any change, so an object that cannot be left leaves the view as it was.
    if (DBError error = LeaveActiveObject(true)) return error;
    GetLayout().GetObjectStore(true).ClearVisiblePanelsAndPopovers();
    const bool ask = mSession.GetDefaultViewPreference() == TFSession::kViewAsk && IsSharedFile();
    // If the layout cannot be opened, OpenLayout reports it and the view still changes, but the
    // default is not saved.
    const bool opened = saveAsDefault && OpenLayout(false, ask, false, false, true);

    OnViewAboutToChange();
    DataEntryView::SetViewStyle(style, GetScriptRuntime().GetCurrentStepID() == StepId::kViewAs);
    CacheViewStyle();
    DBError error;
    if (opened) {
        const bool isTable = GetViewStyle() == ViewStyle::kTable;
        // The style is read back from the view. A form passes false with the list flag, which
        // clears both default view bits; a list sets one bit and a table both.
        ToggleLayoutFlag(isTable ? LayoutFlag::kDefaultViewTable : LayoutFlag::kDefaultViewList, false,
                         GetViewStyle() != ViewStyle::kForm);
        error = CommitOrAbort(GetLayout(), rebuildReferences);
    }
    // The commit above has closed the layout, so it can load again. KeepFirst lets an error from
    // the commit win over one from loading.
    error.KeepFirst(LoadLayout(true));
    OnViewChange();
    SetRowSelectionInView();
    // Queued here because LoadLayout compares with the style already set above and so does not see
    // this change.
    QueueScriptTrigger(TriggerEvent::kOnViewChange, TriggerFlag::kViewChange);
    return error;
}

void TFWindowModel::SetWindowUI(bool toggle, bool show, bool statusArea) {
    const bool shown =
        statusArea ? HasFlag(WindowFlag::kStatusAreaVisible) : HasExtendedFlag(WindowExtendedFlag::kMenubarVisible);
    // Past this test the state has to flip in either case, so `!shown` serves both: a visible bar
    // with `show` false becomes hidden. Without a change no event is queued.
    if (!toggle && shown == show) return;
    {
        // The view change would report the new size itself; it is kept quiet so that the event is
        // queued once, below.
        const ScopedTriggerFlag quiet(*this, TriggerFlag::kLayoutSizeChange);
        if (statusArea) {
            SetFlag(WindowFlag::kStatusAreaVisible, !shown);
        } else {
            SetExtendedFlag(WindowExtendedFlag::kMenubarVisible, !shown);
        }
        OnViewChange();
    }
    QueueScriptTrigger(TriggerEvent::kOnLayoutSizeChange, TriggerFlag::kLayoutSizeChange);
}

// No rows of foreign sources are kept, so there are none to reset.
void TFWindowModel::RefreshWindow(bool flushRelated, bool /*resetForeignSources*/, bool refreshChart) {
    if (flushRelated) DBRelatedSet::Flush(*mFile);
    // Without a found set there is no list key to refresh the charts for, so the renderer is not
    // even fetched.
    if (ChartRenderer* charts = refreshChart && mFoundSet ? GetChartRenderer() : nullptr) {
        charts->Refresh(mFoundSet->GetListKey(), 0, *mFile);
    }
}

}  // namespace Zelto
