// What outlasts a window: the state that its file saves, and its hibernation.

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFile.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DocumentPrefs.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/session/SavedLists.h"
#include "engine/session/TFWindowModel.h"

#include <cmath>

namespace Zelto {
namespace {

// Hibernation writes one panel key for each control, with nothing to say whose it is. Saving and
// restoring match them up by this order alone, so both must walk the layout the same way.
std::vector<TabLayoutObject*> GetTabControls(const TFLayout& layout) {
    std::vector<TabLayoutObject*> controls;
    layout.GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& object) {
        if (auto* control = object.As<TabLayoutObject>()) controls.push_back(control);
    });
    return controls;
}

/// Reads the key that starts an entry of a list. False at the list's end.
bool ReadEntryKey(SwapIStream& in, HBAbstractKey& key) { return (in >> key) && key != KUnknown; }

/// Leaves `value` alone when the stream has ended.
template <class T>
void ReadIfPresent(SwapIStream& in, T& value) {
    if (const T read = in.Read<T>(); in) value = read;
}

}  // namespace

// False means that nothing was written. Cards and hidden windows store their choice of lists and
// return true, but leave the default layout and the stored window state as they are.
bool TFWindowModel::SaveState() {
    if (mFile->IsReadOnly() || !mFile->GetFile()->IsLocal() || mFile->HasStateFlag(TFFileUser::kHibernated)) {
        return false;
    }
    HBPosition temporary = mFile->GetTempFilePos();
    // All old choices go first; otherwise a table that is no longer in mTableCaches would keep
    // one.
    for (const HBAbstractKey& table : SavedLists::GetOccurrences(temporary))
        SavedLists::DropChoice(temporary.At(table));
    RememberCurrentRows();
    for (const auto& [table, cache] : mTableCaches) {
        if (table.IsTableAliasKey()) SavedLists::Choose(temporary.At(table), cache.recordList, cache.requestList);
    }
    if (HasWindowStyle(WindowStyle::kCard) || IsHidden()) return true;

    // The preferences go into the file with the rest of its state, when the file saves it.
    if (DocumentPrefs& prefs = mFile->GetPreferences();
        !prefs.Has(DocumentPrefs::kSwitchToLayout) && GetLayout().Exists()) {
        prefs.defaultLayout = GetLayout().GetKey();
    }
    // The two flags are cleared on a copy, so the open window keeps them.
    WindowState stored = mState;
    stored.SetFlag(WindowFlag::kNeverStored, false);
    stored.SetExtendedFlag(WindowExtendedFlag::kMenubarLocked, false);
    stored.Write(temporary, KStatus + KState);
    return true;
}

void TFWindowModel::RestoreRowSets() {
    const HBPosition stored = mFile->GetMainFilePos();
    for (const HBAbstractKey& table : SavedLists::GetOccurrences(stored)) {
        const HBPosition node = mFile->GetTempFilePos().At(table);
        SavedLists::Download(node, stored.At(table));
        // Existence is tested after the download, in the temporary copy. A table without one of
        // the lists keeps the cache's present key for it.
        if (node.Exists(KList + SavedLists::kRecords)) GetTableCache(table).recordList = SavedLists::kRecords;
        if (node.Exists(KList + SavedLists::kRequests)) GetTableCache(table).requestList = SavedLists::kRequests;
    }
}

// With the state saved, the lists stay and the closing is noted on each table's node; otherwise
// both lists of each table are deleted.
void TFWindowModel::DeleteStoredLists(bool stateWasSaved) {
    if (mFoundSet) {
        // Somebody else may hold the sets a little longer, and must not write them when the window has gone.
        for (DBRowSet* rows : std::initializer_list<DBRowSet*>{mFoundSet.get(), mFindRequests.get()}) {
            if (stateWasSaved) rows->Flush();
            rows->SetKeep(false);
        }
    }
    for (const auto& [table, cache] : mTableCaches) {
        const HBPosition node = mFile->GetTempFilePos().At(table);
        if (stateWasSaved) {
            SavedLists::NoteWindowClosed(node);
        } else {
            SavedLists::DeleteList(node, cache.recordList);
            SavedLists::DeleteList(node, cache.requestList);
        }
    }
}

// Hibernation

void TFWindowModel::SaveForHibernation(SwapOStream& out) {
    out << mDisplayName << mID << (mChildCard ? mChildCard->mID : 0) << mStyle;
    out << mCardOptions.givenParts << mCardOptions.dimParent;

    RememberCurrentRows();
    // The stream gets just the keys of the lists, so the rows themselves have to be flushed
    // separately.
    mFoundSet->Flush();
    mFindRequests->Flush();
    for (const auto& [layout, view] : mViewCaches) {
        // KUnknown ends the list for ReadEntryKey, so an entry with that key would cut off those
        // after it.
        if (layout != KUnknown) out << layout << static_cast<uint8_t>(view.style) << view.scale;
    }
    out << KUnknown;
    for (const auto& [table, cache] : mTableCaches) {
        if (table != KUnknown) out << table << cache.recordList << cache.requestList;
    }
    out << KUnknown;

    out << mState.flags << mState.extendedFlags << static_cast<uint8_t>(mMode) << GetScaleFactor() << mMenuSetOverride;
    for (const TabLayoutObject* control : GetTabControls(GetLayout())) out << control->GetVisiblePanelKey();
    const LayoutObjectStore& objects = GetLayout().GetObjectStore();
    const PopoverLayoutObject* popover = objects.GetActivePopover();
    out << (popover ? popover->GetKey() : LayoutObject::kNoObjectKey) << objects.GetActivePopoverRow();

    out << mTimer.fileReference << mTimer.script << mTimer.seconds << mTimer.lastRun.GetValue() << mTouchKeyboard;
    // A transaction that cannot be saved marks the whole stream as failed, as this method returns
    // nothing.
    if (GetTransaction().SaveForHibernation(*mFile, out)) out.SetFailed();
    GetActive().SaveForHibernation(out);
}

DBError TFWindowModel::RestoreFromHibernation(SwapIStream& in) {
    ReadIfPresent(in, mDisplayName);
    // An ID of 0 or UINT32_MAX is refused, and the window keeps the one it has.
    if (const auto id = in.Read<uint32_t>(); id != 0 && id != UINT32_MAX) ReserveWindowID(mID = id);
    in >> mHibernatedChildCardID;
    ReadIfPresent(in, mStyle);
    in >> mCardOptions.givenParts >> mCardOptions.dimParent;
    RestoreCaches(in);
    Init();
    RestoreViewState(in);

    Timer timer;
    in >> timer.fileReference >> timer.script >> timer.seconds;
    timer.lastRun = Tick(in.Read<uint32_t>());
    // The timer is taken over whole or not at all, so a stream that ends early leaves no mixture
    // of old and new fields.
    if (in) mTimer = timer;
    in >> mTouchKeyboard;

    const DBError records = GetTransaction().RestoreFromHibernation(*mFile, in);
    const DBError active = GetActive().RestoreFromHibernation(true, in);
    // Both restores run even if the first fails; the active object's error wins over the
    // transaction's.
    return active ? active : records;
}

void TFWindowModel::RestoreCaches(SwapIStream& in) {
    for (HBAbstractKey layout; ReadEntryKey(in, layout);) {
        // Braces fix the order of the two reads from left to right, as the stream needs. An entry
        // with a style beyond kTable is read to its end and dropped, which leaves the next key in
        // place.
        const ViewCacheData view{ViewStyle{in.Read<uint8_t>()}, in.Read<float>()};
        if (in && view.style <= ViewStyle::kTable) mViewCaches[layout] = view;
    }
    ResetViewStyle();
    for (HBAbstractKey table; ReadEntryKey(in, table);) {
        const DataAccessCache cache{in.Read<HBAbstractKey>(), in.Read<HBAbstractKey>()};
        if (in) mTableCaches[table] = cache;
    }
}

void TFWindowModel::RestoreViewState(SwapIStream& in) {
    ReadIfPresent(in, mState.flags);
    ReadIfPresent(in, mState.extendedFlags);
    // Switches without halting a paused script and without the enter triggers of SwitchMode.
    if (const UserMode mode{in.Read<uint8_t>()}; in && mode <= UserMode::kPrinting) SetUserMode(mode, false, false);
    // A stored 0, a negative number, NaN or infinity leaves the present scale.
    if (const auto scale = in.Read<float>(); std::isfinite(scale) && scale > 0) SetScaleFactor(scale);
    if (const auto menuSet = in.Read<HBAbstractKey>(); in && !menuSet.empty()) SetCustomMenuSet(menuSet, false);
    for (TabLayoutObject* control : GetTabControls(GetLayout())) {
        if (const auto panel = in.Read<HBAbstractKey>(); in) control->SetVisiblePanelKey(panel);
    }
    mFile->ClearStateFlags(TFFileUser::kOpenScriptsAllowed);

    LayoutObjectStore& objects = GetLayout().GetObjectStore();
    auto* popover = objects.Get<PopoverLayoutObject>(in.Read<HBAbstractKey>());
    // The row is read even when the key leads to no popover, because the timer's fields follow it.
    if (const auto row = in.Read<int64_t>(); in && popover) {
        objects.UpdateActivePopover(popover, row);
        popover->SetVisible(true, row);
    }
}

}  // namespace Zelto
