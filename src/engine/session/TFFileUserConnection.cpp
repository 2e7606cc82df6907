// The idle step of an open file, and what becomes of it when it is out of reach.

#include "basekit/process/Debug.h"
#include "datacore/file/DBFile.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/store/DBFileError.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr const char16_t* kConnectionLostReason = u"\x01";

bool IsFinal(TFFileUser::ReconnectState state) {
    return state == TFFileUser::ReconnectState::kNotReconnecting || state == TFFileUser::ReconnectState::kRefused;
}

}  // namespace

void TFFileUser::OnIdle() {
    TFSession* session = GetEngineSession();
    if (!session || !GetFile()) return;
    if (HasStateFlag(kClosing)) {
        if (NoMoreWindow() || !GetScriptRuntime().IsTriggerOnStack()) session->CloseFileUser(GetSharedPtr());
    } else if (const std::shared_ptr<RCConnection> connection = GetConnection();
               connection && !connection->IsConnected()) {
        Disconnect(kConnectionLostReason, false);
        session->PostError(Error::kConnectionShutDown);
    } else if (!GetFile()->IsHealthy()) {
        Debug::Print(Debug::kWarnings) << "CannotOpenDamagedFile at OnIdle:2006";
        session->HandleError(DBFileError(GetFile()->GetFailure().GetCode(), GetPath()));
        Disconnect({}, false);
    } else {
        MoveReadyPSOSCallBackScriptToWindowQueue();
        MoveReadyLNCallBackScriptToWindowQueue();
    }
}

void TFFileUser::Disconnect(const unistring& reason, bool force) {
    TFSession* session = GetEngineSession();
    const std::shared_ptr<DBFileUser> self = GetSharedPtr();
    if (session && session->FindScriptRuntime()) GetScriptRuntime().OnCloseFile(*this);
    DBFileUser::Disconnect(reason, force);
    if (!session || !GetFile() || !session->GetDeadFileUsers().insert_if_unique(self)) return;
    if (!HasStateFlag(kClosing)) session->UpdateFileUsersReconnectState(this);
    NoteDisconnect();
}

void TFFileUser::DisconnectFromNotify() {
    SetStateFlags(kClosing);
    Disconnect({}, false);
}

bool TFFileUser::ShouldReconnectFile() const {
    return !HasStateFlag(kClosing) && !SuppressReconnect() && !IsFinal(GetReconnectState()) &&
           !FindWindowIf([](TFWindowModel& window) { return window.IsInMode(UserMode::kLayout); });
}

void TFFileUser::HandleReconnectDeadFile(ReconnectState state) {
    mReconnectState.Set(state);
    TFSession* session = GetEngineSession();
    if (!session) return;
    const auto tell = [state, weakFile = std::weak_ptr(GetShared())] {
        const std::shared_ptr<TFFileUser> file = weakFile.lock();
        if (!file || !file->GetEngineSession()) return;
        file->ForEachWindowDo([state](TFWindowModel& window) { window.OnReconnectDeadFile(state); });
        ScriptRuntimeBase* runtime = file->GetEngineSession()->FindScriptRuntime();
        if (IsFinal(state) && runtime && runtime->IsScript() && runtime->GetFileUser() == file.get()) {
            runtime->HaltScript();
        }
    };
    if (!session->PerformFunctionOnRenderThreadIfNeeded(tell)) tell();
}

bool TFFileUser::HasDeadFileInAliasList(const DBFileUser* file) const {
    const TFSession* session = GetEngineSession();
    if (!session) return false;
    if (file) return GetReferencedFiles().find(file) != nullptr;
    return std::ranges::any_of(GetReferencedFiles().lock_all(), [session](const DBSession::FileUserPtr& other) {
        return session->GetDeadFileUsers().find(other.get()) != nullptr;
    });
}

void TFFileUser::NoteDisconnect() { mDisconnectStart = std::chrono::steady_clock::now(); }

void TFFileUser::AddSleepTime(int64_t seconds) {
    if (mDisconnectStart && seconds > 0) *mDisconnectStart -= std::chrono::seconds(seconds);
}

void TFFileUser::OnReconnect() {
    if (!mDisconnectStart) return;
    const auto away = std::chrono::steady_clock::now() - *mDisconnectStart;
    mDisconnectSeconds = std::chrono::duration_cast<std::chrono::seconds>(away).count();
}

void TFFileUser::ClearDisconnectDuration() {
    mDisconnectStart.reset();
    mDisconnectSeconds = 0;
}

}  // namespace Zelto
