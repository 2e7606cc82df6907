#include "engine/runtime/SMScriptRuntime.h"

#include <algorithm>
#include "basekit/process/Debug.h"
#include "basekit/thread/Thread.h"
#include "engine/runtime/SMSession.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

constexpr char16_t kScriptKeyMark = 0xE007;
constexpr double kUnattendedPauseSeconds = 0.1;
/// So that an abort is noticed soon.
constexpr double kLongestSleepMillis = 100;

}  // namespace

SMScriptRuntime::SMScriptRuntime(SMSession& session) : ScriptRuntimeBase(session), mHeadlessSession(session) {}

unistring SMScriptRuntime::EncodeScriptKey(const HBAbstractKey& script) {
    return unistring::NumToString(script.GetSerialKeyValue()) + kScriptKeyMark;
}

HBAbstractKey SMScriptRuntime::ConvertScriptNameToKey(const TFFileUser& file, const unistring& name) {
    const TFScriptCatalog& scripts = file.GetScriptCatalog();
    HBAbstractKey key;
    if (name.size() < 2 || name.back() != kScriptKeyMark) return scripts.GetKeyByName(name, key) ? key : KNull;
    const int64_t serial = name.substr(0, name.size() - 1).StringToNum();
    if (serial > 0 && serial <= UINT32_MAX) key = HBAbstractKey::FromSerial(serial);
    return !key.empty() && scripts.MemberExists(key) ? key : KNull;
}

SMScriptRuntime::ScriptTurn SMScriptRuntime::TakeScriptTurn(Error& refused) {
    // The runtime's stack is the script's until it ends, also while it lets go of the session: another thread's
    // script waits for it first, holding nothing, and requests of the data API wait for the session.
    ScriptTurn turn;
    if (mScriptTurn.TryGrab()) {
        turn.runtime = std::unique_lock(mScriptTurn, std::adopt_lock);
    } else {
        // The runtime is taken before the session, never while holding it: a script that has the runtime and has let
        // go of the session needs the session back to end. A caller that holds the session lets go of it meanwhile.
        const DBSession::OutsideWork waiting(mHeadlessSession);
        turn.runtime = mHeadlessSession.HoldTurn(mScriptTurn, &refused);
    }
    if (turn.runtime.owns_lock()) turn.work = mHeadlessSession.HoldWork(&refused);
    if (!turn.work.owns_lock()) turn.runtime = {};
    return turn;
}

DBError SMScriptRuntime::ExecuteScript(TFFileUser& file, const unistring& scriptName, const unistring& parameter,
                                       unistring* result) {
    Error refused;
    const ScriptTurn turn = TakeScriptTurn(refused);
    if (!turn.IsHeld()) return refused;
    TFWindowModel* window = file.GetDefaultWindow();
    if (!window) return Error::kWindowMissing;
    const HBAbstractKey script = ConvertScriptNameToKey(file, scriptName);
    if (script.empty()) return Error::kScriptMissing;

    auto value = parameter.empty() ? nullptr : std::make_unique<DBData>(DBData::FromText(parameter, file.GetLocale()));
    ScriptStackElementScript* frame = nullptr;
    if (DBError error = CallScript(*window, script, std::move(value), 0, false, nullptr, &frame)) return error;
    mRunnerFrame = frame->GetStackID();
    CompleteScript(result);
    return GetLastError() == Error::kUserCanceled && !IsServerAbort() ? Error::kCommandUnknown : GetLastError();
}

void SMScriptRuntime::CompleteScript(unistring* result) {
    mResult = result;
    while (IsBusy()) mHeadlessSession.Idle();
    // For what was deferred behind the last script.
    if (!IsServerAbort()) mHeadlessSession.Idle();
    mResult = nullptr;
    mRunnerFrame = 0;
}

bool SMScriptRuntime::IsServerAbort() const { return mHeadlessSession.IsAbortRequested(); }

double SMScriptRuntime::GetPauseTime() const {
    const double seconds = ScriptRuntimeBase::GetPauseTime();
    return seconds == kIndefinitePause ? kUnattendedPauseSeconds : seconds;
}

void SMScriptRuntime::OnIdle() {
    if (IsRunning() && GetFileUser() && !GetFileUser()->IsOpen()) {
        Debug::Print(Debug::kDiagnostics)
            << "SMScriptRuntime::OnIdle - file is running and is about to close - kFileMissing";
        SetLastError(Error::kFileMissing, false, false);
        ExitStackFrame(true, true);
    }
    ScriptRuntimeBase::OnIdle();
    if (IsPausedByScript() || IsWaitingForStep()) WaitOutPause();
}

void SMScriptRuntime::WaitOutPause() {
    if (IsServerAbort()) {
        Debug::Print(Debug::kScriptErrors) << "SMScriptRT::OnIdle session aborting paused script.";
        return AbortScript();
    }
    const double left = IsWaitingForStep() ? 1 : GetPauseTime() * 1000 - GetPauseStart().ElapsedMillis();
    if (left > 0) Thread::Sleep(static_cast<uint32_t>(std::clamp(left, 1.0, kLongestSleepMillis)));
}

DBError SMScriptRuntime::DispatchStep(bool&) {
    switch (GetCurrentStepID()) {
        case StepId::kExitApplication: return GetSession().CloseAllFileUsers();
        case StepId::kPauseResumeScript: DoPauseResume(); return {};
        case StepId::kRelogin: GetSession().ProcessNotifications(); return Error::kCommandUnknown;
        default: return Error::kCommandUnknown;
    }
}

bool SMScriptRuntime::OnFinalScriptResult(const DBData& value) {
    if (!GetCurrentStackFrame() || GetCurrentStackFrame()->GetStackID() != mRunnerFrame) return false;
    mRunnerFrame = 0;
    if (mResult) *mResult = value.GetAsUnistring();
    return true;
}

void SMScriptRuntime::CheckError(const DBError& error) {
    if (!error || !IsScriptVisibleError(error)) return;
    const DBError mapped = MapError(error);
    // Once a call has been refused for want of stack, so is every call that the scripts make as they unwind: the log
    // names the first.
    if (mapped == Error::kOutOfMemory && GetCurrentStepID() == StepId::kPerformScript &&
        GetModel().GetCallsRefusedForStack() > 1) {
        return;
    }
    const unistring detail = DescribeStepErrorDetail(mapped);
    mHeadlessSession.LogOrCountError(mapped.GetNumber(),
                                     DescribeCurrentStep() + (detail.empty() ? unistring() : u": " + detail));
    if (mapped == Error::kCommandUnknown && AllowsAbort() && !IsStartPending()) {
        AbortScript();
        SetMasterTriggerSwitch(false);
    }
}

unistring SMScriptRuntime::DescribeCurrentStep() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    const ScriptStepListIter* steps = GetCurrentStepList();
    const unistring parts[] = {
        frame ? frame->GetFileUser()->GetPath().GetBasename() : unistring(),
        frame ? frame->GetName() : unistring(),
        unistring::NumToString(steps && steps->GetCurrentStep() ? steps->GetCurrentIndex() + 1 : 0),
        GetCurrentStep().GetName(),
    };
    return unistring::Join(parts, u" : ");
}

}  // namespace Zelto
