/*
 * Carries out closes that were put off, through either a window or a file. Targets are looked up
 * again at that moment, and a window or file that has gone in the meantime makes the action do
 * nothing. The comparisons recognise a repeated request by its kind and target.
 */
#include "engine/session/CloseTriggers.h"

#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The window passed in only supplies the session; the one to close is found by its ID.
void CloseWindowTrigger::PerformAction(TFWindowModel& window) { CloseIn(window.GetSession()); }

void CloseWindowTrigger::PerformAction(TFFileUser* file) {
    TFSession* session = file ? file->GetEngineSession() : nullptr;
    if (!session) return;
    // Closing the last window this way closes the file itself instead.
    if (mLastWindow) {
        session->CloseFileUser(file->GetSharedPtr());
    } else {
        CloseIn(*session);
    }
}

void CloseWindowTrigger::CloseIn(TFSession& session) const {
    if (TFWindowModel* window = session.FindWindowByID(mWindowID)) window->CloseWindow();
}

bool CloseWindowTrigger::IsTheSameAction(const TriggerAction* other) const {
    const auto* close = dynamic_cast<const CloseWindowTrigger*>(other);
    return close && close->mWindowID == mWindowID;
}

CloseFileTrigger::CloseFileTrigger(const TFFileUser& file) : mFile(file.GetShared()) {}

void CloseFileTrigger::Close() const {
    // The strong reference keeps the file alive until CloseFileUser has returned.
    const std::shared_ptr<TFFileUser> file = mFile.lock();
    if (file && file->GetSession()) file->GetSession()->CloseFileUser(file);
}

bool CloseFileTrigger::IsTheSameAction(const TriggerAction* other) const {
    const auto* close = dynamic_cast<const CloseFileTrigger*>(other);
    return close && close->mFile.lock() == mFile.lock();
}

void CloseAllFilesTrigger::PerformAction(TFWindowModel&) { mSession.CloseAllFileUsers(); }

void CloseAllFilesTrigger::PerformAction(TFFileUser*) { mSession.CloseAllFileUsers(); }

bool CloseAllFilesTrigger::IsTheSameAction(const TriggerAction* other) const {
    return dynamic_cast<const CloseAllFilesTrigger*>(other) != nullptr;
}

}  // namespace Zelto
