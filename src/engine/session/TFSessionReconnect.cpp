// Bringing disconnected files back.

#include "basekit/thread/TaskHandler.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {

using ReconnectState = TFFileUser::ReconnectState;

// Only sets the handler's flag and does not wait for the task; WaitForReconnectDeadFiles does
// that. Waiting without this call first lasts as long as the task chooses to run.
void TFSession::TerminateReconnectDeadFiles() {
    if (mReconnectTaskHandler) mReconnectTaskHandler->SetTerminated(true);
}

void TFSession::WaitForReconnectDeadFiles() {
    if (mReconnectTask.valid()) mReconnectTask.get();
}

bool TFSession::SecurityTimeoutsAreInUse() const {
    return (mReconnectEnabled && FilesCanReconnect(mDeadFileUsers)) || DBSession::SecurityTimeoutsAreInUse();
}

// Stops at the first file in any state but kNotReconnecting. The cast is unchecked, so the map may
// hold only non-null TFFileUser objects.
bool TFSession::FilesCanReconnect(const MutexedMap<DBFileUser>& files) {
    return std::ranges::any_of(files.lock_all(), [](const FileUserPtr& file) {
        return static_cast<TFFileUser&>(*file).GetReconnectState() != ReconnectState::kNotReconnecting;
    });
}

// A null deadFile is allowed: the cast keeps it null, the first step is skipped and only the open
// files are gone through.
void TFSession::UpdateFileUsersReconnectState(DBFileUser* deadFile) {
    if (auto* dead = static_cast<TFFileUser*>(deadFile)) {
        dead->HandleReconnectDeadFile(dead->ShouldReconnectFile() ? ReconnectState::kReconnecting
                                                                  : ReconnectState::kNotReconnecting);
    }
    for (const FileUserPtr& user : GetOpenFileUsers()) {
        auto& file = static_cast<TFFileUser&>(*user);
        if (file.GetReconnectState() == ReconnectState::kConnected) {
            if (file.HasDeadFileInAliasList(deadFile)) file.HandleReconnectDeadFile(ReconnectState::kReconnecting);
        } else if (!file.HasDeadFileInAliasList(nullptr)) {
            file.HandleReconnectDeadFile(ReconnectState::kConnected);
            // This only requests the reload, with the selection cleared; each window carries it
            // out later, in idle time.
            file.ForEachWindowDo([](TFWindowModel& window) { window.SetLayoutReload(true, true); });
        }
    }
}

}  // namespace Zelto
