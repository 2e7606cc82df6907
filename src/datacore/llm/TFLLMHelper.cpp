/*
 * Supplies the built-in prompts and base URLs, and the small wrappers that log AI calls and
 * rebuild a failed call's error with the caller's text. The two lookups are plain switches with no
 * shared state and answer an unknown enum value with an empty result. The error wrappers go
 * through ErrorString, so the text handed in travels with the code that is returned.
 */
#include "datacore/llm/TFLLMHelper.h"

#include "basekit/core/ErrorString.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto::TFLLM {

namespace {

constexpr char16_t kQueryPrompt[] =
    u"You write SQL queries for a relational database whose tables are described below.\r"
    u"Answer with one SELECT statement that answers the user's question, and nothing else: no explanation and no "
    u"formatting.\r"
    u"Use only the tables and fields of the description, and put their names in double quotes.\r"
    u"When the question cannot be answered from these tables, answer with an empty text.";

constexpr char16_t kNaturalLanguagePrompt[] =
    u"Answer the user's question in plain language from the result of the query below.\r"
    u"Use only the data of the result. When it holds no rows, say that nothing was found.\r"
    u"Keep the answer short, and do not mention the query or the database.";

constexpr char16_t kCreateFindPrompt[] =
    u"You turn questions into find requests for the table described below.\r"
    u"Answer with a JSON object that has the key \"query\": an array of requests, each an object whose keys are field "
    u"names and whose values are the criteria for those fields. Add the key \"omit\" with the value \"true\" to a "
    u"request whose records are to be left out.\r"
    u"Use only the fields of the description, and answer with the JSON object alone.";

constexpr char16_t kRetrievalPrompt[] =
    u"Answer the user's question from the passages below, which were taken from the documents of a retrieval "
    u"space.\r"
    u"Use only what the passages say. When they do not answer the question, say so.\r"
    u"Keep the answer short, and name the document that it comes from when the passages say which it is.";

}  // namespace

unistring TFLLMHelper::GetModelPromptDefaults(LLMType /*provider*/, CustomTemplateType kind) {
    // Every provider is asked in the same words; a template can word them for one.
    switch (kind) {
        case CustomTemplateType::kQuery: return unistring(kQueryPrompt);
        case CustomTemplateType::kNaturalLanguage: return unistring(kNaturalLanguagePrompt);
        case CustomTemplateType::kCreateFind: return unistring(kCreateFindPrompt);
        case CustomTemplateType::kRetrieval: return unistring(kRetrievalPrompt);
    }
    // Reached only by a value outside the enum, such as one cast from a stored number. The switch
    // has no default label, so a compiler can warn when a new kind gets no case.
    return {};
}

std::string TFLLMHelper::GetDefaultEndpoint(LLMType provider) {
    switch (provider) {
        case LLMType::kOpenAI: return "https://api.openai.com/v1/";
        case LLMType::kAnthropic: return "https://api.anthropic.com/v1/";
        case LLMType::kCohere: return "https://api.cohere.com/v2/";
        case LLMType::kGoogle: return "https://generativelanguage.googleapis.com/v1beta/";
        case LLMType::kAFM:
        case LLMType::kOther: return {};
    }
    return {};
}

void TFLLMHelper::LLMLogMessage(const DBFileUser& file, const unistring& text, bool verbose) {
    file.LLMLogMessage(text, verbose);
}

DBError TFLLMHelper::TFLLMExtendError(const DBError& error, const unistring& message) {
    // Just these two codes are folded into the service error; another code, such as
    // kAIParametersInvalid, keeps its own value. Nothing here tests for success, so call it with a
    // failure in hand.
    const bool kitFailure = error == Error::kAIRequestFailed || error == Error::kAIResponseInvalid;
    return ErrorString(kitFailure ? Error::kAIServiceError : error.GetCode(), message);
}

DBError TFLLMHelper::TFLLMExtendError(const DBFileUser& file, const unistring& message, const DBError& error) {
    // The number goes into the log line but not into the returned text: code 882 with the message
    // "Timeout" logs "Error 882: Timeout" and returns "Timeout". The code is not mapped here,
    // unlike in the overload above.
    file.LLMLogMessage(
        unistring::FromUTF8("Error " + std::to_string(static_cast<int>(error.GetCode())) + ": ") + message, false);
    return ErrorString(error.GetCode(), message);
}

}  // namespace Zelto::TFLLM
