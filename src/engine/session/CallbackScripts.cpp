/*
 * Carries callbacks from the session to a file and on to a window. A server result waits in the
 * session until its file is found, is matched there by callback ID with the registered script, and
 * moves to the ready list of the file that is to run it. A notification needs no registered
 * script: the session's map supplies it by name. Ready callbacks stay in their file until it has a
 * default window. The session's and each file's lists are guarded by mutexes of their own.
 */
#include "engine/session/CallbackScripts.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

// The caller must hold the mutex that guards the list. Without a default window the list is left
// untouched, so a later call can deliver it; otherwise it is emptied in one go and queued in its
// old order.
template <class Callback>
void MoveToDefaultWindow(const TFFileUser& file, std::deque<Callback>& ready) {
    TFWindowModel* window = ready.empty() ? nullptr : file.GetDefaultWindow();
    if (!window) return;
    for (const Callback& callback : std::exchange(ready, {})) window->QueueCallback(callback);
}

}  // namespace

// Defaulted here, where DBCalcFormula is a complete type; the header only declares it.
PSOSCallBackScript::PSOSCallBackScript() = default;
PSOSCallBackScript::PSOSCallBackScript(const PSOSCallBackScript&) = default;
PSOSCallBackScript& PSOSCallBackScript::operator=(const PSOSCallBackScript&) = default;
PSOSCallBackScript::~PSOSCallBackScript() = default;

// In the session

void TFSession::AddPSOSCallbackInfor(uint32_t hostID, RCConnection* connection, uint32_t callbackID,
                                     std::unique_ptr<DBData> result, const DBError& error) {
    const MutexHolder lock(mCallbackMutex);
    mServerResults.push_back({hostID, connection, callbackID, error, std::move(result)});
}

void TFSession::MovePSOSCallbackInforToFileUser() {
    const MutexHolder lock(mCallbackMutex);
    // Takes the whole list out before the loop, so results whose file is not found can be put back
    // without disturbing the iteration. They keep their order. The file takes its own mutex while
    // the session's is held, so code that holds a file's mutex must not wait for this one.
    for (PSOSCallbackInfor& info : std::exchange(mServerResults, {})) {
        if (const FileUserPtr file = GetFileUserRefFromHostID(info.hostID, info.connection)) {
            file->MoveCallBackScriptToPSOSCallBackReadyList(info.callbackID, std::move(info.result), info.error);
        } else {
            mServerResults.push_back(std::move(info));
        }
    }
}

void TFSession::ClearPSOSCallbackInforList() {
    const MutexHolder lock(mCallbackMutex);
    mServerResults.clear();
}

void TFSession::AddWinNotificationInfo(const unistring& name, PlenumLocalNotificationInfo info) {
    const MutexHolder lock(mNotificationMutex);
    // A second entry under the same name replaces the first.
    mNotifications[name.ToUTF8()] = std::move(info);
}

bool TFSession::FindWinNotificationInfo(const std::string& name, PlenumLocalNotificationInfo* info) const {
    const MutexHolder lock(mNotificationMutex);
    const auto found = mNotifications.find(name);
    if (found == mNotifications.end()) return false;
    // Copied out under the lock, so the caller can use it after the entry has changed or gone. A
    // null info asks only whether the name is known.
    if (info) *info = found->second;
    return true;
}

void TFSession::ClearPlenumLocalNotificationInfoMap() {
    const MutexHolder lock(mNotificationMutex);
    mNotifications.clear();
}

// In a file

void TFFileUser::AddPSOSCallBackScript(uint32_t callbackID, const PSOSCallBackScript& script) {
    const MutexHolder lock(mCallbackMutex);
    mWaitingServerCallbacks[callbackID] = script;
}

void TFFileUser::RemovePSOSCallBackScript(uint32_t callbackID) {
    const MutexHolder lock(mCallbackMutex);
    mWaitingServerCallbacks.erase(callbackID);
}

void TFFileUser::MoveCallBackScriptToPSOSCallBackReadyList(uint32_t callbackID, std::unique_ptr<DBData> result,
                                                           const DBError& error) {
    // The lock ends before the callback is handed on, because the target may be this very file and
    // AddReadyCallback locks its mutex again. Extracting the entry lets each registration be used
    // once: a repeated answer, or one whose script was removed, finds nothing and is dropped.
    std::unique_lock lock(mCallbackMutex);
    const auto waiting = mWaitingServerCallbacks.extract(callbackID);
    lock.unlock();
    if (!waiting) return;
    const PSOSCallBackScript& script = waiting.mapped();
    // The target is held weakly, so when that file has gone the callback is dropped along with its
    // result.
    if (const auto target = script.runInThisFile ? GetShared() : script.targetFile.lock()) {
        target->AddReadyCallback(ReadyPSOSCallback{{error, std::move(result)}, script});
    }
}

void TFFileUser::MoveCallBackScriptToLNCallBackReadyList(const std::string& notification, const unistring& parameter) {
    const TFSession* session = GetEngineSession();
    TFSession::PlenumLocalNotificationInfo info;
    if (!session || !session->FindWinNotificationInfo(notification, &info)) return;
    AddReadyCallback(ReadyLNCallback{notification, {info.fileReference, info.script, parameter}});
}

void TFFileUser::AddReadyCallback(const ReadyPSOSCallback& callback) {
    const MutexHolder lock(mCallbackMutex);
    mReadyServerCallbacks.push_back(callback);
}

void TFFileUser::AddReadyCallback(const ReadyLNCallback& callback) {
    const MutexHolder lock(mCallbackMutex);
    mReadyNotificationCallbacks.push_back(callback);
}

void TFFileUser::MoveReadyPSOSCallBackScriptToWindowQueue() {
    const MutexHolder lock(mCallbackMutex);
    MoveToDefaultWindow(*this, mReadyServerCallbacks);
}

void TFFileUser::MoveReadyLNCallBackScriptToWindowQueue() {
    const MutexHolder lock(mCallbackMutex);
    MoveToDefaultWindow(*this, mReadyNotificationCallbacks);
}

// Answers that reach this file afterwards find no waiting script and are dropped, unless it has
// been registered again.
void TFFileUser::ClearPSOSCallBack() {
    const MutexHolder lock(mCallbackMutex);
    mWaitingServerCallbacks.clear();
    mReadyServerCallbacks.clear();
}

void TFFileUser::ClearLNCallBack() {
    const MutexHolder lock(mCallbackMutex);
    mReadyNotificationCallbacks.clear();
}

}  // namespace Zelto
