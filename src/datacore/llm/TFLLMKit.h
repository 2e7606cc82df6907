#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "datacore/llm/TFLLMTypes.h"

namespace Zelto {

class DBBinaryData;
class DBData;
class HBAbstractKey;
class Task;

namespace TFLLM {

/// The client of the model providers. Each provider is spoken to in its own public HTTP JSON protocol over the URL
/// layer, at the account's endpoint, with the account's key; "Other" speaks the OpenAI-compatible protocol that local
/// model servers offer. Certificates are checked when the account asks for it, and a host whose certificate problem
/// the user has permitted is accepted. The key goes to the account's endpoint alone, and into no log or error text.
///
/// Every call is synchronous and may run on any thread; results that go to a target are handed to the callback on the
/// calling thread before the call returns. Failures: 880 the request did not get through, 881 the answer could not be
/// read, 882 the provider refused (each with its reason as the text, for a refusal with the HTTP status and the
/// provider's message), 3 an operation that the provider does not offer here, 5 a request that is not valid, and the
/// certificate errors of the URL layer for a host that is not trusted.
class TFLLMKit {
public:
    /// A model request. The answer goes to the target through `callback` (which may be null), streamed when `stream`
    /// is set. `parameters` is a JSON object whose members join the provider's request, but for "stream" and the
    /// time-out in seconds, "CURLOPT_TIMEOUT" or "request_timeout". `schema` describes the tables of the SQL actions;
    /// with a template name the template's prompts replace the built-in ones. kGetDDL answers with `schema` and asks
    /// no model; kGetSQL and kFirstSQL with the model's SQL; with a schema, kQueryDataOnly runs the SQL's first
    /// statement over the file's records and answers with its rows as JSON, and kQuery and kEmail have the model word
    /// an answer from them. Without a schema they send the question alone. `outText` receives the answer.
    static DBError PerformLLM(const DBFileUser& file, const LLMType& type, unistring& model, unistring& key,
                              unistring& endpoint, bool verify, unistring& prompt, unistring& parameters,
                              unistring& schema, int windowId, unistring& variableName, DBFieldSpec& field,
                              DBRecordCursor& cursor, const unistring& templateName, int reserved,
                              PromptActionType action, PromptRangeType range, PromptReturnType returnType, bool stream,
                              bool performWebScript, short stepId, unistring* outText, LLMResultCallback callback);

    /// A chat with tools. `messages` is a JSON array of earlier messages in the provider's own form (empty for none);
    /// afterwards it holds the messages of this exchange: the user's, and the model's answer with its tool calls.
    /// `toolDefinitions` is a JSON array of tools, each {"name", "description", "parameters"} with a JSON schema, or in
    /// the OpenAI or Anthropic form. The answer text goes to the context's target; the model's tool calls, as a JSON
    /// array of {"id", "name", "arguments"}, go to the tool-call target when there is one, and otherwise with the
    /// answer as {"text", "tool_calls"}. A call of a tool that was not defined fails with 881. With
    /// `includeToolCalls` the exchange keeps the model's tool calls, else only its text.
    static DBError PerformLLMRequestWithTools(LLMPerformContext& context, unistring& prompt, unistring& instructions,
                                              unistring& messages, bool includeToolCalls, double* temperature,
                                              unistring& toolDefinitions, bool hasToolCallTarget,
                                              unistring& toolCallVariable, DBFieldSpec& toolCallField,
                                              unistring& parameters, bool stream, PromptActionType action,
                                              bool performWebScript, LLMResultCallback callback);

    /// Embeddings of `inputs`, delivered as one text: the JSON array of numbers of a single input, else a JSON array
    /// of such arrays. `isImage` sends the inputs as images (data URLs), which only the Cohere protocol takes.
    /// `captionMode` asks for a caption of each picture instead, given as a data URL or as the path of a JPEG, PNG,
    /// WebP or GIF file; the parameters' "prompt" replaces the question that goes with it.
    static DBError PerformLLMEmbedding(const DBFileUser& file, int windowId, LLMType type, unistring& key,
                                       unistring& endpoint, bool verify, unistring& variableName, DBFieldSpec& field,
                                       DBRecordCursor& cursor, unistring& model, const std::vector<unistring>& inputs,
                                       unistring& parameters, short stepId, LLMResultCallback callback, bool isImage,
                                       bool embeddingMode, bool captionMode);

    /// The embeddings of up to `kMaxEmbeddingInputs` inputs, one JSON array of numbers per input in input order, or in
    /// `captionMode` one caption per picture.
    /// `tokens` receives the tokens used, `waitMilliseconds` the wait that a refusing provider suggests (0 when none)
    /// and `httpStatus`, when it is not null, the status of the answer (0 when none came). Every vector of the answer
    /// must have the length of the first: an answer of another count or dimension fails with 881. Retries are the
    /// caller's. Thread-safe.
    static DBError PerformLLMEmbeddingSync(const DBFileUser& file, LLMType type, const unistring& key,
                                           const unistring& endpoint, bool verify, const unistring& model,
                                           const std::vector<unistring>& inputs, std::vector<unistring>& results,
                                           int& tokens, int& waitMilliseconds, bool isImage, bool lastBatch,
                                           const unistring& parameters, long* httpStatus, bool captionMode);
    static constexpr size_t kMaxEmbeddingInputs = 500;

    /// One input, with the Cohere protocol and with the OpenAI-compatible one.
    static DBError TFCohereLLMEmbedding(const DBFileUser& file, LLMType type, const unistring& endpoint,
                                        const unistring& key, bool verify, const unistring& model,
                                        const unistring& input, const unistring& parameters, unistring& result,
                                        int& tokens, bool isImage);
    static DBError TFOpenSourceLLMEmbedding(const DBFileUser& file, LLMType type, const unistring& endpoint,
                                            const unistring& key, bool verify, const unistring& model,
                                            const unistring& input, const unistring& parameters, unistring& result,
                                            int& tokens, bool isImage, bool embeddingMode, bool captionMode);

    /// The picture of a container as a data URL of its JPEG, PNG or GIF stream, for an embedding of it; empty for a
    /// value that holds no picture.
    static DBError ProcessCohereImageEmbedding(const DBFileUser& file, const DBBinaryData& data, unistring& imageText);
    /// The picture of a container written to a temporary file, whose path `imagePath` receives and `tempFiles` lists.
    /// For a value that holds no picture `imagePath` is `inputText` unchanged.
    static DBError ProcessImageTempEmbedding(const DBFileUser& file, const DBBinaryData& data,
                                             const unistring& inputText, unistring& imagePath,
                                             std::vector<UniversalPath>& tempFiles);
    /// Removes the files and empties the list.
    static void CleanUpTempFiles(std::vector<UniversalPath>& tempFiles);

    /// Turns the JSON embedding that `value` holds into its binary form, a container whose file is named `name`
    /// ("embedding" when it is empty). Any other value stays as it was: kCommandInvalid.
    static DBError ConvertTextEmbeddingsToBinary(DBData& value, const unistring& name);

    /// The vector of an embedding in a text or a container; a value of another type gives none.
    static DBError GetEmbeddings(const DBData& value, std::vector<double>& vector);
    /// A trained model as a field value: a container that holds its rows as text, a first line that names the form
    /// and then one line to a row, its cells separated by tabs, so that the value's text reads back as rows. `name` is
    /// not used.
    static DBError ConvertRegressionToBinary(const std::vector<std::vector<std::string>>& rows, DBData& value,
                                             const unistring& name);
    /// The rows of such a value, or of a file that holds such text; kWrongDataType for anything else.
    static DBError GetBinaryRegression(const DBData& value, std::vector<std::vector<std::string>>& rows);
    /// The rows of a model's text: its lines but the first, each cut at its tabs. Fewer than two lines give none.
    static std::vector<std::vector<std::string>> SplitRegressionText(std::string_view text);

    // Retrieval spaces. A retrieval service keeps spaces of documents under `endpoint` ("…/v1/"), with `key` as a
    // bearer token: POST spaces/ID/documents adds a text or a file, in chunks of about "tokens_per_chunk" tokens,
    // POST spaces/ID/documents/remove removes documents, and POST spaces/ID/query gives the passages most like a
    // question. The service's refusal is 882 with its message.

    /// Adds exactly one of `path`, `text` and `container`. `response`, when it is not null, receives the service's
    /// answer as JSON text.
    static DBError AddRAG(const DBFileUser& file, const unistring& accountName, const unistring& endpoint,
                          const unistring& key, bool verify, const unistring& spaceId, const UniversalPath* path,
                          const unistring* text, const DBBinaryData* container, bool async, bool detectVertical,
                          int64_t tokensPerChunk, unistring* response);
    /// `parameters` is a JSON object that says which documents, for instance {"document_id": "…"}; none removes every
    /// document of the space.
    static DBError RemoveRAG(const DBFileUser& file, const unistring& accountName, const unistring& endpoint,
                             const unistring& key, bool verify, const unistring& spaceId, const unistring& parameters);
    /// Asks the space for the passages most like `prompt`, and the model of the AI account to answer from them; the
    /// answer goes to the target through `callback`, streamed when `stream` is set. The parameters' "top_k" says how
    /// many passages (5 when not given); their other members join the model's request. With a template name the
    /// template's retrieval prompt replaces the built-in one. `message` receives the service's or the model's reason
    /// of a failure.
    static DBError PromptRAG(const DBFileUser& file, const unistring& ragKey, const unistring& ragEndpoint,
                             bool ragVerify, const unistring& spaceId, LLMType type, const unistring& endpoint,
                             const unistring& key, const unistring& model, const unistring& prompt, int windowId,
                             unistring& variableName, const unistring& parameters, DBFieldSpec& field,
                             DBRecordCursor& cursor, const unistring& templateName, bool stream, bool performWebScript,
                             short stepId, unistring& message, LLMResultCallback callback);
    /// Logs a retrieval step's failure and makes it the step's error: 882 with `message`.
    static void ProcessRAGException(const DBFileUser& file, const unistring& message, DBError& error, unistring& text);

    /// Uploads a JSON lines training file for fine-tuning and gives the provider's id of it. `task` may be null.
    static DBError TFOpenAIUploadFineTuneFile(const DBFileUser& file, LLMType type, const unistring& endpoint,
                                              const unistring& key, bool verify, const UniversalPath& path,
                                              unistring& fileId, Task* task);
    static DBError TFOpenSourceUploadFineTuneFile(const DBFileUser& file, LLMType type, const unistring& endpoint,
                                                  const unistring& key, bool verify, const UniversalPath& path,
                                                  unistring& fileId, Task* task);
    /// Starts a fine-tuning job of `model` on the uploaded file; the job's answer (its id and status as JSON) goes to
    /// the target. `parameters` joins the request; `suffix` names the tuned model where it is not empty.
    static DBError PerformLLMFineTune(const DBFileUser& file, LLMType type, unistring& model, unistring& key,
                                      unistring& endpoint, bool verify, unistring& parameters,
                                      unistring& trainingFileId, unistring& suffix, int windowId,
                                      unistring& variableName, DBFieldSpec& field, DBRecordCursor& cursor, int reserved,
                                      LLMResultCallback callback);

    /// Asks for a find request as JSON over the description of the current layout that the file user gives
    /// (`DBFileUser::GenerateCurrentLayoutInfo`). With kNone the prompt goes as it is. The answer lands in `output`.
    static DBError PerformLLMLayoutQuery(const DBFileUser& file, LLMType type, unistring& model, unistring& key,
                                         unistring& endpoint, bool verify, unistring& prompt, unistring& parameters,
                                         const unistring& templateName, PromptActionType action, PromptRangeType range,
                                         unistring* output);

    /// Describes table occurrences for a prompt, one CREATE TABLE statement each, with quoted names and the fields'
    /// SQL types. Keys that name no occurrence are skipped; no keys give an empty text.
    static DBError generateDBSchema(const DBFileUser& file, const std::vector<HBAbstractKey>& occurrences,
                                    unistring* text);
};

}  // namespace TFLLM
}  // namespace Zelto
