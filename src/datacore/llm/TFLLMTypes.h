#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBFileUser;

namespace TFLLM {

/// The provider of an AI account or a prompt template. The numbers are stored in steps and written to XML.
enum class LLMType : int32_t {
    kOpenAI = 0,
    kAnthropic = 1,
    kCohere = 2,
    kAFM = 3,  ///< The platform's own on-device model, which this platform does not have.
    kGoogle = 4,
    kOther = 20,  ///< Any service that speaks the OpenAI protocol at an endpoint of its own.
};

/// What a prompt template is for.
enum class RequestType : int32_t { kSQLQuery = 1, kFindRequest = 2, kRetrieval = 3 };

/// What the kit does with a request.
enum class PromptActionType : int32_t {
    kQuery = 0,          ///< Answers the question from the described tables.
    kQueryDataOnly = 1,  ///< Gives the data that answers it.
    kEmail = 2,
    kGetSQL = 3,    ///< Gives the SQL that the model writes for it.
    kGetDDL = 4,    ///< Gives the description of the tables, and asks no model.
    kTools = 5,     ///< A chat with tools that the script performs.
    kFirstSQL = 6,  ///< Gives the first statement of that SQL.
    kNone = 30,     ///< Sends the prompt as it is.
};

enum class PromptRangeType : int32_t { kDefault = 0 };
enum class PromptReturnType : int32_t { kDefault = 0 };

/// How the kit hands a result text to its caller, on the thread of the kit call and before that call returns. Each
/// call replaces what the target holds, so a streamed answer arrives as the text so far. `text` is the whole result;
/// `variableName` or `field` name the target, and `cursor` is passed through unread. 3001 from the callback means
/// that a web viewer took the call; the kit returns it.
using LLMResultCallback = DBError (*)(DBFileUser* file, int windowId, const unistring& text,
                                      const unistring& variableName, const DBFieldSpec& field, DBRecordCursor& cursor,
                                      bool performWebScript, short stepId, bool flagA, bool flagB);

}  // namespace TFLLM

/// An AI account: which provider, where, with which key. The key is a secret: it is sent to `endpoint` alone and
/// never logged.
struct LLMEndpointInfo {
    LLMEndpointInfo(TFLLM::LLMType type_, unistring endpoint_, unistring key_, bool verify_)
        : type(type_), endpoint(std::move(endpoint_)), key(std::move(key_)), verify(verify_) {}

    TFLLM::LLMType type;
    unistring endpoint;  ///< The base URL, ending in "/".
    unistring key;
    bool verify;  ///< Whether the server's certificate is checked.
};

/// A named prompt template for one provider and one kind of request.
struct LLMPromptInfo {
    LLMPromptInfo(TFLLM::LLMType type_, unistring name_, TFLLM::RequestType requestType_, unistring prompt_,
                  unistring naturalLanguagePrompt_)
        : name(std::move(name_)),
          type(type_),
          requestType(requestType_),
          prompt(std::move(prompt_)),
          naturalLanguagePrompt(std::move(naturalLanguagePrompt_)) {}

    unistring name;
    TFLLM::LLMType type;
    TFLLM::RequestType requestType;
    unistring prompt;                 ///< The SQL, find-request or retrieval prompt.
    unistring naturalLanguagePrompt;  ///< The prompt of the answer to an SQL query.
};

/// A retrieval account: where the service is and its key, a secret that goes to `endpoint` alone.
struct RAGInfo {
    RAGInfo(unistring endpoint_, unistring key_, bool verify_)
        : endpoint(std::move(endpoint_)), key(std::move(key_)), verify(verify_) {}

    unistring endpoint;  ///< Ends in "v1/".
    unistring key;
    bool verify;
};

/// A model that runs on the device, by what it is for.
class ICoreMLModel {
public:
    enum class ModelType : int32_t { kVision = 0, kGeneral = 1 };
};

namespace TFLLM {

/// One request with tools: the file and window it answers into, the account, and the answer's target. It refers to
/// values that the caller keeps until the kit call returns.
struct LLMPerformContext {
    const DBFileUser* file = nullptr;
    int windowId = 0;
    short stepId = 0;
    LLMType type = LLMType::kOpenAI;
    unistring model;
    unistring key;
    unistring endpoint;
    bool verify = true;
    DBRecordCursor cursor;
    DBFieldSpec field;
    unistring variableName;
};

}  // namespace TFLLM
}  // namespace Zelto
