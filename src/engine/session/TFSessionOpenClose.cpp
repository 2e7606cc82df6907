// Opening and closing windows and files, with the scripts that go with it.

#include "basekit/core/ScopedSetter.h"
#include "basekit/process/Debug.h"
#include "datacore/calc/DBData.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/session/CloseTriggers.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"

#include <algorithm>
#include <set>

namespace Zelto {
namespace {

TFFileUser& AsEngineFile(DBFileUser& file) { return static_cast<TFFileUser&>(file); }

bool IsUsable(const DBFileUser& file) {
    const std::shared_ptr<RCConnection> connection = file.GetConnection();
    return file.IsOpen() && (!connection || connection->IsConnected());
}

bool IsGivenUp(const TFFileUser& file) {
    using State = TFFileUser::ReconnectState;
    return file.GetReconnectState() == State::kNotReconnecting || file.GetReconnectState() == State::kRefused;
}

/// Tells whether the script was started. A failure is shown.
bool StartFileScript(TFWindowModel& window, const HBAbstractKey& script, uint16_t event, TriggerFlags flags) {
    const DBError error = StartTriggerScript(window, event, flags, [&](std::unique_ptr<TriggerState> state) {
        return window.GetScriptRuntime().CallScript(window, script, nullptr, 0, false, std::move(state));
    });
    if (error) window.GetSession().HandleError(error);
    return !error;
}

TriggerState* FindTransactionTrigger(const ScriptRuntimeBase& runtime, const TFWindowModel& window) {
    for (const ScriptRuntimeModel::Frame& frame : runtime.GetModel().GetStack()) {
        TriggerState* state = frame->GetTargetWindow() == &window ? frame->GetTriggerState() : nullptr;
        if (state && state->GetTriggerID() == TriggerEvent::kOnWindowTransaction) return state;
    }
    return nullptr;
}

void MarkReferenced(TFFileUser& file) {
    if (file.HasStateFlag(TFFileUser::kReferenced)) return;
    file.SetStateFlags(TFFileUser::kReferenced);
    for (const DBSession::FileUserPtr& other : file.GetFilesOfOccurrences()) MarkReferenced(AsEngineFile(*other));
}

std::vector<DBSession::FileUserPtr> LockAll(const std::vector<std::weak_ptr<DBFileUser>>& files) {
    std::vector<DBSession::FileUserPtr> alive;
    for (const std::weak_ptr<DBFileUser>& file : files) {
        if (auto locked = file.lock()) alive.push_back(std::move(locked));
    }
    return alive;
}

}  // namespace

// Opening windows

TFWindowModel* TFSession::OpenWindow(DBFileReference& reference, bool hidden, bool runScripts, TFWindowModel* existing,
                                     DBError* error) {
    FileUserPtr file;
    DBError result = reference.GetReferencedFileUser(file);
    TFWindowModel* window = nullptr;
    if (!result && file && IsUsable(*file)) {
        if (existing && &existing->GetFileUser() == file.get()) {
            window = existing;
        } else if (GetModalDocWndCount() == 0) {
            window = OpenWindow(AsEngineFile(*file), hidden, runScripts);
        } else {
            result = Error::kWindowUnavailable;
        }
    }
    if (error && !window && !result) {
        Debug::Print(Debug::kDiagnostics) << "TFSession::OpenWindow - dbErrorPtr was true - kFileMissing";
        result = Error::kFileMissing;
    }
    if (error) *error = result;
    return window;
}

TFWindowModel* TFSession::OpenWindow(TFFileUser& file, bool hidden, bool runScripts) {
    TFWindowModel* window = file.GetDefaultWindow();
    if (!window) return OpenWindow(file, nullptr, nullptr, nullptr, hidden, runScripts, nullptr);
    if (!hidden) window->ShowWindow();
    return window;
}

TFWindowModel* TFSession::OpenWindow(TFFileUser& file, TFWindowModel* source, const unistring* name,
                                     const CoordRect* rect, bool hidden, bool runScripts, const HBAbstractKey* layout,
                                     DocWndAdvancedStyle style, TFWindowModel* cardParent,
                                     const CardWindowOptions* cardOptions) {
    if (!file.GetFile()) return nullptr;
    const HBAbstractKey layoutKey = layout   ? *layout
                                    : source ? source->GetLayout().GetKey()
                                             : file.GetPreferences().defaultLayout;
    constexpr DocWndAdvancedStyle kOverlayCard = WindowStyle::kCard | WindowStyle::kDimParentWindow;
    if (cardParent && (style & kOverlayCard) == kOverlayCard) cardParent->OnOverlayCardAttached();

    std::unique_ptr<TFWindowModel> made = source ? CreateWindowObject(*source, layoutKey, name, rect, style, cardParent)
                                                 : CreateWindowObject(file, layoutKey, name, rect, style, cardParent);
    if (!made) return nullptr;
    TFWindowModel& window = Adopt(std::move(made));
    PreSetupWindowPlatformStyle(window, style, cardParent ? cardParent : source, cardOptions);
    if (!window.HasActiveObject()) window.SetActiveObject(window.CreateActiveObject());
    if (runScripts) RunOpenScripts(window, file.NoMoreWindow());

    window.Init();
    AddWindow(window);
    SetupWindowPlatformStyle(window);
    if (hidden) {
        OnWindowListChanged();
    } else {
        if (cardOptions && cardOptions->givenParts != 0) window.SetFlag(WindowFlag::kMaximized, false);
        window.ShowWindow();
    }
    if (GetModalDocWndCount() > 0) TakeWindowsOrderSnapshot();
    return &window;
}

TFWindowModel& TFSession::Adopt(std::unique_ptr<TFWindowModel> window) {
    return *mOwnedWindows.emplace_back(std::move(window));
}

void TFSession::RunOpenScripts(TFWindowModel& window, bool isFirstWindow) {
    TFFileUser& file = window.GetFileUser();
    if (!file.HasStateFlag(TFFileUser::kOpenScriptsAllowed) || window.IsInMode(UserMode::kLayout)) return;
    const DocumentPrefs prefs = file.GetPreferences();
    if (prefs.firstWindowOpenScript.empty() && prefs.windowOpenScript.empty()) return;
    if (!GetScriptRuntime().AllowFileTriggers(file, true)) return;
    if (isFirstWindow && !prefs.firstWindowOpenScript.empty()) {
        StartFileScript(window, prefs.firstWindowOpenScript, TriggerEvent::kOnFirstWindowOpen, TriggerFlag::kNone);
    }
    if (!prefs.windowOpenScript.empty()) {
        StartFileScript(window, prefs.windowOpenScript, TriggerEvent::kOnWindowOpen, TriggerFlag::kNone);
    }
}

std::unique_ptr<TFWindowModel> TFSession::CreateWindowObject(TFFileUser& file, const HBAbstractKey& layout,
                                                             const unistring* name, const CoordRect* rect,
                                                             DocWndAdvancedStyle style, TFWindowModel* cardParent) {
    return std::make_unique<TFWindowModel>(file, layout, name, rect, style, cardParent);
}

std::unique_ptr<TFWindowModel> TFSession::CreateWindowObject(const TFWindowModel& source, const HBAbstractKey& layout,
                                                             const unistring* name, const CoordRect* rect,
                                                             DocWndAdvancedStyle style, TFWindowModel* cardParent) {
    return std::make_unique<TFWindowModel>(source, layout, name, rect, style, cardParent);
}

void TFSession::PreSetupWindowPlatformStyle(TFWindowModel& window, DocWndAdvancedStyle style, TFWindowModel* parent,
                                            const CardWindowOptions* cardOptions) {
    window.PreSetupWindowPlatformStyle(parent, cardOptions);
    const ExclusiveLockHolder lock(mWindowLock);
    if (style & WindowStyle::kDialog) mModalWindowIDs.push_back(window.GetWindowID());
}

void TFSession::SetupWindowPlatformStyle(TFWindowModel& window) { window.SetupWindowPlatformStyle(); }

// Closing windows

DBError TFSession::CloseWindow(TFWindowModel& window, bool closeFile) {
    if (window.IsReallyClosing()) return {};
    if (TFWindowModel* card = window.GetChildCardWindow()) {
        const DBError error = CloseWindow(*card, closeFile);
        if (error == Error::kDeferredByTrigger) return DeferClose(window);
        if (error && error != Error::kInUse) return error;
    }

    const std::shared_ptr<TFFileUser> file = window.GetFileUser().GetShared();
    if (DBError error = PrepareToClose(window)) {
        if (error == Error::kDeferredByTrigger) return DeferClose(window);
        file->ClearStateFlags(TFFileUser::kClosing | TFFileUser::kCommitBeforeClose);
        return error;
    }
    DiscardWindow(window);
    OnWindowListChanged();
    return closeFile && file->NoMoreWindow() ? CloseFileUser(file) : DBError();
}

DBError TFSession::DeferClose(TFWindowModel& window) {
    const bool isLast = window.GetFileUser().NoMoreWindow(&window);
    GetScriptRuntime().CaptureTriggerAction(std::make_unique<CloseWindowTrigger>(isLast, window.GetWindowID()), nullptr,
                                            true);
    return Error::kDeferredByTrigger;
}

DBError TFSession::PrepareToClose(TFWindowModel& window) {
    if (DBError error = window.OnCloseWindow()) return error;
    if (!window.HasTriggerFlags(TriggerFlag::kWindowClose) && !window.IsInMode(UserMode::kLayout)) {
        if (DBError error = PerformOnCloseScript(window, TriggerEvent::kOnWindowClose)) return error;
    }
    if (!window.GetFileUser().NoMoreWindow(&window) || window.HasTriggerFlags(TriggerFlag::kLastWindowClose)) return {};
    return PerformOnCloseScript(window, TriggerEvent::kOnLastWindowClose);
}

DBError TFSession::PerformOnCloseScript(TFWindowModel& window, uint16_t event) {
    TFFileUser& file = window.GetFileUser();
    if (!IsUsable(file)) return {};
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    const bool isLast = event == TriggerEvent::kOnLastWindowClose;
    const HBAbstractKey script =
        isLast ? file.GetPreferences().lastWindowCloseScript : file.GetPreferences().windowCloseScript;

    // Leaving the record may just have queued the transaction script, which needs the file.
    if (!isLast && script.empty() && file.NoMoreWindow(&window)) {
        if (TriggerState* state = FindTransactionTrigger(runtime, window)) {
            state->Init(window);
            return Error::kDeferredByTrigger;
        }
    }
    if (!file.HasStateFlag(TFFileUser::kCloseScriptPending)) return {};
    if (isLast) file.ClearStateFlags(TFFileUser::kCloseScriptPending);
    if (script.empty() || !runtime.AllowFileTriggers(file, true)) return {};
    const TriggerFlags flags = isLast ? TriggerFlag::kLastWindowClose : TriggerFlag::kWindowClose;
    return StartFileScript(window, script, event, flags) ? Error::kDeferredByTrigger : Error::kNone;
}

void TFSession::DiscardWindow(TFWindowModel& window) {
    GetScriptRuntime().OnCloseWindow(window);
    OnReallyClosingWindow(window);
    RemoveWindow(window);
    {
        const ExclusiveLockHolder lock(mWindowLock);
        std::erase(mModalWindowIDs, window.GetWindowID());
    }
    mFilters.ForgetWindow(window);
    DeleteWindow(window);
}

void TFSession::OnReallyClosingWindow(TFWindowModel& window) { window.OnReallyClosingWindow(); }

void TFSession::DeleteWindow(TFWindowModel& window) {
    {
        const ExclusiveLockHolder lock(mWindowLock);
        std::erase(mWindowOrderSnapshot, &window);
    }
    const auto owned = std::ranges::find(mOwnedWindows, &window, &std::unique_ptr<TFWindowModel>::get);
    if (owned == mOwnedWindows.end()) return;
    const std::unique_ptr<TFWindowModel> doomed = std::move(*owned);
    mOwnedWindows.erase(owned);
}

// Closing files

DBError TFSession::CloseFileUser(const FileUserPtr& file) {
    DBData* result = FindScriptRuntime() ? FindScriptRuntime()->GetScriptResult() : nullptr;
    if (result && result->GetFileUser() == file.get()) result->SetFileUser(nullptr);
    return DBSession::CloseFileUser(file);
}

DBError TFSession::DestroyFileUser(DBFileUser& user) {
    const std::shared_ptr<TFFileUser> file = AsEngineFile(user).GetShared();
    const DBError error = TryDestroyFile(*file);
    if (error == Error::kDeferredByTrigger) {
        GetScriptRuntime().CaptureTriggerAction(std::make_unique<CloseFileTrigger>(*file), nullptr, true);
    }
    return error;
}

DBError TFSession::TryDestroyFile(TFFileUser& file) {
    if (DBError error = file.CloseAllWindows(true)) return error;
    if (!file.NoMoreWindow()) return {};
    if (file.IsHosted()) {
        TerminateReconnectDeadFiles();
        mNextReconnectAttempt = std::chrono::steady_clock::now();
    }
    file.SetStateFlags(TFFileUser::kOpenScriptsAllowed);
    const DBError committed =
        file.HasStateFlag(TFFileUser::kCommitBeforeClose) ? file.CommitAllWindows(true) : DBError();
    file.ClearStateFlags(TFFileUser::kClosing | TFFileUser::kCommitBeforeClose);
    if (committed) return committed;

    if (ScriptRuntimeBase* runtime = FindScriptRuntime()) runtime->OnCloseFile(file);
    MarkReferencedFiles(nullptr);
    if (file.HasStateFlag(TFFileUser::kReferenced) && !IsGivenUp(file)) return Error::kInUse;

    const bool wasDead = mDeadFileUsers.remove(&file);
    if (wasDead) {
        TerminateReconnectDeadFiles();
        WaitForReconnectDeadFiles();
    }
    file.SaveState();
    if (mPDFDocuments.owner == &file) mPDFDocuments = {};
    const DBError closed = DBSession::DestroyFileUser(file);
    if (wasDead) UpdateFileUsersReconnectState(nullptr);
    CloseUnreferencedFiles();
    return closed;
}

DBError TFSession::CloseAllFileUsers() {
    CloseAllDeadFileUsers(true);
    const DBError error = DBSession::CloseAllFileUsers();
    if (error == Error::kDeferredByTrigger) {
        GetScriptRuntime().CaptureTriggerAction(std::make_unique<CloseAllFilesTrigger>(*this), nullptr, true);
    }
    return error || mDeadFileUsers.empty() ? error : Error::kInUse;
}

void TFSession::CloseAllDeadFileUsers() { CloseAllDeadFileUsers(true); }

void TFSession::CloseAllDeadFileUsers(bool all) {
    for (const FileUserPtr& file : mDeadFileUsers.lock_all()) {
        if (all || AsEngineFile(*file).HasStateFlag(TFFileUser::kClosing)) CloseFileUser(file);
    }
}

void TFSession::MarkReferencedFiles(const TFWindowModel* closing) {
    const std::vector<FileUserPtr> files = LockAll(GetAllFileUsers());
    for (const FileUserPtr& file : files) AsEngineFile(*file).ClearStateFlags(TFFileUser::kReferenced);
    for (const FileUserPtr& file : files) {
        if (!AsEngineFile(*file).NoMoreWindow(closing)) MarkReferenced(AsEngineFile(*file));
    }
}

void TFSession::CloseUnreferencedFiles() {
    if (mClosingUnreferencedFiles) return;
    const ScopedSetter guard(mClosingUnreferencedFiles, true);
    const auto isReferenced = [](DBFileUser& file) { return AsEngineFile(file).HasStateFlag(TFFileUser::kReferenced); };
    for (const FileUserPtr& file : GetOpenFileUsers()) {
        if (isReferenced(*file) || (FindScriptRuntime() && FindScriptRuntime()->IsFileInRuntimeStack(*file))) continue;
        AsEngineFile(*file).SetStateFlags(TFFileUser::kClosing);
    }
    for (const FileUserPtr& file : mDeadFileUsers.lock_all()) {
        if (!isReferenced(*file)) CloseFileUser(file);
    }
}

void TFSession::InitiateCloseOfFileUserAndRelated(const FileUserPtr& file,
                                                  const std::vector<std::weak_ptr<DBFileUser>>& others) {
    if (!file) return;
    std::vector<FileUserPtr> candidates = LockAll(GetAllFileUsers());
    std::ranges::copy(LockAll(others), std::back_inserter(candidates));

    std::set<FileUserPtr> tied{file};
    const auto isTied = [&](const FileUserPtr& other) { return tied.contains(other); };
    for (size_t before = 0; before != tied.size();) {
        before = tied.size();
        for (const FileUserPtr& candidate : candidates) {
            const std::vector<FileUserPtr> referenced = candidate->GetReferencedFiles().lock_all();
            if (!isTied(candidate) && std::ranges::none_of(referenced, isTied)) continue;
            tied.insert(candidate);
            tied.insert(referenced.begin(), referenced.end());
        }
    }
    for (const FileUserPtr& user : tied) {
        TFFileUser& doomed = AsEngineFile(*user);
        doomed.SetStateFlags(TFFileUser::kClosing);
        doomed.GetReconnectSubject().Set(TFFileUser::ReconnectState::kNotReconnecting);
        doomed.SetAuthenticationStatus(DBFileUser::AuthenticationStatus::kNone);
        doomed.Disconnect({}, false);
        doomed.FlushCachedMembers();
    }
}

}  // namespace Zelto
