/*
 * Receives an answer text, turns it into a value and, while a script is running, hands it to the
 * script runtime of the window with the given ID, as a variable or as a field value. The ID of the
 * step that asked then decides whether the window is updated and whether the web script call may
 * follow.
 */
#include "engine/runtime/ai/LLMResultCallback.h"

#include "basekit/process/ApplicationInfo.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepId.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

// The step number travels through the kit as a plain short, so it is turned back into a StepId
// here. An answer for any other step gets no redraw, no cleared selection and no web script call.
bool IsChatStep(short stepId) {
    const auto id = static_cast<StepId>(stepId);
    return id == StepId::kLLMRequest || id == StepId::kRAGSpace || id == StepId::kLLMRequestWithTools;
}

}  // namespace

DBError gSyncLLMCallback(DBFileUser* file, int windowId, const unistring& text, const unistring& variableName,
                         const DBFieldSpec& field, DBRecordCursor& /*cursor*/, bool performWebScript, short stepId,
                         bool flagA, bool flagB) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    // A file that is not a TFFileUser makes the cast null and ends in the same error as an unknown
    // window ID.
    TFWindowModel* window = engineFile ? engineFile->GetWindowByID(static_cast<uint32_t>(windowId)) : nullptr;
    if (!window) return Error::kWindowMissing;
    DBData value;
    value.SetAsText(text, *file);

    ScriptRuntimeBase& runtime = window->GetScriptRuntime();
    const bool scriptRuns = runtime.GetCurrentStackFrame() != nullptr;
    const bool chat = IsChatStep(stepId);
    DBError error;
    if (!variableName.empty() && scriptRuns) {
        error = runtime.SetVariable(variableName, field.GetRepetition(), value, true);
    } else {
        // An embedding goes into a container field in its binary form; any other text stays text.
        if (DBField(*file, field).GetDataType() == DBDataType::kContainer) {
            DBData binary;
            // The conversion writes to a separate value, so when it fails, `value` still holds the
            // text and that is what gets stored.
            if (!DBEmbeddingConverter::ConvertTextEmbeddingToBinary(value, binary)) value = std::move(binary);
        }
        if (scriptRuns) error = runtime.InternalSetField(*window, field, value, true);
        if (chat) {
            // A browser's page is redrawn by its host, when the kit asks for it.
            if (ApplicationInfo::GetApplicationType() != ApplicationType::kWebClient) {
                window->RefreshWindow(false, false, true);
            } else if (flagA) {
                window->RefreshWebClientWindow(true);
            }
            window->GetActive().DoSetSelection(-1, -1);
        }
    }
    // This check stands outside both branches, so the call is also made after an answer that went
    // into a variable.
    if (chat && performWebScript) return runtime.RunDoPerformWebScriptInLLMRequestCallback(flagB, flagA);
    return error;
}

}  // namespace Zelto
