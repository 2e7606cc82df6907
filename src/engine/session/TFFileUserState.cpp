// What a file keeps of its user's work: between two openings, and over hibernation.

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/SavedLists.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto {
namespace {

/// What this user never had or read is left as the file has it.
void CopyPresent(HBPosition target, const HBPosition& source, std::initializer_list<HBAbstractKey> keys) {
    for (const HBAbstractKey& key : keys) {
        if (source.Exists(key)) target.CopyFrom(source, key);
    }
}

}  // namespace

// Returns silently when the file is closed, read-only, not local or not healthy, or when the lock
// is refused. Callers do not learn whether something was saved.
void TFFileUser::SaveState() const {
    if (!IsOpen() || IsReadOnly() || !GetFile()->IsLocal() || !GetFile()->IsHealthy()) return;
    // Held until the method returns, so that the copying and the final flush happen under the same
    // lock.
    DBLock lock;
    if (lock.Acquire(DBLockUser(*this), DBLock::MakePath(KStatus), DBLockMgr::kWaitForever)) return;
    const std::vector<std::shared_ptr<DBTableProxy>> tables = DBTableMgr::Of(*this).GetTableProxies();
    // The global records go up before the flag is tested, so they are kept even for a file whose
    // state is not writable.
    for (const auto& table : tables) table->UploadGlobalRecord();
    if (!GetFile()->HasFlag(DBFile::kStateWritable)) return;

    // These two come before the copy below, so that what they leave in the temporary tree is taken
    // along.
    if (mStateWindow) mStateWindow->SaveState();
    SavePreferences();
    const HBPosition stored = GetMainFilePos();
    const HBPosition temporary = GetTempFilePos();
    CopyPresent(stored.At(KStatus), temporary.At(KStatus),
                {KPageFormat, KPrintSettings, KState, KSSpellOptions, KProfile, KProfileExtended});

    for (const auto& table : tables) table->FlushRecordSetsToDisk();
    // The same table key is used in both trees. The loop starts from the temporary one, so tables
    // without an occurrence there keep what the file has stored.
    for (const HBAbstractKey& table : SavedLists::GetOccurrences(temporary)) {
        SavedLists::Upload(stored.At(table), temporary.At(table));
        CopyPresent(stored.At(table), temporary.At(table), {KImportOrder, KExportOrder, KMailOptions});
    }
    GetFile()->Flush();
}

// The order in the stream is the front flag, the base class's data, the menu set key, the windows
// and a closing KUnknown. RestoreFromHibernation reads it in exactly this order, so both must
// change together. The windows are saved first but written last, hence their separate stream.
void TFFileUser::SaveForHibernation(SwapOStream& out) {
    SetStateFlags(kHibernated);
    // The windows go first, because they put their found sets into the temporary tree.
    SwapOStream windows;
    for (TFWindowModel* window : GetWindows()) {
        windows << window->GetLayout().GetKey() << window->GetWindowName();
        window->SaveForHibernation(windows);
    }
    // Just the bytes of the inner stream are passed on, so its failure has to be carried over by
    // hand.
    if (!windows) out.SetFailed();

    const TFSession* session = GetEngineSession();
    const TFWindowModel* front = session ? session->GetWindowByIndex(0) : nullptr;
    out << (front && &front->GetFileUser() == this);
    DBFileUser::SaveForHibernation(out);
    out << GetDefaultMenuSetKey();
    // KUnknown stands where the next layout key would be and ends the loop that reads the windows.
    out.WriteBytes(windows.GetBytes()) << KUnknown;
    SaveState();
}

// A window that fails does not stop the others: its error is kept, replacing an earlier one, and
// the loop goes on as long as the stream can be read.
DBError TFFileUser::RestoreFromHibernation(SwapIStream& in) {
    const bool wasInFront = in.Read<bool>();
    DBError result = DBFileUser::RestoreFromHibernation(in);
    // KUnknown or a failed read leaves the present override alone.
    if (const auto menuSet = in.Read<HBAbstractKey>(); in && menuSet != KUnknown) mDefaultMenuSetOverride = menuSet;
    TFSession* session = GetEngineSession();
    if (!session) return Error::kCommandUnavailable;

    // Meanwhile the first window must not replace the restored found sets by those that the file has saved.
    SetStateFlags(kHibernated);
    for (HBAbstractKey layout; (in >> layout) && layout != KUnknown;) {
        const auto name = in.Read<unistring>();
        if (!in) {
            result = Error::kUnknown;
        } else if (DBError error = session->OpenWindowFromHibernation(*this, name, layout, in)) {
            result = error;
        }
    }
    ClearStateFlags(kHibernated);
    if (TFWindowModel* front = wasInFront ? GetTopWindow(false) : nullptr) front->ShowWindow();
    SetStateFlags(kOpenScriptsAllowed);
    return result;
}

void TFFileUser::GatherModCounts(HBPosition& position) {
    DBFileUser::GatherModCounts(position);
    const DBCatalog* const catalogs[] = {&GetLayoutCatalog(), &GetScriptCatalog(), &GetMenuSetCatalog(),
                                         &GetMenuCatalog(),   &GetThemeCatalog(),  &GetLibraryCatalog()};
    for (const DBCatalog* catalog : catalogs) catalog->GatherModCounts(position);
}

}  // namespace Zelto
