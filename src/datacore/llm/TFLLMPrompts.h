#pragma once

// The kit's built-in prompts. A prompt marks the places of request values with macros, which the kit replaces by the
// values before it sends the prompt.

#include "basekit/text/unistring.h"

namespace Zelto::TFLLM {

extern const unistring sSchemaMacro;      ///< ":schema:", the description of the tables
extern const unistring sQuestionMacro;    ///< ":question:", the user's request
extern const unistring sSQLResultsMacro;  ///< ":sql_results:"
extern const unistring sSQLQueryMacro;    ///< ":sql_query:"
extern const unistring sContextMacro;     ///< ":context:", retrieved passages
extern const unistring sDateFormatMacro;  ///< ":date_format:"

extern const unistring LLM_INSTRUCTION_RULES;
extern const unistring OPEN_SOURCE_LLM_INSTRUCTION_RULES;
extern const unistring DEF_QUERYPROMPT_OPENAI;
extern const unistring DEF_QUERYPROMPT_OPENSOURCE;
extern const unistring DEF_NLGPROMPT_OPENAI;
extern const unistring DEF_NLGPROMPT_OPENSOURCE;
extern const unistring DEF_RAG_PROMPT_OPENAI;
extern const unistring DEF_RAG_PROMPT_APPLE;
extern const unistring DEF_RAG_PROMPT_GOOGLE;
extern const unistring DEF_RAG_PROMPT_OPENSOURCE;
extern const unistring DEF_SYSTEM_PROMPT_ANTHROPIC;
extern const unistring LLM_INSTRUCTION_DAPI_PRE;
extern const unistring LLM_OPEN_SOURCE_DAPI;
extern const unistring DEF_SQLFUNCTIONDESC_OPENAI;
extern const unistring FUNC_RETRIEVE_IMAGE_DESP;
extern const unistring FUNC_IMAGE_INFO_DESP_PRE;
extern const unistring sImageInfoTableDsp;
extern const unistring sImageInfoFieldDsp;
extern const unistring DEF_SCRIPT_REVIEW_PROMPT_OPENAI;
extern const unistring DEF_SCRIPT_REVIEW_PROMPT_OPENAI_RETURN_JSON;

inline constexpr const char* kModel_gpt4o = "gpt-4o";
inline constexpr const char* kModel_gpt4o_mini = "gpt-4o-mini";
/// The file name parts of a stored embedding.
inline constexpr const char16_t* kEmbeddingExtension = u".fve";
inline constexpr const char16_t* kEmbeddingPrefix = u"emb_";
/// The request parameter that sets the time-out, in seconds.
inline constexpr const char* sCURLOPT_TIMEOUT = "CURLOPT_TIMEOUT";
/// Parameters of a retrieval prompt that the model is not sent.
inline constexpr const char* custom_params_to_remove_rag_prompt[] = {"similarity_threshold", "num_top_ranked_results"};

/// `prompt` with each macro replaced by its value.
unistring ExpandPromptMacros(unistring prompt, const unistring& schema, const unistring& question,
                             const unistring& context = {}, const unistring& sqlQuery = {},
                             const unistring& sqlResults = {});

}  // namespace Zelto::TFLLM
