/*
 * Builds a window for a file, either fresh or after the pattern of another window, and holds its
 * name, flags, card links and menu set until it goes. Both constructors make the data entry model
 * early, because the data steps that follow work through it. Init comes afterwards, loads the
 * layout and then enters the mode. The destructor runs the other way: it saves what depends on
 * live sets, releases the helpers, and then cuts the pointers that temporary transactions and
 * cards still hold to the window.
 */
#include "engine/session/TFWindowModel.h"

#include "basekit/crypto/UUniqueID.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFile.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/security/Privilege.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/tableview/SelectedFieldList.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/undo/LayoutCommandManager.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "engine/session/window/TFTempTransaction.h"

#include <algorithm>
#include <atomic>

namespace Zelto {
namespace {

constexpr CoordRect kDefaultRect{0, 0, 640, 480};
constexpr std::u16string_view kNumberSeparator = u" - ";

std::atomic<uint32_t> gNextWindowID = 1;

/// "Name - 2" without its number.
unistring WithoutNumber(const unistring& name) {
    // A separator alone is not enough: "Sales - 2" becomes "Sales", but "Sales - East" has no
    // number after it and stays whole.
    const size_t separator = name.find(kNumberSeparator);
    if (separator == unistring::npos) return name;
    return name.ExtractTrailingNumber(separator + kNumberSeparator.size()) > 0 ? name.substr(0, separator) : name;
}

/// A card has no bars of its own to hand on.
const WindowState& GetStateToInherit(const TFWindowModel& source) {
    // A card whose parent is already gone falls back to its own state.
    const TFWindowModel* parent = source.HasWindowStyle(WindowStyle::kCard) ? source.GetCardWindowParent() : nullptr;
    return (parent ? *parent : source).GetWindowState();
}

}  // namespace

TFWindowModel::TFWindowModel(TFFileUser& file, const HBAbstractKey& layout, const unistring* name,
                             const CoordRect* rect, DocWndAdvancedStyle style, TFWindowModel*)
    : DataEntryView(file, layout),
      mFile(file.GetShared()),
      mSession(*file.GetEngineSession()),
      mID(MakeWindowID()),
      mUUID(UUniqueID::GenerateAsHex(false)),
      mRect(rect ? *rect : kDefaultRect),
      mInitialRect(mRect),
      mStyle(style) {
    mDataEntryModel = std::make_unique<DataEntryModel>(*this, GetLayout());
    // The flags below are laid over the state read here, so reading it later would lose them.
    mState.Read(file.GetTempFilePos(), KStatus + KState);
    SetFlag(WindowFlag::kInitialized, true);
    SetFlag(WindowFlag::kUseSystemFormats, file.GetPreferences().Has(DocumentPrefs::kUseSystemFormats));
    SetupWindowName(name, nullptr);
    file.SetStateWindow(this);
    CacheViewStyle();

    // Stored found sets come back only for a local file that permits them, and not when the file
    // is marked as hibernated.
    const DBFile* storage = file.GetFile();
    if (storage && storage->IsLocal() && !storage->HasFlag(DBFile::kNoSavedFoundSets) && file.NoMoreWindow() &&
        !file.HasStateFlag(TFFileUser::kHibernated)) {
        RestoreRowSets();
    }
}

// The new window starts in the mode, state and view settings of the source, but gets an ID, a UUID
// and stored lists of its own. A menu set override is carried over only if the layout stays the
// same, since otherwise it would hide the menu set of the new layout.
TFWindowModel::TFWindowModel(const TFWindowModel& source, const HBAbstractKey& layout, const unistring* name,
                             const CoordRect* rect, DocWndAdvancedStyle style, TFWindowModel*)
    : DataEntryView(source, layout),
      mFile(source.mFile),
      mSession(source.mSession),
      mID(MakeWindowID()),
      mUUID(UUniqueID::GenerateAsHex(false)),
      mMode(source.mMode),
      mDataMode(source.mDataMode),
      mPreviousMode(source.mPreviousMode),
      mState(GetStateToInherit(source)),
      mSizeSnapshot{.layout = layout},
      mRect(rect ? *rect : source.mRect),
      mInitialRect(mRect),
      mVisibleState(source.mVisibleState),
      mStyle(style),
      mTouchKeyboard(source.mTouchKeyboard),
      mViewCaches(source.mViewCaches),
      mMenuSetOverride(layout == source.GetLayout().GetKey() ? source.mMenuSetOverride : KNull),
      mMenuSet(source.mMenuSet ? std::make_unique<TFCustomMenuSet>(*source.mMenuSet) : nullptr),
      mTimer(source.mTimer) {
    mDataEntryModel = std::make_unique<DataEntryModel>(*this, GetLayout());
    // The interval counts from now, not from the last run in the source window.
    mTimer.lastRun = Tick::Now();
    // Copying the timer copied only the pointer, so the formula is duplicated to keep the two
    // windows from sharing one.
    if (mTimer.parameter) mTimer.parameter = new DBCalcFormula(*mTimer.parameter);
    SetupWindowName(name, &source.mName);
    CopyDataAccess(source);
    // Replaces the copied entry for this layout, so that it holds the style and scale in use now
    // rather than older cached ones.
    mViewCaches[layout] = {GetViewStyle(), source.SavedLayoutScaleFactor()};
}

TFWindowModel::~TFWindowModel() {
    // Saving has to come before the resets below, while the model and its sets still exist. The
    // result is kept because DeleteStoredLists needs to know whether a saved state exists.
    const bool isStateWindow = mFile->GetStateWindow() == this;
    const bool stateWasSaved = isStateWindow && TFWindowModel::SaveState();
    if (isStateWindow) mFile->SetStateWindow(nullptr);
    mFile->RemoveAllTableReferences(*this);
    ClearTopCursor();

    mActive.reset();
    mWebViewers.reset();
    mLayoutCommands.reset();
    mDataEntryModel.reset();
    mTransaction.reset();
    // Temporary transactions belong to whoever asked for them and may outlive the window. With a
    // null window their destructor skips the unlinking, and without the callback they cannot
    // report to a window that has gone.
    for (TFTempTransaction* temporary = mTempTransaction; temporary; temporary = temporary->mOuter) {
        temporary->mWindow = nullptr;
        temporary->SetNameCallback({});
    }
    DeleteStoredLists(stateWasSaved);

    // The parent is told only if it still names this window as its card; it may have taken another
    // since.
    if (mCardParent && mCardParent->mChildCard == this) mCardParent->SetChildCardWindow(nullptr);
    mSession.ForEachWindowDo([this](TFWindowModel& other) {
        if (other.mCardParent == this) other.SetCardWindowParent(nullptr);
    });
    TransferUnfinishedCallbackScriptsToFileUser();
}

uint32_t TFWindowModel::MakeWindowID() { return gNextWindowID++; }

// Keeps an ID that came from elsewhere from being handed out again. If the next ID is 5, reserving
// 9 moves it to 10, and reserving 3 after that changes nothing.
void TFWindowModel::ReserveWindowID(uint32_t id) {
    uint32_t next = gNextWindowID;
    // A failed exchange loads the current value into next, so the condition is tested afresh
    // against what another thread has stored.
    while (next <= id && !gNextWindowID.compare_exchange_weak(next, id + 1)) {
    }
}

void TFWindowModel::TransferUnfinishedCallbackScriptsToFileUser() {
    for (const ReadyPSOSCallback& callback : mServerCallbacks) mFile->AddReadyCallback(callback);
    for (const ReadyLNCallback& callback : mNotificationCallbacks) mFile->AddReadyCallback(callback);
}

void TFWindowModel::Init() {
    // The file's wish to hide toolbars counts only while this is its sole window; later windows
    // follow their style.
    if (mFile->GetPreferences().Has(DocumentPrefs::kHideToolbars) && mFile->NoMoreWindow(this)) {
        SetFlag(WindowFlag::kStatusAreaVisible | WindowFlag::kFormattingBarVisible | WindowFlag::kExtraToolbar, false);
        SetExtendedFlag(WindowExtendedFlag::kMenubarVisible, !HidesMenubarWithToolbars());
    } else if (HasWindowStyle(WindowStyle::kToolbarsFromStyle)) {
        SetFlag(WindowFlag::kStatusAreaVisible, HasWindowStyle(WindowStyle::kToolbars));
        SetExtendedFlag(WindowExtendedFlag::kMenubarVisible, true);
    }
    // An error from loading leads to layout number 1, so that EnterMode has a layout to work with.
    if (LoadLayout(GetLayout().GetKey(), true, true, true)) GotoLayout(int16_t{1}, true);
    EnterMode();
    mFile->SetStateFlags(TFFileUser::kCloseScriptPending);
    mFile->ClearStateFlags(TFFileUser::kClosing);
}

std::unique_ptr<ActiveObjectBase> TFWindowModel::CreateActiveObject() {
    return std::make_unique<ActiveObjectBase>(*this);
}

void TFWindowModel::SetActiveObject(std::unique_ptr<ActiveObjectBase> active) { mActive = std::move(active); }

ScriptRuntimeBase& TFWindowModel::GetScriptRuntime() const { return mSession.GetScriptRuntime(); }

DBError TFWindowModel::CloseWindow() { return mSession.CloseWindow(*this, true); }

SelectedFieldList& TFWindowModel::GetSelectedFields() const {
    // Made on first use, which is why a const method can fill it.
    if (!mSelectedFields) mSelectedFields = std::make_unique<SelectedFieldList>();
    return *mSelectedFields;
}

// Names

void TFWindowModel::SetupWindowName(const unistring* name, const unistring* base) {
    // A name given by the caller is taken as it is, even if another window has it, and without a
    // host name.
    if (name && !name->empty()) {
        mDisplayName = mName = *name;
        return;
    }
    const unistring stem = base ? WithoutNumber(*base) : mFile->GetPath().GetBasename();
    const auto isTaken = [this](const unistring& candidate) {
        const TFWindowModel* other = mSession.GetWindowByName(candidate);
        return other && other != this;
    };
    // With "Sales" and "Sales - 2" both taken, the loop stops at "Sales - 3". The window itself
    // does not count as a rival, should it be listed already.
    unistring unique = stem;
    for (int number = 2; isTaken(unique); ++number) unique = (stem + kNumberSeparator).AppendNumber(number);
    mName = unique;
    mDisplayName = GetNameWithHost();
}

unistring TFWindowModel::GetNameWithHost() const {
    const std::shared_ptr<RCConnection> connection = mFile->GetConnection();
    // For a hosted file, "Budget" on the host "Alpha" is shown as "Budget (Alpha)"; mName stays
    // without the host.
    return connection ? mName + u" (" + connection->GetHostName() + u")" : mName;
}

void TFWindowModel::SetWindowName(const unistring& name) {
    mName = name;
    SetDisplayName(name);
}

void TFWindowModel::SetDisplayName(const unistring& name) {
    mDisplayName = name;
    OnWindowNameChange();
}

// Flags

bool TFWindowModel::HasFlag(TStateFlags flags) const {
    // With several flags, one that is set is enough. Page margins asked for alone also depend on
    // the layout: a top or bottom navigation part makes the answer false although the flag is set.
    if ((mState.flags & flags) == 0) return false;
    if (flags != WindowFlag::kPageMargins) return true;
    const LayoutPartListIter parts = GetLayout().GetPartList();
    return parts.FindPart(PartType::kTopNavigation) < 0 && parts.FindPart(PartType::kBottomNavigation) < 0;
}

float TFWindowModel::GetMinorGridSpacing() const {
    // Zero steps count as one, which avoids a division by zero: a major spacing of 72 gives 9 with
    // 8 steps and 72 with none.
    return GetMajorGridSpacing() / std::max<uint16_t>(GetMinorGridSteps(), 1);
}

// Visibility, frames and cards

void TFWindowModel::SetVisibleState(VisibleState state) {
    const VisibleState before = mVisibleState;
    // Showing a window that is already shown goes on, because it still renews the window's place
    // in the list.
    if (state == before && state != VisibleState::kShown) return;
    // A window that was not listed stays unlisted; only its state changes.
    const bool wasListed = mSession.RemoveWindow(*this);
    mVisibleState = state;
    if (wasListed) {
        // The parent is added again just before its card, so the two stay next to each other in
        // the order of adding.
        if (mCardParent && mSession.RemoveWindow(*mCardParent)) mSession.AddWindow(*mCardParent);
        mSession.AddWindow(*this);
        mSession.OnWindowListChanged();
    }
    if (state != before) OnVisibleStateChange(before, state);
}

// A window with a card open gives way to the card. While a modal window is up, only that window or
// its card qualifies.
bool TFWindowModel::IsValidActiveDocWindow() const {
    if (mChildCard) return false;
    const TFWindowModel* modal = mSession.GetLastModalDocWnd();
    return !modal || modal == this || modal->mChildCard == this;
}

void TFWindowModel::GetWindowRects(CoordRect& window, CoordRect& content, bool evenIfMinimized, bool, bool) const {
    // A minimized window reports zero rectangles unless the caller insists on the real ones.
    window = content = evenIfMinimized || mVisibleState != VisibleState::kMinimized ? mRect : CoordRect::kZero;
}

int TFWindowModel::GetDisplayLevelByStyle() const {
    if (HasWindowStyle(WindowStyle::kFloating)) return 1;
    return HasWindowStyle(WindowStyle::kDialog) ? 2 : 0;
}

void TFWindowModel::PreSetupWindowPlatformStyle(TFWindowModel* parent, const CardWindowOptions* options) {
    if (!HasWindowStyle(WindowStyle::kCard)) return;
    mCardOptions = options ? *options : CardWindowOptions();
    if (parent) {
        // Both links are in place before the parent hears of the card, so its handler can already
        // reach the card.
        parent->SetChildCardWindow(this);
        SetCardWindowParent(parent);
        if (CardShouldHaveTranslucentOverlay()) {
            parent->OnOverlayCardAttached();
        } else {
            parent->OnCardAttached();
        }
    }
    SetFlag(WindowFlag::kStatusAreaVisible | WindowFlag::kExtraToolbar, false);
    SetFlag(WindowFlag::kStatusAreaLocked, true);
    SetExtendedFlag(WindowExtendedFlag::kMenubarVisible, true);
    SetExtendedFlag(WindowExtendedFlag::kMenubarLocked, false);
}

void TFWindowModel::SetChildCardWindow(TFWindowModel* card) {
    mChildCard = card;
    if (!card) OnChildCardDetached();
}

// Turns a rectangle into the coordinates of the parent's content, taking the content to end at the
// bottom of the frame. With a frame whose left is 100 and bottom 650 and a content height of 560,
// the content starts at 90, so the point 150, 140 becomes 50, 50.
CoordRect TFWindowModel::CalibrateWindowRect(const CoordRect& rect, bool) const {
    if (!HasWindowStyle(WindowStyle::kCard) || !mCardParent) return rect;
    CoordRect frame, unused;
    mCardParent->GetWindowRects(frame, unused, true);
    const Coord contentTop = frame.Bottom() - mCardParent->GetWindowContentRect().height;
    return CoordRect(rect).Offset(-frame.left, -contentTop);
}

// Menus

HBAbstractKey TFWindowModel::GetMenuSetKey() const {
    // An empty override leaves the choice to the layout, while KUnknown skips the layout and leads
    // to the default of the file.
    const HBAbstractKey key = mMenuSetOverride.empty() ? GetLayout().GetMenuSetKey() : mMenuSetOverride;
    return key == KUnknown || key.empty() ? mFile->GetDefaultMenuSetKey() : key;
}

DBError TFWindowModel::SetCustomMenuSet(const HBAbstractKey& key, bool asFileDefault) {
    const HBAbstractKey wanted = key == KUnknown ? mFile->GetDefaultMenuSetKey() : key;
    // Checked before anything is stored, so a missing menu set leaves the file and the window as
    // they were.
    if (wanted != KUnknown && wanted != KStandardMenuSet && !mFile->GetMenuSetCatalog().MemberExists(wanted)) {
        return Error::kMenuSetMissing;
    }
    if (asFileDefault) mFile->SetDefaultMenuSetOverride(key);
    // After a change of the file default the window follows that default, even if its layout names
    // another menu set.
    mMenuSetOverride = asFileDefault ? KUnknown : key;
    return {};
}

void TFWindowModel::RefreshCustomMenuSet() {
    const HBAbstractKey key = GetMenuSetKey();
    if (key == KStandardMenuSet) {
        mMenuSet.reset();
    } else if (mMenuSet && mMenuSet->GetKey() == key) {
        // The same set is kept and only its cached command states are dropped; a new one is built
        // only when the key differs.
        mMenuSet->ClearCommandCache();
    } else {
        mMenuSet = std::make_unique<TFCustomMenuSet>(mFile->GetMenuSetCatalog(), key);
    }
}

bool TFWindowModel::HasAccessToAllMenus(bool strict) const { return !strict || mFile->HasNormalMenuAccess(); }

bool TFWindowModel::HasDesignAccess(bool fullAccessOnly) const {
    return mFile->HasGlobalAccess() || (!fullAccessOnly && mFile->HasAccess(Privilege::kAnyDesign));
}

}  // namespace Zelto
