// Validate Script: a model reviews the listing of chosen scripts.

#include "basekit/core/ErrorString.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/schema/DBField.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/runtime/ai/ModelStepHelpers.h"
#include "engine/script/ScriptDDLGenerator.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

/// What the model is asked when the step gives no words of its own.
constexpr char16_t kReviewInstructions[] =
    u"You review scripts of a database application, listed below one step a line. Point out the steps that are "
    u"faulty or likely to fail, say why, and suggest a fix for each. When a script has no fault, say so.";

}  // namespace

// Checks the step's inputs in the order account and model, scripts, target, and returns the first
// error before any request is made. The script listing is then sent together with the
// instructions. The reply is not handled here: the context carries the target, and
// gSyncLLMCallback is passed along with it.
DBError ScriptRuntimeBase::DoValidateScript(TFWindowModel& window) {
    namespace Slot = StepSlot::ValidateScript;
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    const unistring model = SolveText(StepSlot::LLM::kModel);
    unistring instructions = SolveText(Slot::kInstruction);
    if (accountName.empty() || model.empty()) return Error::kCommandInvalid;
    TFFileUser& file = window.GetFileUser();
    LLMEndpointInfo* account = nullptr;
    if (!file.FindLLMEndpoint(accountName, account)) return ErrorString(Error::kAIAccountMissing, accountName);

    std::vector<HBSerialKey<>> scripts;
    if (mStep->Has(StepFlag::ValidateScript::kScripts)) {
        const TFScriptCatalog& catalog = file.GetScriptCatalog();
        for (const HBAbstractKey& key : mStep->GetScriptsKey(GetStepList(), Slot::kScripts)) {
            // Keys of scripts that no longer exist and of folders are dropped silently. Of three
            // keys, one deleted and one a folder, a single script is reviewed; if none is left,
            // the step fails with kScriptMissing.
            if (catalog.MemberExists(key) && !catalog.IsScriptFolder(key)) scripts.emplace_back(key);
        }
    }
    if (scripts.empty()) return Error::kScriptMissing;

    ModelStep::Target target;
    if (DBError error = ResolveModelTarget(window, target, false)) return error;
    // A target can be unresolved without ResolveModelTarget returning an error, so both outcomes
    // need a check.
    if (target.unresolved) return Error::kFieldMissing;

    TFLLM::LLMPerformContext context;
    context.file = &file;
    context.windowId = static_cast<int>(window.GetWindowID());
    context.stepId = static_cast<short>(StepId::kValidateScript);
    context.type = account->type;
    context.model = model;
    context.key = account->key;
    context.endpoint = account->endpoint;
    context.verify = account->verify;
    context.field = target.field;
    context.variableName = target.variableName;

    // `scripts` is moved from here and must not be read afterwards; the check for an empty list
    // has already been made.
    unistring listing = ScriptsDDLGenerator(file, std::move(scripts)).GetText();
    // The built-in wording steps in only when the step's instruction solves to empty text; it is
    // not added to instructions that were given.
    if (instructions.empty()) instructions = kReviewInstructions;
    // These stay empty: the request takes them as arguments, but this step offers the model no
    // tools, earlier messages or extra parameters.
    unistring messages, tools, toolVariable, parameters;
    DBFieldSpec toolField;
    // The kit's error is the step's as it stands: a request that failed stays 880, an invalid answer 881.
    return TFLLM::TFLLMKit::PerformLLMRequestWithTools(context, listing, instructions, messages, false, nullptr, tools,
                                                       false, toolVariable, toolField, parameters, false,
                                                       TFLLM::PromptActionType::kTools, false, &gSyncLLMCallback);
}

}  // namespace Zelto
