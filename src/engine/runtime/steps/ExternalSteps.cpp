#include "engine/runtime/ScriptRuntimeBase.h"

#include <memory>
#include <optional>

#include "basekit/core/ErrorString.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/addon/PluginHelper.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/impexp/odbc/ExecuteSQL.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/runtime/TargetHelper.h"
#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"

namespace Zelto {

// The steps that hand their work to others: a plug-in's step, a statement for an ODBC data source, and a function of
// the page in a web viewer.

namespace {

/// Where the steps that call a page's function keep its parts.
struct WebScriptSlots {
    int16_t objectName;
    int16_t functionName;
    int16_t parameterCount;
    int16_t firstParameter;
};

WebScriptSlots GetWebScriptSlots(StepId id) {
    switch (id) {
        case StepId::kPerformWebScript: {
            namespace Slot = StepSlot::PerformWebScript;
            return {Slot::kObjectName, Slot::kFunctionName, Slot::kParameterCount, Slot::kFirstParameter};
        }
        case StepId::kLLMRequest:
        case StepId::kLLMRequestWithTools: {
            namespace Slot = StepSlot::LLM;
            return {Slot::kWebViewerName, Slot::kWebViewerFunction, Slot::kWebViewerParameterCount,
                    Slot::kWebViewerFirstParameter};
        }
        default: return {0, 0, 0, 0};
    }
}

/// One call of a page's function by a step, shared by the copies of its completion. When the last of those goes
/// unanswered, the step that waits for it fails.
struct PageCall {
    PageCall(ScriptRuntimeBase& caller, ScriptStackElement* stepFrame) : runtime(caller), frame(stepFrame) {}
    PageCall(const PageCall&) = delete;
    PageCall& operator=(const PageCall&) = delete;
    ~PageCall() {
        if (!answered && wait) runtime.AbandonWait(wait);
    }

    ScriptRuntimeBase& runtime;
    /// It stays alive for the answer, whatever becomes of the stack meanwhile.
    const RefCountedObjPtr<ScriptStackElement> frame;
    /// That of the step, once DoWebCommand has returned without an answer; 0 before.
    uint64_t wait = 0;
    bool returned = false;
    bool answered = false;
    DBError earlyAnswer;
};

bool IsWebViewerObject(const LayoutObject& object) {
    return object.GetType() == LayoutObjectType::kExternal &&
           static_cast<const ExternalLayoutObject&>(object).GetExternalTypeID() == QuadChar::kObjType_Webviewer;
}

}  // namespace

DBError ScriptRuntimeBase::DoExternalScriptStep(TFWindowModel& window) {
    const ScriptStep::ExternalInfo info = mStep->GetExternalInfo(GetStepList());
    size_t count = 0;
    for (size_t i = 0; i < info.parameterKinds.size(); ++i) {
        if (info.parameterKinds[i] != ScriptStep::ExternalInfo::kNone) count = i + 1;
    }

    std::optional<TargetHelper> target;
    if (mStep->Has(StepFlag::PlugIn::kHasTarget)) target.emplace(*this, window);
    const DBFieldSpec field = target ? target->GetFieldSpec() : DBFieldSpec();

    std::vector<DBData> parameters(count);
    for (size_t i = 0; i < count; ++i) {
        const bool flagged = mStep->Has(StepFlag::PlugIn::kFirstParameter << i);
        switch (info.parameterKinds[i]) {
            case ScriptStep::ExternalInfo::kCalculation:
                SolveCalculation(parameters[i], static_cast<int16_t>(i));
                break;
            case ScriptStep::ExternalInfo::kBoolean: parameters[i].SetAsNumber(FixPt(flagged ? 1 : 0)); break;
            case ScriptStep::ExternalInfo::kList: {
                int32_t choice = 0;
                if (flagged) mStep->GetListValue(GetStepList(), static_cast<int16_t>(i), choice);
                parameters[i].SetAsNumber(FixPt(choice));
                break;
            }
            case ScriptStep::ExternalInfo::kNone: break;
        }
    }

    DBExpressionEnv environment(window.GetFileUser());
    environment.tableKey = field.GetTableKey();
    environment.record = &window.GetCursor();
    environment.portalRow = window.GetActive().GetPortalCursor();
    environment.repetition = target ? field.GetRepetition() : int16_t{1};
    environment.inWindow = true;
    DBData result;
    DBError error =
        DBPlugIn::CallRegisterScriptStep(mStep->GetPlugInID(), mStep->GetExternalID(), environment, parameters, result);
    if (error.GetCode() >= Error::kFirstPluginError && error.GetCode() <= Error::kLastPluginError) {
        return ErrorString(error.GetCode(), result.GetAsUnistring());
    }
    if (error || !target) return error;
    return target->Set(result);
}

DBError ScriptRuntimeBase::DoInstallFile(TFWindowModel& window, PluginHelper& helper) {
    DBFieldSpec field;
    if (mStep->Has(StepFlag::kField)) {
        if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    } else {
        if (!window.GetActive().GetField()) return Error::kFieldMissing;
        field = window.GetActive().GetFieldSpec();
    }
    return helper.InstallPlugInFromField(window, field);
}

DBError ScriptRuntimeBase::DoExecuteSQL() {
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    std::unique_ptr<TFTranslationProfile> stored = mStep->GetProfile(GetStepList());
    if (!dynamic_cast<TFODBCConnProfile*>(stored.get())) {
        stored = TFTranslationProfile::Create(window->GetFileUser(), window->GetLayout().GetTableAliasKey(),
                                              KExportOrder, TFTranslationData::FTODBC);
    }
    auto* profile = dynamic_cast<TFODBCConnProfile*>(stored.get());
    if (!profile) return Error::kTranslatorMissing;

    unistring query, user, password;
    DBError error;
    if (mStep->Has(StepFlag::kNoInteract)) {
        query = profile->GetQueryType() == TFODBCConnProfile::QueryType::kCalculation
                    ? SolveText(TFODBCConnProfile::kQuerySlot)
                    : profile->GetQuery();
        if (profile->HasAuthCalc()) {
            user = SolveText(TFODBCConnProfile::kUserNameSlot);
            password = SolveText(TFODBCConnProfile::kPasswordSlot);
        }
    } else {
        error = DoExecuteSQLUI(query, *profile);
        if (profile->HasAuthCalc()) SolveODBCAuthCalc(&window->GetFileUser(), user, password);
    }
    if (error) return error;
    // The source answers from another process, while the session's other work goes on.
    const DBSession::OutsideWork waiting(mSession);
    return ExecuteSQL(*profile, query, user, password);
}

DBError ScriptRuntimeBase::RunDoPerformWebScriptInLLMRequestCallback(bool first, bool second) {
    return DoPerformWebScript(first, second);
}

DBError ScriptRuntimeBase::DoPerformWebScript(bool first, bool second) {
    const WebScriptSlots slots = GetWebScriptSlots(mStep->Id());
    const unistring objectName = SolveText(slots.objectName);
    DBData function;
    SolveCalculation(function, slots.functionName);

    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    if (window->GetLayout().GetLayoutAccess() == DBAccessLevel::kNone) return Error::kNoPrivilege;
    LayoutObjectStore& store = window->GetLayout().GetObjectStore();
    const ActiveObjectBase& active = window->GetActive();
    const LayoutObject* object =
        objectName.empty() && active.IsWebViewer() ? active.GetLayoutObj() : store.FindObjectByName(objectName);
    if (!object) return Error::kLayoutObjectMissing;
    if (!IsWebViewerObject(*object)) return Error::kCommandInvalid;

    WebViewerBase* viewer = nullptr;
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    if (type == ApplicationType::kWebClient || type == ApplicationType::kWebPublishing) {
        DBError ignored;
        viewer = window->GetWebViewer(window->GetCursor(), object, ignored);
    } else {
        viewer = window->GetWebViewerManager().GetInstance(window->GetCursor().GetRecordId(), object);
    }
    if (!viewer) return Error::kCommandInvalid;

    DBDataVect parameters{function};
    const auto count = mStep->GetNumericData<int16_t>(GetStepList(), slots.parameterCount);
    for (int16_t i = 0; i < count; ++i) {
        DBData value;
        SolveCalculation(value, static_cast<int16_t>(slots.firstParameter + i));
        parameters.push_back(value);
    }

    // The page may answer before DoWebCommand returns, long after the step was abandoned, or never when its viewer
    // goes first. Only the first answer to the step that the runtime still waits for ends it.
    const auto call = std::make_shared<PageCall>(*this, GetCurrentStackFrame());
    const bool isModelStep = mStep->Id() == StepId::kLLMRequest || mStep->Id() == StepId::kLLMRequestWithTools;
    const bool wait = isModelStep && !first && second;
    const DBError error = viewer->DoWebCommand(
        WebViewerBase::kRunJavaScript, parameters,
        [call](DBData* result, DBError answer) {
            if (std::exchange(call->answered, true)) return;
            if (call->returned && !call->runtime.IsWaitingFor(call->wait)) return;
            if (call->frame) call->frame->SetWebScriptResult(result ? std::make_unique<DBData>(*result) : nullptr);
            if (!call->returned) {
                call->earlyAnswer = answer;
                return;
            }
            call->runtime.EndMultiStageStep(answer);
        },
        wait);
    call->returned = true;
    if (error) return error;
    if (call->answered) return call->earlyAnswer;
    // A viewer that kept no copy of the completion can never answer, so the step fails now instead of waiting.
    if (call.use_count() == 1) return Error::kCommandInvalid;
    call->wait = GetNextWait();
    return Error::kStepContinues;
}

}  // namespace Zelto
