/*
 * Checks and lookups that a model step makes around its kit call. Before the call they read the
 * streaming wish, find the account, test the template and fit the modes to the application type;
 * afterwards KitError prepares the error. They keep no state, and results come back through
 * reference parameters.
 */
#include "engine/runtime/ai/ModelStepHelpers.h"

#include <nlohmann/json.hpp>

#include "basekit/core/ErrorString.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"

namespace Zelto::ModelStep {

// Each mode needs both the wish and a fitting application type: kServerTool with both wishes gives
// no streaming but keeps the web script.
Modes ModesFor(bool stream, bool webScript) {
    using enum ApplicationType;
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    const bool streams = type == kDesktop || type == kWebClient || type == kMobile || type == kWebPublishing;
    const bool hasViewers = type != kServer && type != kDataAPI;
    return {stream && streams, webScript && hasViewers};
}

DBError FindAccount(const DBFileUser& file, const unistring& name, Account& account) {
    LLMEndpointInfo* info = nullptr;
    if (!file.FindLLMEndpoint(name, info)) return ErrorString(Error::kAIAccountMissing, name);
    account = {info->type, info->endpoint, info->key, info->verify};
    return {};
}

DBError KitError(const DBError& error) {
    // Only these two errors are extended with a reason, taken from the nested error if there is
    // one; others, including success, pass unchanged.
    if (error != Error::kAIRequestFailed && error != Error::kAIResponseInvalid) return error;
    const unistring reason = error.GetExtendedError() ? error.GetExtendedError()->GetText() : error.GetErrorString();
    return TFLLM::TFLLMHelper::TFLLMExtendError(error, reason);
}

DBError ReadStreamParameter(const unistring& parameters, bool& stream) {
    if (parameters.empty()) return {};
    const nlohmann::json value = nlohmann::json::parse(parameters.ToUTF8(), nullptr, false);
    if (value.is_discarded()) return Error::kAIParametersInvalid;
    // JSON other than an object is accepted and leaves `stream` as the caller set it.
    if (!value.is_object()) return {};
    const auto found = value.find("stream");
    if (found == value.end()) return {};
    if (!found->is_boolean()) return Error::kAIParametersInvalid;
    stream = found->get<bool>();
    return {};
}

DBError CheckAnswerTemplate(const DBFileUser& file, const unistring& name, TFLLM::LLMType type) {
    LLMPromptInfo* promptTemplate = nullptr;
    if (!file.FindLLMTemplate(name, promptTemplate)) return Error::kPromptTemplateMissing;
    // The template must belong to the account's provider, and find request templates are refused.
    if (promptTemplate->type != type || promptTemplate->requestType == TFLLM::RequestType::kFindRequest) {
        return Error::kPromptTemplateMismatch;
    }
    return {};
}

}  // namespace Zelto::ModelStep
