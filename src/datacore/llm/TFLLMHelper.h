#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"

/// The client of language-model services: the providers it speaks to and what it offers without an account.
namespace Zelto::TFLLM {

/// The provider of an AI account or a prompt template. The numbers are stored in steps and written to XML.
enum class LLMType : int32_t {
    kOpenAI = 0,
    kAnthropic = 1,
    kCohere = 2,
    kAFM = 3,
    kGoogle = 4,
    kOther = 20,  ///< Any service that speaks the OpenAI protocol at an endpoint of its own.
};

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
};

}  // namespace Zelto::TFLLM
