// What a window does in idle time, and the scripts that it runs when asked to.

#include "basekit/process/Debug.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"

namespace Zelto {
namespace {

// RunServerCallback, RunNotificationCallback and RunTimerIfDue report these three under an error
// of their own; other errors end in those methods without a message.
bool IsScriptOutOfReach(const DBError& error) {
    return error == Error::kNoPrivilege || error == Error::kFileMissing || error == Error::kScriptMissing;
}

/// The third line of a notification's parameter tells whether the application was in front.
unistring MarkAsInForeground(const unistring& parameter) {
    constexpr size_t kForegroundLine = 2;
    std::vector<unistring> lines = parameter.Tokenize(u"\n\r");
    // Text with fewer than three lines, or whose third line is not "0", comes back unchanged.
    // Otherwise "a\nb\n0" becomes "a\nb\n1\n", with a line feed at the end.
    if (lines.size() <= kForegroundLine || lines[kForegroundLine] != u"0") return parameter;
    lines[kForegroundLine] = u"1";
    return unistring::Join(lines, u"\n") + u'\n';
}

}  // namespace

void TFWindowModel::OnIdle(bool busy) {
    // The reload comes first, so that scripts started below meet the new layout.
    if (!busy && NeedLayoutReload()) LoadLayout(mReloadClearsSelection);
    // A lambda and not a stored value, because a script run by one step can change the mode or the
    // active window before the next step asks.
    const auto mayRunScript = [this] { return !IsInMode(UserMode::kLayout) && IsValidActiveDocWindow(); };
    if (OKToRunPSOSCallbackScriptTrigger(busy)) {
        // One idle call takes at most one entry from each queue; the others wait for later calls.
        if (!mServerCallbacks.empty() && mayRunScript()) RunServerCallback();
        if (!mNotificationCallbacks.empty() && mayRunScript()) {
            RunNotificationCallback();
            UpdateFoundSetOrder();
        }
    }
    // Asked only after the callbacks, so a callback script that is still running or paused holds
    // the timer back.
    if (OKToFireWindowTrigger(busy)) {
        if (HasOnTimer() && !HasTriggerFlags(TriggerFlag::kTimer) && mayRunScript()) RunTimerIfDue();
        UpdateFoundSetOrder();
    }
}

void TFWindowModel::RunServerCallback() {
    // The entry is copied, as pop_front destroys the original, and it leaves the queue before the
    // script runs, so a nested idle call cannot run it twice.
    const ReadyPSOSCallback ready = mServerCallbacks.front();
    mServerCallbacks.pop_front();
    const DBError error = StartTriggerScript(*this, TriggerEvent::kOnCallback, TriggerFlag::kServerCallback,
                                             [&](std::unique_ptr<TriggerState> state) {
                                                 return GetScriptRuntime().ResolveCallbackScriptFileAndCallScript(
                                                     *this, ready.second, ready.first, std::move(state));
                                             });
    if (IsScriptOutOfReach(error)) mSession.HandleError(Error::kServerCallbackMissing);
}

void TFWindowModel::RunNotificationCallback() {
    const auto [identifier, callback] = mNotificationCallbacks.front();
    mNotificationCallbacks.pop_front();
    // OnAsyncScriptCompleted is asked first and so hears of each notification. The method stops
    // early only if that returns true and the callback has neither a file reference nor a real
    // script key.
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    // A step that only waited for the answer names no script.
    if (runtime.OnAsyncScriptCompleted(identifier) && callback.fileReference.empty() &&
        !callback.script.IsRealSerialKey())
        return;
    const unistring text = IsInForeground() ? MarkAsInForeground(callback.parameter) : callback.parameter;
    const DBError error = runtime.ResolveScriptFileAndCallScriptWParamData(
        *this, callback.fileReference, callback.script, std::make_unique<DBData>(DBData::FromText(text)), nullptr);
    if (IsScriptOutOfReach(error)) mSession.HandleError(Error::kNotificationCallbackMissing);
}

void TFWindowModel::RunTimerIfDue() {
    // The division is in floating point, so parts of a second count: with an interval of 1.5, 1400
    // ms still waits and 1500 ms runs.
    if (mTimer.lastRun.ElapsedMillis() / 1000.0 < mTimer.seconds) return;
    const DBError error = StartTriggerScript(
        *this, TriggerEvent::kOnTimer, TriggerFlag::kTimer, [&](std::unique_ptr<TriggerState> state) {
            return GetScriptRuntime().ResolveScriptFileAndCallScript(*this, mTimer.fileReference, mTimer.script,
                                                                     mTimer.parameter.get(), std::move(state));
        });
    if (IsScriptOutOfReach(error)) {
        Debug::Print(Debug::kDiagnostics) << "TFWindowIdle::OnIdle = errorResult: " << error << " - kFileMissing";
        mSession.HandleError(Error::kTimerScriptMissing);
    }
    // Set after a failed start too, so a missing script is reported once per interval and not on
    // each idle call.
    mTimer.lastRun = Tick::Now();
}

void TFWindowModel::UpdateFoundSetOrder() {
    // The order is left alone while a transaction is open, and the view hears of it only if
    // UpdateOrder says that something changed.
    if (mFoundSet && !GetTransaction(true).IsOpen() && mFoundSet->UpdateOrder())
        OnRowSetChange(mFoundSet, false, false);
}

void TFWindowModel::SetOnTimer(const HBAbstractKey& fileReference, const HBAbstractKey& script,
                               RefCountedObjPtr<DBCalcFormula> parameter, double seconds) {
    // As a file reference KUnknown is the window's own file, as KNull is.
    const HBAbstractKey& file = fileReference == KUnknown ? KNull : fileReference;
    // Without a positive interval and a real script key the file reference becomes KUnknown, which
    // no working timer has. The clock starts now, so the first run comes a full interval later.
    mTimer = {seconds > 0 && script.IsRealSerialKey() ? file : KUnknown, script, std::move(parameter), seconds,
              Tick::Now()};
}

bool TFWindowModel::IsConnected() const {
    const auto isInReach = [](const TFWindowModel& window) {
        return window.mFile->GetReconnectState() == TFFileUser::ReconnectState::kConnected;
    };
    // A child card must be connected as well, since its file may be a different one.
    return isInReach(*this) && (!mChildCard || isInReach(*mChildCard));
}

bool TFWindowModel::OKToFireWindowTrigger(bool busy) const {
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    return !busy && !runtime.IsRunning() && !runtime.IsStartPending() && !runtime.IsPaused() && IsConnected();
}

// The script runtime is not consulted here, so callbacks, unlike the timer, may start while
// another script runs or is paused.
bool TFWindowModel::OKToRunPSOSCallbackScriptTrigger(bool busy) const { return !busy && IsConnected(); }

DBError TFWindowModel::CallScript(const unistring& name, std::unique_ptr<DBData> parameter, const unistring& option) {
    HBAbstractKey script;
    if (name.empty() || !mFile->GetScriptCatalog().GetKeyByName(name, script)) return Error::kScriptMissing;
    uint16_t state = 0;
    // Option2State gives two results: it fills `state` and returns whether the call is to be
    // queued.
    const bool queueBehind = ScriptRuntimeBase::Option2State(option, state);
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    ScriptStackElementScript* frame = nullptr;
    if (DBError error = runtime.CallScript(*this, script, std::move(parameter), state, queueBehind, nullptr, &frame)) {
        return error;
    }
    // Full access passes on only if the call handed back a frame and the runtime's current script
    // has it.
    if (const TFScript* caller = runtime.GetScript(); frame && caller && caller->RunsWithFullAccess()) {
        frame->SetParentRunWithFullAccess(true);
    }
    return {};
}

}  // namespace Zelto
