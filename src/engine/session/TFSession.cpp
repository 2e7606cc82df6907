/*
 * Runs a user's session from its files and windows to the script runtime, the idle work and the
 * internal clipboard. Files are finished here after opening, and those that have lost their
 * connection are kept apart as dead ones, to be reconnected or closed in idle time. The script
 * runtime is made on first use and shared by the methods that switch triggers off or record
 * errors. Waking from hibernation restores the windows first and then ties cards to their parents.
 * Shutdown takes these parts down in a fixed order, with the runtime outliving the windows.
 */
#include "engine/session/TFSession.h"

#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFile.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/addon/AddonStorageAccess.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStoreManager.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/CustomMenusDirector.h"
#include "engine/session/TFDevToolNode.h"
#include "engine/session/TriggerScripts.h"
#include "engine/session/formulas/DesignFunctions.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr int64_t kSecondsUntilUserIsIdle = 31;
/// The session of the tool with which developers prepare their solutions.
constexpr std::u16string_view kDeveloperToolName = u"DEVodovizIrav";

void KillTransactions(TFWindowModel& window) { window.GetDataEntryModel().Abort(false); }

/// Keeps the first error in `result`.
WindowForEachFunctor RelockTransactions(DBError& result) {
    // The functor writes to the caller's `result`, so it must be used while that variable lives.
    // An error does not stop it from going through the remaining windows.
    return [&result](TFWindowModel& window) {
        // Rows that are locked again are simply open again: there is nothing left to hand over.
        DBTransaction& transaction = window.GetTransaction();
        result.KeepFirst(transaction.RelockRecords());
        if (transaction.IsNotToBeCarriedOver()) KillTransactions(window);
    };
}

// If the node cannot be read, the settings stay as they were. The binding key is taken over in any
// case, the kiosk setting needs a valid checksum, and the primary file setting needs a binding key
// as well.
void ReadRuntimeSettings(TFFileUser& file) {
    TFDevToolNode node(&file);
    if (node.Read()) return;
    TFFileUser::RuntimeSettings& settings = file.GetRuntimeSettings();
    settings.bindingKey = node.bindingKey;
    if (!node.HasValidChecksum()) return;
    if (!node.bindingKey.empty()) settings.isPrimaryFile = node.primaryFile;
    settings.isKiosk = node.IsKioskModeOn();
}

}  // namespace

TFSession::TFSession(const DBAuthenticationInfo& credentials) : DBSession(credentials) {
    InstallDesignFunction();
    static std::once_flag plugInsKnowUs;
    // The callbacks are shared by the whole process, so the first session sets them for later ones
    // too. The design functions, by contrast, are installed and uninstalled once per session.
    std::call_once(plugInsKnowUs, [] {
        DBPlugIn::SetApplicationCallbacks({PlugInStartScript, PlugInSetToCurrentEnv});
    });
}

TFSession::~TFSession() {
    Shutdown();
    UninstallDesignFunction();
}

void TFSession::Shutdown() {
    // The destructor calls this again after an explicit shutdown; the second call ends here.
    if (std::exchange(mShutDown, true)) return;
    RemoveSelfFromSessionMap();
    // Reconnecting is stopped and waited for before files are closed, so that it cannot bring a
    // file back in the meantime.
    TerminateReconnectDeadFiles();
    WaitForReconnectDeadFiles();
    // Closing windows must not start scripts. The call also makes the runtime if there was none,
    // which is why mScriptRuntime can be used further down without a test.
    GetScriptRuntime().SetMasterTriggerSwitch(false);
    ForEachWindowDo(KillTransactions);
    CloseAllFileUsers();
    CloseAllDeadFileUsers();
    // What has refused to close cannot stay.
    while (!mOwnedWindows.empty()) DiscardWindow(*mOwnedWindows.back());
    mScriptRuntime->Shutdown();
    std::unique_ptr<ScriptRuntimeBase> ended;
    {
        // The lock covers just the handover. The runtime is destroyed after it, so that its
        // destructor does not run with the mutex held, and the published pointer is cleared before
        // the object goes.
        const std::lock_guard lock(mRuntimeMaking);
        mMadeRuntime = nullptr;
        ended = std::move(mScriptRuntime);
    }
    ended.reset();
    ClearPSOSCallbackInforList();
    ClearPlenumLocalNotificationInfoMap();
    mPDFDocuments = {};
}

ScriptRuntimeBase& TFSession::GetScriptRuntime() const {
    if (ScriptRuntimeBase* made = FindScriptRuntime()) return *made;
    const std::lock_guard lock(mRuntimeMaking);
    // Another thread may have made the runtime while this one waited for the lock.
    if (!mScriptRuntime) {
        mScriptRuntime = CreateScriptRuntime();
        // Published last and with release order, so that a thread that reads the pointer with
        // acquire order also sees the finished object.
        mMadeRuntime.store(mScriptRuntime.get(), std::memory_order_release);
    }
    return *mScriptRuntime;
}

std::unique_ptr<ScriptRuntimeBase> TFSession::CreateScriptRuntime() const {
    return std::make_unique<ScriptRuntimeBase>(const_cast<TFSession&>(*this));
}

// Returns a function that puts error capture and the trigger switch back to their present values.
// It is empty when there is no runtime yet, so test it before calling. It holds a plain pointer to
// the runtime and must not be called after Shutdown.
std::function<void()> TFSession::KeepWorkState() const {
    ScriptRuntimeBase* runtime = FindScriptRuntime();
    if (!runtime) return {};
    return [runtime, capture = runtime->GetErrorCapture(), triggers = runtime->GetMasterTriggerSwitch()] {
        runtime->SetErrorCapture(capture);
        runtime->SetMasterTriggerSwitch(triggers);
    };
}

// Files

DBError TFSession::CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) {
    user = TFFileUser::Create(*this, file, temporary);
    return {};
}

// Steps that can refuse the file come before the menus are set up. A local file whose script
// catalog reports tampering is refused with an error, unless its flag turns that check off.
DBError TFSession::FinishFileUserObject(DBFileUser& user, bool isNewFile) {
    auto& file = static_cast<TFFileUser&>(user);
    if (const DBFile* storage = file.GetFile(); storage && !storage->IsReadOnly())
        AddonStorageAccess_LEGACY(file).ConvertToCatalogIfNeeded();
    // A new file has only now been given its locale.
    file.ResetHasForeignFormat();
    ReadRuntimeSettings(file);
    if (const DBFile* storage = file.GetFile(); storage && storage->IsLocal()) {
        if (file.HasGlobalAccess() && !storage->HasFlag(DBFile::kDataSource))
            UpdateOrvandelDatasourceToWriteAccess(file);
        if (!storage->HasFlag(DBFile::kSkipScriptIndexCheck) && file.GetScriptCatalog().HasBeenTampered()) {
            return Error::kPrivilegesDamaged;
        }
    }
    if (DBError error = DBSession::FinishFileUserObject(user, isNewFile)) return error;
    if (GetSessionName().CaseInsensitiveEqual(kDeveloperToolName)) {
        CustomMenusDirector::InitializeCustomMenuCatalog(file.GetMenuCatalog(), false);
    }
    return {};
}

// Dead files follow the open ones. The entries are weak, so a caller must lock one and test it
// before use.
std::vector<std::weak_ptr<DBFileUser>> TFSession::GetAllFileUsers() const {
    std::vector<std::weak_ptr<DBFileUser>> files = DBSession::GetAllFileUsers();
    std::ranges::copy(mDeadFileUsers.copy_vector(), std::back_inserter(files));
    return files;
}

void TFSession::RemoveTableReferences(const std::function<void(const std::weak_ptr<DBFileUser>&)>& remove) {
    mDeadFileUsers.for_each(remove);
    DBSession::RemoveTableReferences(remove);
}

DBSession::FileUserPtr TFSession::FindOpenOrDeadFile(const DBFileUser* file) const {
    FileUserPtr open = GetFileUserMap().find(file);
    return open ? open : mDeadFileUsers.find(file);
}

// The windows get their locks back before the temporary file is brought up to date, and the
// hibernation data is deleted last. The first relocking error is returned, but the later steps run
// all the same.
DBError TFSession::RelockAndResync(DBFileUser& user) {
    auto& file = static_cast<TFFileUser&>(user);
    const ScopedTriggersOff noTriggers(GetScriptRuntime());
    DBError result;
    file.ForEachWindowDo(RelockTransactions(result));
    file.ResyncTempFile();
    file.GetTempFilePos().Delete(KHibernation);
    return result;
}

// Hibernation

DBError TFSession::RestoreFromHibernation(SwapIStream& in) {
    const ScopedTriggersOff noTriggers(GetScriptRuntime());
    const DBError result = DBSession::RestoreFromHibernation(in);
    // Cards are tied in a second pass, because a window may be restored before the card that it
    // refers to. A card that already has a parent keeps it.
    ForEachWindowDo([this](TFWindowModel& window) {
        TFWindowModel* card = FindWindowByID(window.GetHibernatedChildCardID());
        if (!card || card->GetCardWindowParent()) return;
        // A damaged stream must not chain windows in a circle.
        for (const TFWindowModel* above = &window; above; above = above->GetCardWindowParent()) {
            if (above == card) return;
        }
        window.SetChildCardWindow(card);
        card->SetCardWindowParent(&window);
    });
    OnWindowListChanged();
    return result;
}

// The session owns the window before it is restored, so a window whose restore fails still stays
// in the lists, and the error is returned beside it.
DBError TFSession::OpenWindowFromHibernation(TFFileUser& file, const unistring& name, const HBAbstractKey& layout,
                                             SwapIStream& in) {
    std::unique_ptr<TFWindowModel> made =
        CreateWindowObject(file, layout, &name, nullptr, WindowStyle::kDefault, nullptr);
    if (!made) return Error::kOutOfMemory;
    TFWindowModel& window = Adopt(std::move(made));
    if (!window.HasActiveObject()) window.SetActiveObject(window.CreateActiveObject());
    const DBError result = window.RestoreFromHibernation(in);
    {
        // Appending keeps the order of the stream, in which the windows were saved from front to
        // back. The block releases the lock before the file rebuilds its list, which walks the
        // session's windows and so needs this one to be entered already.
        const ExclusiveLockHolder lock(mWindowLock);
        (window.IsHidden() ? mHiddenWindows : mVisibleWindows).push_back(&window);
    }
    file.RebuildWindowList();
    return result;
}

// Idle time

void TFSession::OnIdle(bool windowsOnly) {
    if (!windowsOnly) {
        MovePSOSCallbackInforToFileUser();
        OnIdleFiles();
        GetScriptRuntime().OnIdle();
        SetSummariesEnabled(true);
        OnIdlePlugIns();
    }
    OnIdleWindows(windowsOnly);
    LayoutObjectStoreManager::OnIdle();
}

// The front window gets time on each call and the others take turns. With three windows the calls
// serve 0, then 0 and 1, then 0 and 2, then 0 alone while the index returns to 0.
void TFSession::OnIdleWindows(bool windowsOnly) {
    if (TFWindowModel* front = mIdleIndex != 0 ? GetWindowByIndex(0) : nullptr) front->OnIdle(windowsOnly);
    if (TFWindowModel* window = GetWindowByIndex(mIdleIndex)) {
        ++mIdleIndex;
        window->OnIdle(windowsOnly);
        return;
    }
    // An old index of 0 means that not even a first window was found, so there are no windows at
    // all. Dead files are cleared out just in that state; after a normal round the old index is
    // higher.
    const bool noWindow = std::exchange(mIdleIndex, 0) == 0;
    if (noWindow && !windowsOnly && !mDeadFileUsers.empty()) {
        MarkReferencedFiles(nullptr);
        CloseUnreferencedFiles();
    }
}

void TFSession::OnIdleFiles() {
    ProcessFunctions();
    ProcessNotifications();
    for (const FileUserPtr& file : GetOpenFileUsers()) {
        // The list was fetched before the loop, and the idle work of one file may have closed
        // another.
        if (file->IsOpen()) static_cast<TFFileUser&>(*file).OnIdle();
    }
    HandlePostedError();
    // A wake action starts the reconnection even if reconnecting is turned off or no file is dead.
    if (mWakeAction || (mReconnectEnabled && !mDeadFileUsers.empty())) ReconnectDeadFiles(true, false);
    CloseAllDeadFileUsers(false);
}

void TFSession::HandlePostedError() {
    if (const DBError error = TakePostedError()) HandleError(error);
}

// A running or pending script counts before a paused one, and both count before the user's idle
// time. Without a script, 30 seconds still give kUserNotIdle and 31 give kUserIdle.
void TFSession::OnIdlePlugIns() {
    using Level = DBPlugIn::IdleLevel;
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    Level level = SecondsIdle() < kSecondsUntilUserIsIdle ? Level::kUserNotIdle : Level::kUserIdle;
    if (runtime.IsRunning() || runtime.IsStartPending()) {
        level = Level::kScriptRunning;
    } else if (runtime.IsPaused()) {
        level = Level::kScriptPaused;
    }
    DBPlugIn::IdleAll(level, GetID());
}

bool TFSession::HasOnTimerRunning() const { return FindWindowIf(&TFWindowModel::HasOnTimer) != nullptr; }

// Alerts

void TFSession::HandleError(const DBError& error, const AlertContext& context) const {
    if (error) GetScriptRuntime().SetLastError(error, true, false);
    if (context.continuation) context.continuation(0);
}

// Agrees without asking, and the error passed in is ignored.
int TFSession::ConfirmAction(const DBError&, const AlertContext& context) const {
    if (context.continuation) context.continuation(0);
    return kConfirmed;
}

// Data-access filters

bool TFSession::GetEditedValue(const DBCursor& cursor, const DBField& field, int16_t repetition, DBData& value) const {
    // `value` is written only when a window is editing exactly this field, record and repetition;
    // otherwise it keeps its content and the result is false.
    return mFilters.ReadEditedWindow([&](const TFWindowModel& window) {
        if (!window.HasActiveObject() || !window.GetActive().IsActiveField(cursor, field, repetition)) return false;
        value = window.GetActive().GetData();
        return true;
    });
}

// The internal clipboard

DBData& TFSession::GetScrap() const {
    if (!mScrap) mScrap = std::make_unique<DBData>();
    return *mScrap;
}

// Plain text needs no source file. Styled text depends on the fonts of the file it came from, and
// they are translated in the scrap itself, not in a copy.
bool TFSession::GetTextFromScrap(Text& text, bool styled, const DBFileUser* destination) {
    DBData& scrap = GetScrap();
    if (!styled) return text.Set(scrap.GetAsView()).IsOK();
    if (const DBFileUser* source = scrap.GetFileUser()) {
        // The source may have been closed since the copy. Its address is merely looked up among
        // the open files, and if it is missing the scrap forgets it and falls back to a default
        // locale.
        if (!GetFileUserMap().find(source)) {
            scrap.SetFileUser(nullptr);
            scrap.SetLocale(Locale());
        } else if (destination) {
            scrap.TranslateFonts(*destination);
        }
    }
    return text.Set(scrap.GetAsText()).IsOK();
}

bool TFSession::PutTextToScrap(const Text& text, const DBFileUser* source) {
    DBData& scrap = GetScrap();
    scrap.SetFileUser(source);
    return (source ? scrap.SetAsText(text, *source) : scrap.SetAsText(text, Locale())).IsOK();
}

}  // namespace Zelto
