#pragma once

// The providers' protocols, for the kit's own sources and the steps that read what a model wrote: this header brings
// in the JSON library, which they use anyway.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "datacore/llm/TFLLMTypes.h"

namespace Zelto::TFLLM::Protocol {

using json = nlohmann::json;

/// The text of a value; what is no UTF-8 becomes U+FFFD instead of an exception.
inline std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

/// The most values that an answer may hold, enough for a batch of embeddings of the largest models, and the deepest
/// that they may nest, far beyond what any provider writes. What an answer holds as JSON text, the arguments of its
/// tool calls, is held to them too.
constexpr size_t kMaxAnswerValues = 4'000'000;
constexpr size_t kMaxAnswerDepth = 512;

enum class Parsed { kValue, kNotJSON, kTooManyValues, kTooDeep };

/// Parses JSON text of an answer, counting its values against `budget`, which it lessens. The parse of a text whose
/// values pass the budget or nest deeper than `kMaxAnswerDepth` ends there, and `value` is null.
Parsed ParseBounded(std::string_view text, json& value, size_t& budget);

/// 881, naming what the answer passed: "64 MB", say.
Error TooLarge(const std::string& limit);
/// 881, naming the limit that `parsed` passed.
Error TooLarge(Parsed parsed);

/// The start of a text that a failure quotes: its first kilobyte or so, cut where a character begins.
std::string Quoted(std::string text);

/// A tool in the neutral form that the kit reads from every form it accepts.
struct Tool {
    std::string name;
    std::string description;
    json parameters;  ///< A JSON schema.
};

struct ToolCall {
    std::string id;
    std::string name;
    json arguments = json::object();
};

/// A picture that goes with the user's prompt.
struct Image {
    std::string mediaType;  ///< "image/png" and the like
    std::string base64;
    std::string DataURL() const { return "data:" + mediaType + ";base64," + base64; }
};

struct ChatRequest {
    std::string model;
    std::string instructions;
    json history = json::array();  ///< Earlier messages in the provider's own form.
    std::string prompt;
    std::optional<Image> image;
    std::vector<Tool> tools;
    std::optional<double> temperature;
    json extra = json::object();  ///< Members that join the request.
    bool stream = false;
};

struct ChatResult {
    std::string text;
    std::vector<ToolCall> toolCalls;
    std::string finishReason;
    int inputTokens = 0;
    int outputTokens = 0;
};

/// One request, but for the endpoint and the key.
struct Call {
    std::string method = "POST";
    std::string path;  ///< After the endpoint.
    json body;
};

/// What a streamed answer has given so far.
struct StreamState {
    ChatResult result;
    /// Tool calls by their index in the stream, their arguments as text until the end.
    std::map<int, ToolCall> calls;
    std::map<int, std::string> arguments;
    /// What the arguments that come as values, whole in their events, may yet hold.
    size_t argumentValues = kMaxAnswerValues;
    /// Why the answer cannot be read, once that is known.
    Error failure;
    bool done = false;

    /// Moves the assembled calls into the result; unreadable arguments, and the failure, fail.
    Error Finish();
};

class Provider {
public:
    virtual ~Provider() = default;

    /// The headers that carry the key, and any the protocol always needs.
    virtual std::vector<std::string> Headers(const std::string& key) const = 0;

    virtual Call Chat(const ChatRequest& request) const = 0;
    virtual Error ReadChat(const json& answer, ChatResult& result) const = 0;
    /// Takes one event of a streamed answer; `event` is the event's name, empty where the protocol names none.
    virtual void ReadStreamEvent(const std::string& event, const json& data, StreamState& state) const = 0;
    /// The messages that record the exchange in the provider's own form: the user's prompt and the answer.
    virtual json ExchangeMessages(const ChatRequest& request, const ChatResult& result, bool withToolCalls) const = 0;
    /// The role of the user's messages.
    virtual std::string UserRole() const { return "user"; }

    virtual bool OffersEmbeddings() const { return false; }
    virtual Call Embed(const std::string& model, const std::vector<std::string>& inputs, bool images,
                       const json& extra) const;
    virtual Error ReadEmbeddings(const json& answer, std::vector<std::vector<double>>& vectors, int& tokens) const;

    virtual bool OffersFineTuning() const { return false; }
    /// The path of the multipart upload of a training file, with its form fields but the file.
    virtual std::string UploadPath() const { return {}; }
    virtual Call FineTune(const std::string& model, const std::string& fileId, const std::string& suffix,
                          const json& extra) const;

    /// The provider's own message in an answer that refuses, else empty.
    virtual std::string ErrorMessage(const json& answer) const;
};

/// Null for a provider that has no protocol here, the on-device model.
const Provider* ForType(LLMType type);

/// Reads tool definitions in the neutral, OpenAI or Anthropic form; anything else is 5.
Error ReadTools(const json& definitions, std::vector<Tool>& tools);

}  // namespace Zelto::TFLLM::Protocol
