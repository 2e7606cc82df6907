#pragma once

#include <string>

#include "basekit/text/unistring.h"
#include "datacore/llm/TFLLMTypes.h"

/// The client of language-model services: the providers it speaks to and what it offers without an account.
namespace Zelto::TFLLM {

/// The prompts that a prompt template can replace.
enum class CustomTemplateType : int32_t {
    kQuery = 0,            ///< Turns a question into an SQL query over the described tables.
    kNaturalLanguage = 1,  ///< Answers the question from the query's result.
    kCreateFind = 2,       ///< Turns a question into find requests.
    kRetrieval = 3,        ///< Answers from the passages of a retrieval space.
};

class TFLLMHelper {
public:
    /// The prompt that the provider is given for that kind of request while no template replaces it. Line breaks are
    /// carriage returns. Needs no account and no network; any thread may call it.
    static unistring GetModelPromptDefaults(LLMType provider, CustomTemplateType kind);

    /// The base URL of a provider's interface, ending in "/"; empty for the custom provider, whose account names its
    /// own, and for the on-device model, which has none.
    static std::string GetDefaultEndpoint(LLMType provider);

    /// Writes a line to the file's AI call log while that is on. Any thread may call it.
    static void LLMLogMessage(const DBFileUser& file, const unistring& text, bool verbose);

    /// The error that a step reports for a failed kit call: 880 and 881 become 882, and every code carries `message`.
    static DBError TFLLMExtendError(const DBError& error, const unistring& message);
    /// `error` with `message` as its text, which also goes to the file's AI call log.
    static DBError TFLLMExtendError(const DBFileUser& file, const unistring& message, const DBError& error);
};

}  // namespace Zelto::TFLLM
