#include "engine/runtime/ScriptRuntimeBase.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/hosting/RCPerformScriptOnHost.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/CallbackScripts.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// Calling a script of any file: from a step, on the host, or on behalf of a trigger, a timer or a callback.

namespace {

namespace Option = StepFlag::PerformScript;

namespace Slot = StepSlot::PerformScript;
namespace TimerSlot = StepSlot::InstallTimerScript;

constexpr size_t kMaxScriptNameLength = 254;

std::atomic<uint32_t> gLastCallbackID = 0;

/// "Script", or "Data Source::Script". What is not found leaves its key KNull, for the call to fail on.
DBError FindScriptByName(TFFileUser& ownFile, unistring name, HBAbstractKey& fileReference, HBAbstractKey& script) {
    fileReference = script = KNull;
    if (name.empty()) return Error::kScriptMissing;
    std::shared_ptr<DBFileUser> file = ownFile.GetSharedPtr();
    HBAbstractKey key;
    if (const size_t separator = name.find(u"::"); separator != unistring::npos) {
        const unistring source = name.substr(0, separator);
        name.erase(0, separator + 2);
        if (name.size() > kMaxScriptNameLength) return Error::kInvalidName;
        if (!source.empty()) {
            if (!ownFile.GetFileRefCatalog().GetKeyByName(source, key)) return {};
            if (Error error = DBFileReference(ownFile, key).GetReferencedFileUser(file)) return error;
            fileReference = key;
        }
    }
    if (file && static_cast<TFFileUser&>(*file).GetScriptCatalog().GetKeyByName(name, key)) script = key;
    return {};
}

DBError FindScriptByCalculation(ScriptRuntimeBase& runtime, int16_t slot, HBAbstractKey& fileReference,
                                HBAbstractKey& script) {
    DBData name;
    if (runtime.SolveCalculation(name, slot)) name.Clear();
    return FindScriptByName(*runtime.GetFileUser(), name.GetAsUnistring(), fileReference, script);
}

/// What the running step asks to be performed.
struct ScriptCall {
    DBError Resolve(ScriptRuntimeBase& runtime) {
        caller = runtime.GetWindow(true);
        if (!caller) return Error::kFileMissing;
        HBAbstractKey fileReference;
        if (DBError error = runtime.GetPerformScriptFileRefKeyScriptKey(fileReference, script)) return error;
        if (DBError error = runtime.WindowFromFileRef(*caller, target, fileReference)) return error;
        parameter = runtime.GetScriptParameter(caller, runtime.GetStepCalculation(Slot::kParameter));
        return {};
    }

    /// The host's answer becomes the result of `frame`.
    DBError SendToHost(ScriptStackElement& frame, bool async, uint32_t callbackUser = 0,
                       uint32_t callbackID = 0) const {
        auto result = std::make_unique<DBData>();
        const Error error = RCPerformScriptOnHost(target->GetFileUser())
                                .Call(script, async, parameter.get(), *result, callbackUser, callbackID);
        frame.SetScriptResult(std::move(result));
        return error;
    }

    TFWindowModel* caller = nullptr;
    TFWindowModel* target = nullptr;
    HBAbstractKey script;
    std::unique_ptr<DBData> parameter;
};

}  // namespace

unistring ScriptRuntimeBase::GetScriptRuntimeAppName() const { return u"Zelto"; }

DBError ScriptRuntimeBase::WindowFromFileRef(TFWindowModel& window, TFWindowModel*& result,
                                             const HBAbstractKey& fileReference) {
    result = &window;
    if (fileReference.empty() || fileReference == KUnknown) return {};
    DBFileReference reference(window.GetFileUser(), fileReference);
    if (reference.IsForeignReference()) {
        result = nullptr;
        SetLastError(Error::kODBCDataSourceUsage, false, false);
        return Error::kODBCDataSourceUsage;
    }
    DBError error;
    OnBeforeWindowChange();
    result = mSession.OpenWindow(reference, true, false, &window, &error);
    OnAfterWindowChange();
    return result || error ? error : Error::kFileMissing;
}

std::unique_ptr<DBData> ScriptRuntimeBase::GetScriptParameter(TFWindowModel* window, DBCalcFormula* calculation) {
    if (!window || !calculation) return nullptr;
    auto parameter = std::make_unique<DBData>();
    window->SolveCalculation(*parameter, calculation, 1, false);
    return parameter;
}

DBError ScriptRuntimeBase::GetPerformScriptFileRefKeyScriptKey(HBAbstractKey& fileReference, HBAbstractKey& script) {
    if (mStep->Has(Option::kByName)) return FindScriptByCalculation(*this, Slot::kName, fileReference, script);
    fileReference = mStep->Has(StepFlag::kFileReference) ? mStep->GetFileReferenceKey(GetStepList()) : KNull;
    script = mStep->GetReferenceKey();
    return {};
}

DBError ScriptRuntimeBase::GetCallbackScriptFileRefKeyScriptKey(HBAbstractKey& fileReference, HBAbstractKey& script) {
    if (!mStep->Has(Option::kCallbackByName)) return {};
    return FindScriptByCalculation(*this, Slot::kCallbackName, fileReference, script);
}

DBError ScriptRuntimeBase::GetCallbackScriptFileRefKeyScriptKey(TFFileUser& file, HBAbstractKey& fileReference,
                                                                HBAbstractKey& script, const unistring& name) {
    return FindScriptByName(file, name, fileReference, script);
}

// The steps

DBError ScriptRuntimeBase::DoPerformScript(bool onServer) {
    const Frame frame = mModel.mCurrentFrame;
    ScriptCall call;
    if (DBError error = call.Resolve(*this)) return error;

    if (onServer) {
        if (Error error = RCPerformScriptOnHost(call.target->GetFileUser()).CheckAvailable(false)) return error;
        const bool async = mStep->Has(Option::kDontWaitForCompletion);
        const DBError error = call.SendToHost(*frame, async);
        if (!async) DBTableMgr::ProcessNotifications(mSession);
        return error;
    }

    uint16_t option = StepChoice::RunningScript::kContinue;
    if (!frame->IsScript())
        option = mStep->GetExternalID() != 0 ? mStep->GetExternalID() : int16_t{StepChoice::RunningScript::kPause};
    const bool hasFullAccess = frame->IsScript() && static_cast<ScriptStackElementScript&>(*frame).RunsWithFullAccess();
    ScriptStackElementScript* called = nullptr;
    if (DBError error =
            CallScript(*call.target, call.script, std::move(call.parameter), option, false, nullptr, &called)) {
        return error;
    }
    called->SetParentRunWithFullAccess(hasFullAccess);
    return {};
}

DBError ScriptRuntimeBase::DoPSOSWithCallback() {
    const Frame frame = mModel.mCurrentFrame;
    ScriptCall call;
    if (DBError error = call.Resolve(*this)) return error;
    TFFileUser& file = call.target->GetFileUser();
    if (Error error = RCPerformScriptOnHost(file).CheckAvailable(true)) return error;

    PSOSCallBackScript callback;
    callback.script =
        mStep->GetScriptKeyWithStorePosition(GetStepList(), Option::kCallbackScript, Slot::kCallbackScript);
    callback.fileReference =
        mStep->GetFileReferenceKeyWithStorePosition(GetStepList(), Option::kCallbackFile, Slot::kCallbackFile);
    GetCallbackScriptFileRefKeyScriptKey(callback.fileReference, callback.script);
    callback.parameter = GetStepCalculation(Slot::kCallbackParameter);
    callback.stepOption = mStep->Has(Option::kCallbackByName);
    callback.control = mStep->GetExternalID();
    callback.runInThisFile = call.target == call.caller;
    if (!callback.runInThisFile) callback.targetFile = call.caller->GetFileUser().GetShared();

    const uint32_t id = ++gLastCallbackID;
    file.AddPSOSCallBackScript(id, callback);
    const DBError error = call.SendToHost(*frame, true, file.GetCallBackFileUserID(), id);
    if (error) file.RemovePSOSCallBackScript(id);
    return error;
}

DBError ScriptRuntimeBase::InstallOnTimerScript() {
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    DBError error = SolveCalculation(mScratch, TimerSlot::kInterval);
    const double seconds = mScratch.GetAsNumber().AsFloat();
    if (!error && seconds <= 0) error = Error::kCommandInvalid;
    if (error) {
        window->SetOnTimer(KUnknown, KUnknown, nullptr, 0);
    } else {
        window->SetOnTimer(mStep->GetFileReferenceKey(GetStepList()),
                           mStep->Has(StepFlag::kScript) ? mStep->GetReferenceKey() : KUnknown,
                           GetStepCalculation(TimerSlot::kParameter), seconds);
    }
    return error;
}

// Triggers, timers and callbacks

DBError ScriptRuntimeBase::ResolveScriptFileAndCallScript(TFWindowModel& window, const HBAbstractKey& fileReference,
                                                          const HBAbstractKey& script, DBCalcFormula* parameter,
                                                          std::unique_ptr<TriggerState> triggerState,
                                                          const DBData* result, const DBError* error, uint16_t option) {
    TFWindowModel* target = nullptr;
    if (DBError failure = WindowFromFileRef(window, target, fileReference)) return failure;
    return CallScript(*target, script, GetScriptParameter(&window, parameter), option, false, std::move(triggerState),
                      nullptr, result, error);
}

DBError ScriptRuntimeBase::ResolveScriptFileAndCallScriptWParamData(TFWindowModel& window,
                                                                    const HBAbstractKey& fileReference,
                                                                    const HBAbstractKey& script,
                                                                    std::unique_ptr<DBData> parameter,
                                                                    std::unique_ptr<TriggerState> triggerState) {
    TFWindowModel* target = nullptr;
    if (DBError error = WindowFromFileRef(window, target, fileReference)) return error;
    return CallScript(*target, script, std::move(parameter), 0, false, std::move(triggerState));
}

DBError ScriptRuntimeBase::ResolveCallbackScriptFileAndCallScript(
    TFWindowModel& window, const HBAbstractKey& fileReference, const HBAbstractKey& script, DBCalcFormula* parameter,
    std::unique_ptr<TriggerState> triggerState, const DBData* result, const DBError* error, uint16_t option) {
    TFWindowModel* target = nullptr;
    if (DBError failure = WindowFromFileRef(window, target, fileReference)) {
        return failure == Error::kUserCanceled ? Error::kFileMissing : failure;
    }
    return CallScript(*target, script, GetScriptParameter(&window, parameter), option, true, std::move(triggerState),
                      nullptr, result, error);
}

DBError ScriptRuntimeBase::ResolveCallbackScriptFileAndCallScript(TFWindowModel& window,
                                                                  const PSOSCallBackScript& callback,
                                                                  const PSOSResult& result,
                                                                  std::unique_ptr<TriggerState> triggerState) {
    return ResolveCallbackScriptFileAndCallScript(window, callback.fileReference, callback.script,
                                                  callback.parameter.get(), std::move(triggerState), result.data.get(),
                                                  &result.error, callback.control);
}

}  // namespace Zelto
