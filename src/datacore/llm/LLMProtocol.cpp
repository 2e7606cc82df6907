/*
 * Translates between the kit's neutral chat, tool and embedding structures and the JSON that each
 * AI provider speaks, without sending anything itself. `ForType` picks a shared provider object;
 * its `Chat` or `Embed` builds a `Call`, and `ReadChat` or `ReadEmbeddings` turns the parsed
 * answer back into results. A streamed answer instead goes event by event through
 * `ReadStreamEvent` into a `StreamState`, and `StreamState::Finish` must follow the last event,
 * because tool arguments that came in fragments are parsed there. `ParseBounded` keeps parsed text
 * within a budget of values and a depth limit, and `ReadArguments` relies on it for arguments sent
 * as text.
 */
#include "datacore/llm/LLMProtocol.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "datacore/llm/TFLLMPrompts.h"

namespace Zelto::TFLLM::Protocol {
namespace {

/// Anthropic's interface refuses a request without a limit.
constexpr int kDefaultMaxTokens = 4096;
// Sent as a header with the requests of `AnthropicProvider`.
constexpr const char* kAnthropicVersion = "2023-06-01";

// A member of another type counts as missing, so an answer with "content": null gives the fallback
// instead of a type exception.
std::string StringOr(const json& object, const char* name, std::string fallback = {}) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Tests the type first, because `get<int>` throws on anything that is not a number or boolean. A
// fraction such as 12.7 is cut to 12.
int IntOr(const json& value, int fallback = 0) { return value.is_number() ? value.get<int>() : fallback; }

/// The member at a path of names, or null.
const json& At(const json& value, std::initializer_list<const char*> path) {
    // One shared null lets a missing path be returned by reference like a found one. The result
    // otherwise points into `value`, which must outlive it.
    static const json kNull;
    const json* here = &value;
    for (const char* name : path) {
        // Steps through objects alone, so an array or a string in mid-path ends in null rather
        // than in an exception. Callers index arrays themselves after checking them.
        if (!here->is_object()) return kNull;
        const auto found = here->find(name);
        if (found == here->end()) return kNull;
        here = &*found;
    }
    return *here;
}

// `what` completes the sentence: "choices" gives "The answer has no choices."
Error Unreadable(const std::string& what) {
    return ErrorString(Error::kAIResponseInvalid, unistring::FromUTF8("The answer has no " + what + "."));
}

// Replaces whole top-level members and does not merge nested ones. What the caller sets after this
// call wins over the request's extra parameters; what it set before can be overridden by them.
void Merge(json& body, const json& extra) {
    if (!extra.is_object()) return;
    for (const auto& [name, value] : extra.items()) body[name] = value;
}

/// The values of a parsed answer, which nests no deeper than `kMaxAnswerDepth`.
size_t CountValues(const json& value) {
    // Counts containers and leaves but not member names, as `ParseBounded` does, so both can draw
    // on the same limit. {"a":[1,2]} is 4: the object, the array and two numbers.
    size_t count = 1;
    if (value.is_structured()) {
        for (const json& child : value) count += CountValues(child);
    }
    return count;
}

/// Arguments that arrive as JSON text, whose values count against `budget`.
Error ReadArguments(const json& value, json& arguments, size_t& budget) {
    // Arguments that are an object already are taken as they stand and leave `budget` alone; just
    // text still to be parsed is charged.
    if (value.is_object()) {
        arguments = value;
        return {};
    }
    // Anything that is neither object nor string reads as empty text, and empty text means a call
    // without arguments: an empty object, not an error.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (text.empty()) {
        arguments = json::object();
        return {};
    }
    const Parsed parsed = ParseBounded(text, arguments, budget);
    if (parsed == Parsed::kTooManyValues || parsed == Parsed::kTooDeep) return TooLarge(parsed);
    // Valid JSON is not enough: the text [1] parses, but arguments are looked up by name and must
    // be an object.
    if (parsed == Parsed::kNotJSON || !arguments.is_object()) {
        return ErrorString(Error::kAIResponseInvalid, u"The arguments of a tool call are not a JSON object.");
    }
    return {};
}

// The tool form of OpenAI and Cohere, with each definition nested under "function". Anthropic and
// Google build flatter entries of their own.
json FunctionTools(const std::vector<Tool>& tools) {
    json list = json::array();
    for (const Tool& tool : tools) {
        list.push_back(
            {{"type", "function"},
             {"function", {{"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}}}});
    }
    return list;
}

json FunctionCalls(const std::vector<ToolCall>& calls) {
    json list = json::array();
    for (const ToolCall& call : calls) {
        // This form carries arguments as a string of JSON, hence the `Dump`; `ReadArguments`
        // undoes it on the way back.
        list.push_back({{"id", call.id},
                        {"type", "function"},
                        {"function", {{"name", call.name}, {"arguments", Dump(call.arguments)}}}});
    }
    return list;
}

Error ReadFunctionCalls(const json& calls, std::vector<ToolCall>& result) {
    // An answer without tool calls arrives here as the null from `At`, which is a normal outcome
    // and not a failure.
    if (!calls.is_array()) return {};
    // One budget for all calls of the answer, so that many middling calls are bounded together
    // just as one huge call is.
    size_t budget = kMaxAnswerValues;
    for (const json& call : calls) {
        ToolCall entry{StringOr(call, "id"), StringOr(At(call, {"function"}), "name")};
        // A call without a name could not be matched to a tool, so it fails the whole answer. A
        // missing id is let through as an empty string.
        if (entry.name.empty()) return Unreadable("name for a tool call");
        if (Error error = ReadArguments(At(call, {"function", "arguments"}), entry.arguments, budget)) return error;
        result.push_back(std::move(entry));
    }
    return {};
}

/// A chat request of the form that OpenAI and Cohere share: the instructions as a system message, then the history and
/// the user's prompt.
json FunctionChatBody(const ChatRequest& request) {
    json messages = json::array();
    // The system message has to precede the history, and the new prompt comes last. A null history
    // adds nothing, since iterating over a JSON null yields no elements.
    if (!request.instructions.empty()) messages.push_back({{"role", "system"}, {"content", request.instructions}});
    for (const json& message : request.history) messages.push_back(message);
    // The content is a plain string unless there is an image; then it becomes a list with a text
    // part and an image part that holds the picture as a data URL.
    json content = request.prompt;
    if (request.image) {
        content = json::array({{{"type", "text"}, {"text", request.prompt}},
                               {{"type", "image_url"}, {"image_url", {{"url", request.image->DataURL()}}}}});
    }
    messages.push_back({{"role", "user"}, {"content", content}});
    json body = {{"model", request.model}, {"messages", messages}};
    if (!request.tools.empty()) body["tools"] = FunctionTools(request.tools);
    if (request.temperature) body["temperature"] = *request.temperature;
    // Merged last, so the extra parameters may replace the model, the messages or the temperature.
    // The providers set their stream flag after this.
    Merge(body, request.extra);
    return body;
}

/// Deltas of function calls, as the OpenAI and Cohere streams send them.
void AppendCallDelta(int index, const json& call, StreamState& state) {
    // The first fragment for an index creates the entry. Later fragments usually omit id and name,
    // so empty ones must not overwrite what is known, while argument text is appended: {"ci and
    // ty":1} join to {"city":1}. It is not valid JSON until complete, so `StreamState::Finish`
    // does the parsing.
    ToolCall& entry = state.calls[index];
    if (const std::string id = StringOr(call, "id"); !id.empty()) entry.id = id;
    if (const std::string name = StringOr(At(call, {"function"}), "name"); !name.empty()) entry.name = name;
    state.arguments[index] += StringOr(At(call, {"function"}), "arguments");
}

/// The OpenAI protocol, which "Other" servers speak too.
class OpenAIProvider : public Provider {
public:
    std::vector<std::string> Headers(const std::string& key) const override {
        if (key.empty()) return {};  // A local server may want none.
        return {"Authorization: Bearer " + key};
    }

    Call Chat(const ChatRequest& request) const override {
        json body = FunctionChatBody(request);
        // Set after the merge in `FunctionChatBody`, so extra parameters cannot switch off a
        // stream that the caller is going to read as one. The usage option asks for the token
        // counts, which a stream otherwise leaves out.
        if (request.stream) {
            body["stream"] = true;
            body["stream_options"] = {{"include_usage", true}};
        }
        return {"POST", "chat/completions", body};
    }

    Error ReadChat(const json& answer, ChatResult& result) const override {
        const json& choices = At(answer, {"choices"});
        if (!choices.is_array() || choices.empty()) return Unreadable("choices");
        const json& message = At(choices[0], {"message"});
        if (!message.is_object()) return Unreadable("message");
        // A message that just calls tools may have null content, which reads as empty text.
        result.text = StringOr(message, "content");
        result.finishReason = StringOr(choices[0], "finish_reason");
        ReadUsage(answer, result);
        return ReadFunctionCalls(At(message, {"tool_calls"}), result.toolCalls);
    }

    void ReadStreamEvent(const std::string&, const json& data, StreamState& state) const override {
        // Usage has to be read before the check of the choices: the event that carries the token
        // counts has an empty list of choices and would leave at the return below.
        ReadUsage(data, state.result);
        const json& choices = At(data, {"choices"});
        if (!choices.is_array() || choices.empty()) return;
        const json& delta = At(choices[0], {"delta"});
        state.result.text += StringOr(delta, "content");
        // Most events have a null reason; skipping the empty string keeps a reason that has
        // already arrived.
        if (const std::string reason = StringOr(choices[0], "finish_reason"); !reason.empty()) {
            state.result.finishReason = reason;
        }
        const json& calls = At(delta, {"tool_calls"});
        if (!calls.is_array()) return;
        // Fragments of parallel calls may interleave, and the index says which call each belongs
        // to. A missing index counts as 0.
        for (const json& call : calls) AppendCallDelta(IntOr(At(call, {"index"})), call, state);
    }

    // Builds the pair of messages for this turn in the provider's own form, the form in which
    // `Chat` takes its history. The user's turn holds the prompt's text without the image.
    json ExchangeMessages(const ChatRequest& request, const ChatResult& result, bool withToolCalls) const override {
        json answer = {{"role", "assistant"}, {"content", result.text}};
        if (withToolCalls && !result.toolCalls.empty()) answer["tool_calls"] = FunctionCalls(result.toolCalls);
        return json::array({{{"role", "user"}, {"content", request.prompt}}, answer});
    }

    bool OffersEmbeddings() const override { return true; }

    // The unnamed flag, which Cohere's version takes as a choice between images and texts, has no
    // effect here.
    Call Embed(const std::string& model, const std::vector<std::string>& inputs, bool,
               const json& extra) const override {
        json body = {{"model", model}, {"input", inputs}};
        Merge(body, extra);
        return {"POST", "embeddings", body};
    }

    Error ReadEmbeddings(const json& answer, std::vector<std::vector<double>>& vectors, int& tokens) const override {
        const json& data = At(answer, {"data"});
        if (!data.is_array()) return Unreadable("data");
        vectors.assign(data.size(), {});
        for (size_t i = 0; i < data.size(); ++i) {
            // Each item goes to the slot that its index names: items with the indexes 1 and 0 end
            // up swapped into input order. Without an unsigned index the position in the list is
            // used.
            const size_t index = At(data[i], {"index"}).is_number_unsigned() ? data[i]["index"].get<size_t>() : i;
            // The index comes from the answer, so it is checked before it selects a slot: with two
            // items, an index of 2 fails instead of writing past the end.
            if (index >= vectors.size()) return Unreadable("embedding at that index");
            if (Error error = ReadVector(At(data[i], {"embedding"}), vectors[index])) return error;
        }
        // The total is preferred, then the prompt's count, then 0.
        tokens = IntOr(At(answer, {"usage", "total_tokens"}), IntOr(At(answer, {"usage", "prompt_tokens"})));
        return {};
    }

    bool OffersFineTuning() const override { return true; }
    std::string UploadPath() const override { return "files"; }

    // `fileId` names a training file the provider already has, so the upload to `UploadPath` comes
    // first.
    Call FineTune(const std::string& model, const std::string& fileId, const std::string& suffix,
                  const json& extra) const override {
        json body = {{"model", model}, {"training_file", fileId}};
        if (!suffix.empty()) body["suffix"] = suffix;
        Merge(body, extra);
        return {"POST", "fine_tuning/jobs", body};
    }

    // Public and static because the Cohere and Google providers read their vectors with it too.
    // One element that is not a number fails the whole vector, leaving the numbers read so far in
    // it.
    static Error ReadVector(const json& values, std::vector<double>& vector) {
        if (!values.is_array()) return Unreadable("embedding");
        vector.clear();
        vector.reserve(values.size());
        for (const json& value : values) {
            if (!value.is_number()) return Unreadable("number in an embedding");
            vector.push_back(value.get<double>());
        }
        return {};
    }

private:
    static void ReadUsage(const json& answer, ChatResult& result) {
        const json& usage = At(answer, {"usage"});
        if (!usage.is_object()) return;
        // The present value is the fallback, so a missing count does not reset one that an earlier
        // stream event delivered.
        result.inputTokens = IntOr(At(usage, {"prompt_tokens"}), result.inputTokens);
        result.outputTokens = IntOr(At(usage, {"completion_tokens"}), result.outputTokens);
    }
};

// Anthropic's message interface: text and tool calls are blocks of one content list, and the
// instructions are a member of their own instead of a message. It overrides neither embeddings nor
// fine-tuning, so the base class's empty calls apply to those.
class AnthropicProvider : public Provider {
public:
    std::vector<std::string> Headers(const std::string& key) const override {
        return {"x-api-key: " + key, std::string("anthropic-version: ") + kAnthropicVersion};
    }

    Call Chat(const ChatRequest& request) const override {
        // Starts from a copy of the history; anything but an array is replaced by an empty one,
        // because the prompt is appended with `push_back`.
        json messages = request.history.is_array() ? request.history : json::array();
        json content = request.prompt;
        if (request.image) {
            content = json::array(
                {{{"type", "image"},
                  {"source",
                   {{"type", "base64"}, {"media_type", request.image->mediaType}, {"data", request.image->base64}}}},
                 {{"type", "text"}, {"text", request.prompt}}});
        }
        messages.push_back({{"role", "user"}, {"content", content}});
        // The limit on tokens is a default that the extra parameters can replace in the merge
        // below.
        json body = {{"model", request.model}, {"max_tokens", kDefaultMaxTokens}, {"messages", messages}};
        std::string system = request.instructions;
        if (!request.tools.empty()) {
            json tools = json::array();
            for (const Tool& tool : request.tools) {
                tools.push_back(
                    {{"name", tool.name}, {"description", tool.description}, {"input_schema", tool.parameters}});
            }
            body["tools"] = tools;
            // The additional prompt goes along just when there are tools. It is appended to the
            // instructions, or forms the whole system text when there are none.
            system += DEF_SYSTEM_PROMPT_ANTHROPIC.ToUTF8();
        }
        if (!system.empty()) body["system"] = system;
        if (request.temperature) body["temperature"] = *request.temperature;
        Merge(body, request.extra);
        // Follows the merge so that a requested stream stays one whatever the extra parameters
        // say.
        if (request.stream) body["stream"] = true;
        return {"POST", "messages", body};
    }

    Error ReadChat(const json& answer, ChatResult& result) const override {
        const json& content = At(answer, {"content"});
        if (!content.is_array()) return Unreadable("content");
        for (const json& block : content) {
            const std::string type = StringOr(block, "type");
            // Text may be spread over several blocks, which are joined in order; blocks of other
            // types than the two handled here are passed over.
            if (type == "text") result.text += StringOr(block, "text");
            if (type == "tool_use") {
                ToolCall call{StringOr(block, "id"), StringOr(block, "name")};
                if (call.name.empty()) return Unreadable("name for a tool call");
                const json& input = At(block, {"input"});
                // The input arrives as a JSON object and not as text, so it needs no second parse.
                // A missing one becomes an empty object.
                call.arguments = input.is_object() ? input : json::object();
                result.toolCalls.push_back(std::move(call));
            }
        }
        result.finishReason = StringOr(answer, "stop_reason");
        result.inputTokens = IntOr(At(answer, {"usage", "input_tokens"}));
        result.outputTokens = IntOr(At(answer, {"usage", "output_tokens"}));
        return {};
    }

    void ReadStreamEvent(const std::string&, const json& data, StreamState& state) const override {
        const std::string type = StringOr(data, "type");
        // Numbers the content blocks, text included: with text in block 0, the first tool call is
        // entry 1. Gaps in the numbering do no harm, as `Finish` walks the entries that exist.
        const int index = IntOr(At(data, {"index"}));
        if (type == "message_start") {
            state.result.inputTokens = IntOr(At(data, {"message", "usage", "input_tokens"}));
        } else if (type == "content_block_start" && StringOr(At(data, {"content_block"}), "type") == "tool_use") {
            // The condition above has already found "content_block" to be an object with a type.
            // That matters, because indexing a const JSON object by a missing name is undefined.
            state.calls[index] = {StringOr(data["content_block"], "id"), StringOr(data["content_block"], "name")};
            // Creates empty argument text, so that a tool whose block sends no input fragments
            // still has an entry, which `Finish` reads as an empty object.
            state.arguments[index];
        } else if (type == "content_block_delta") {
            const json& delta = At(data, {"delta"});
            if (StringOr(delta, "type") == "text_delta") state.result.text += StringOr(delta, "text");
            if (StringOr(delta, "type") == "input_json_delta")
                state.arguments[index] += StringOr(delta, "partial_json");
        } else if (type == "message_delta") {
            state.result.finishReason = StringOr(At(data, {"delta"}), "stop_reason", state.result.finishReason);
            // The count replaces the former one and is not added to it, since each report covers
            // the output so far.
            state.result.outputTokens = IntOr(At(data, {"usage", "output_tokens"}), state.result.outputTokens);
        } else if (type == "message_stop") {
            state.done = true;
        }
    }

    json ExchangeMessages(const ChatRequest& request, const ChatResult& result, bool withToolCalls) const override {
        json content = json::array();
        // An answer without text yields no text block, as the interface refuses empty ones.
        if (!result.text.empty()) content.push_back({{"type", "text"}, {"text", result.text}});
        if (withToolCalls) {
            for (const ToolCall& call : result.toolCalls) {
                content.push_back(
                    {{"type", "tool_use"}, {"id", call.id}, {"name", call.name}, {"input", call.arguments}});
            }
        }
        return json::array(
            {{{"role", "user"}, {"content", request.prompt}}, {{"role", "assistant"}, {"content", content}}});
    }
};

/// Cohere's second interface.
class CohereProvider : public Provider {
public:
    std::vector<std::string> Headers(const std::string& key) const override { return {"Authorization: Bearer " + key}; }

    Call Chat(const ChatRequest& request) const override {
        json body = FunctionChatBody(request);
        // Written in both cases and after the merge, so the body always agrees with
        // `request.stream`, also when that is false.
        body["stream"] = request.stream;
        return {"POST", "chat", body};
    }

    Error ReadChat(const json& answer, ChatResult& result) const override {
        const json& message = At(answer, {"message"});
        if (!message.is_object()) return Unreadable("message");
        const json& content = At(message, {"content"});
        if (content.is_array()) {
            for (const json& block : content) {
                if (StringOr(block, "type") == "text") result.text += StringOr(block, "text");
            }
        }
        result.finishReason = StringOr(answer, "finish_reason");
        // Passes the usage object itself, because it sits at the top of a whole answer but under
        // "delta" in a stream. The OpenAI version of `ReadUsage` takes the whole answer instead.
        ReadUsage(At(answer, {"usage"}), result);
        return ReadFunctionCalls(At(message, {"tool_calls"}), result.toolCalls);
    }

    void ReadStreamEvent(const std::string& event, const json& data, StreamState& state) const override {
        // The type in the data has precedence; the name of the server-sent event stands in when
        // the data has none.
        const std::string type = StringOr(data, "type", event);
        const int index = IntOr(At(data, {"index"}));
        const json& message = At(data, {"delta", "message"});
        if (type == "content-delta") {
            state.result.text += StringOr(At(message, {"content"}), "text");
        } else if (type == "tool-call-start" || type == "tool-call-delta") {
            // In a stream "tool_calls" is a single object, so it goes straight to
            // `AppendCallDelta`; in a whole answer it is a list, as `ReadChat` takes it.
            AppendCallDelta(index, At(message, {"tool_calls"}), state);
        } else if (type == "message-end") {
            state.result.finishReason = StringOr(At(data, {"delta"}), "finish_reason");
            ReadUsage(At(data, {"delta", "usage"}), state.result);
            state.done = true;
        }
    }

    json ExchangeMessages(const ChatRequest& request, const ChatResult& result, bool withToolCalls) const override {
        json answer = {{"role", "assistant"}};
        // The content member is left out altogether when there is no text, as in a turn that just
        // calls tools.
        if (!result.text.empty()) answer["content"] = result.text;
        if (withToolCalls && !result.toolCalls.empty()) answer["tool_calls"] = FunctionCalls(result.toolCalls);
        return json::array({{{"role", "user"}, {"content", request.prompt}}, answer});
    }

    bool OffersEmbeddings() const override { return true; }

    Call Embed(const std::string& model, const std::vector<std::string>& inputs, bool images,
               const json& extra) const override {
        // The flag decides both the name of the input list and the input type, which have to
        // agree. Asking for "float" also fixes where `ReadEmbeddings` finds the vectors: under
        // "embeddings", then "float".
        json body = {{"model", model},
                     {images ? "images" : "texts", inputs},
                     {"input_type", images ? "image" : "search_document"},
                     {"embedding_types", json::array({"float"})}};
        Merge(body, extra);
        return {"POST", "embed", body};
    }

    Error ReadEmbeddings(const json& answer, std::vector<std::vector<double>>& vectors, int& tokens) const override {
        const json& list = At(answer, {"embeddings", "float"});
        if (!list.is_array()) return Unreadable("embeddings");
        vectors.assign(list.size(), {});
        // The items carry no index here, so the order of the list is taken as the order of the
        // inputs.
        for (size_t i = 0; i < list.size(); ++i) {
            if (Error error = OpenAIProvider::ReadVector(list[i], vectors[i])) return error;
        }
        tokens = IntOr(At(answer, {"meta", "billed_units", "input_tokens"}));
        return {};
    }

private:
    static void ReadUsage(const json& usage, ChatResult& result) {
        result.inputTokens = IntOr(At(usage, {"billed_units", "input_tokens"}), result.inputTokens);
        result.outputTokens = IntOr(At(usage, {"billed_units", "output_tokens"}), result.outputTokens);
    }
};

/// The generative language interface of Google.
class GoogleProvider : public Provider {
public:
    std::vector<std::string> Headers(const std::string& key) const override { return {"x-goog-api-key: " + key}; }

    Call Chat(const ChatRequest& request) const override {
        // Turns are called "contents" here, each with a role and a list of parts, and the
        // assistant's role is "model", as `ExchangeMessages` writes it.
        json contents = request.history.is_array() ? request.history : json::array();
        json parts = json::array({{{"text", request.prompt}}});
        if (request.image) {
            parts.push_back(
                {{"inline_data", {{"mime_type", request.image->mediaType}, {"data", request.image->base64}}}});
        }
        contents.push_back({{"role", "user"}, {"parts", parts}});
        json body = {{"contents", contents}};
        if (!request.instructions.empty()) {
            body["systemInstruction"] = {{"parts", json::array({{{"text", request.instructions}}})}};
        }
        if (!request.tools.empty()) {
            json declarations = json::array();
            for (const Tool& tool : request.tools) {
                declarations.push_back(
                    {{"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}});
            }
            body["tools"] = json::array({{{"functionDeclarations", declarations}}});
        }
        // Indexing creates "generationConfig" when it is missing. The merge below replaces that
        // member whole, so extra parameters with a "generationConfig" of their own must bring the
        // temperature along if it is to apply.
        if (request.temperature) body["generationConfig"]["temperature"] = *request.temperature;
        Merge(body, request.extra);
        // Streaming is chosen by the method in the path and not by a member of the body; alt=sse
        // asks for server-sent events.
        const std::string method = request.stream ? ":streamGenerateContent?alt=sse" : ":generateContent";
        return {"POST", ModelPath(request.model) + method, body};
    }

    Error ReadChat(const json& answer, ChatResult& result) const override {
        const json& candidates = At(answer, {"candidates"});
        if (!candidates.is_array() || candidates.empty()) return Unreadable("candidates");
        if (Error error = ReadParts(candidates[0], result)) return error;
        ReadUsage(answer, result);
        return {};
    }

    void ReadStreamEvent(const std::string&, const json& data, StreamState& state) const override {
        const json& candidates = At(data, {"candidates"});
        if (candidates.is_array() && !candidates.empty()) {
            // Each event is read into a piece of its own, because `ReadParts` sets the finish
            // reason even when the event has none and would wipe out an earlier one.
            ChatResult piece;
            if (!ReadParts(candidates[0], piece)) {
                state.result.text += piece.text;
                for (ToolCall& call : piece.toolCalls) {
                    // The calls come whole, each event within the limits, and they are kept until the end.
                    const size_t values = CountValues(call.arguments);
                    // The allowance spans the whole stream. With 5 values left, a call of 4 leaves
                    // 1, and another call of 4 is then refused. This method returns nothing, so
                    // the error waits in `failure` until `Finish` reports it.
                    if (values > state.argumentValues) {
                        state.failure = TooLarge(Parsed::kTooManyValues);
                        return;
                    }
                    state.argumentValues -= values;
                    // Whole calls go straight into the result and bypass `state.calls`, which is
                    // for calls that come in fragments.
                    state.result.toolCalls.push_back(std::move(call));
                }
                if (!piece.finishReason.empty()) state.result.finishReason = piece.finishReason;
            }
        }
        ReadUsage(data, state.result);
    }

    json ExchangeMessages(const ChatRequest& request, const ChatResult& result, bool withToolCalls) const override {
        json parts = json::array();
        if (!result.text.empty()) parts.push_back({{"text", result.text}});
        if (withToolCalls) {
            for (const ToolCall& call : result.toolCalls) {
                // The call is written with its name and arguments but without its id.
                parts.push_back({{"functionCall", {{"name", call.name}, {"args", call.arguments}}}});
            }
        }
        return json::array({{{"role", "user"}, {"parts", json::array({{{"text", request.prompt}}})}},
                            {{"role", "model"}, {"parts", parts}}});
    }

    bool OffersEmbeddings() const override { return true; }

    Call Embed(const std::string& model, const std::vector<std::string>& inputs, bool,
               const json& extra) const override {
        json requests = json::array();
        // Each input becomes a request of its own in the batch, and each must name the model
        // again. The extra parameters are merged into every one of these requests, not into the
        // outer body.
        for (const std::string& input : inputs) {
            json request = {{"model", ModelPath(model)}, {"content", {{"parts", json::array({{{"text", input}}})}}}};
            Merge(request, extra);
            requests.push_back(request);
        }
        return {"POST", ModelPath(model) + ":batchEmbedContents", {{"requests", requests}}};
    }

    Error ReadEmbeddings(const json& answer, std::vector<std::vector<double>>& vectors, int& tokens) const override {
        const json& list = At(answer, {"embeddings"});
        if (!list.is_array()) return Unreadable("embeddings");
        vectors.assign(list.size(), {});
        for (size_t i = 0; i < list.size(); ++i) {
            if (Error error = OpenAIProvider::ReadVector(At(list[i], {"values"}), vectors[i])) return error;
        }
        // No token count is read from this answer, so the caller's value is set to 0 rather than
        // left as it was.
        tokens = 0;
        return {};
    }

private:
    static std::string ModelPath(const std::string& model) {
        // Takes both spellings: "abc" becomes "models/abc", while "models/abc" stays as it is.
        return model.starts_with("models/") ? model : "models/" + model;
    }

    static Error ReadParts(const json& candidate, ChatResult& result) {
        result.finishReason = StringOr(candidate, "finishReason");
        const json& parts = At(candidate, {"content", "parts"});
        // A candidate may have no parts, for instance when it just reports why it stopped, and
        // that is no error. Parts that are present but not a list are one.
        if (!parts.is_array()) return parts.is_null() ? Error() : Unreadable("parts");
        for (const json& part : parts) {
            // A part holds text or a function call; one without text adds an empty string here.
            result.text += StringOr(part, "text");
            const json& call = At(part, {"functionCall"});
            if (!call.is_object()) continue;
            ToolCall entry{StringOr(call, "id"), StringOr(call, "name")};
            if (entry.name.empty()) return Unreadable("name for a tool call");
            const json& args = At(call, {"args"});
            entry.arguments = args.is_object() ? args : json::object();
            result.toolCalls.push_back(std::move(entry));
        }
        return {};
    }

    static void ReadUsage(const json& answer, ChatResult& result) {
        const json& usage = At(answer, {"usageMetadata"});
        // When the usage object is missing, both lookups give null and the former counts remain.
        // In a stream the latest counts replace the earlier ones.
        result.inputTokens = IntOr(At(usage, {"promptTokenCount"}), result.inputTokens);
        result.outputTokens = IntOr(At(usage, {"candidatesTokenCount"}), result.outputTokens);
    }
};

}  // namespace

// Completes a stream once its last event has been read. A failure noted on the way comes first;
// then the collected calls are moved into the result behind those already there, and the entries
// are cleared so that a second call adds none twice.
Error StreamState::Finish() {
    if (failure) return failure;
    size_t budget = kMaxAnswerValues;
    for (auto& [index, call] : calls) {
        if (call.name.empty()) return Unreadable("name for a tool call");
        // Wrapping the text in a JSON string makes `ReadArguments` parse it, with one budget
        // across all the calls. A call whose fragments never came has empty text and gets an empty
        // object.
        if (Error error = ReadArguments(json(std::move(arguments[index])), call.arguments, budget)) return error;
        result.toolCalls.push_back(std::move(call));
    }
    calls.clear();
    return {};
}

// Parses untrusted-size text while counting, so that the limits take effect during the parse and
// not after the whole tree has been built. `budget` goes down by the values read, which lets
// several texts share one allowance.
Parsed ParseBounded(std::string_view text, json& value, size_t& budget) {
    using Event = json::parse_event_t;
    /// Ends the parse where a limit is passed, so that nothing more of the text is read or kept.
    struct LimitPassed {};
    size_t values = 0;
    size_t depth = 0;
    const json::parser_callback_t count = [&](int, Event event, json&) {
        if (event == Event::object_end || event == Event::array_end) {
            --depth;
        } else if (event != Event::key) {
            const bool opens = event == Event::object_start || event == Event::array_start;
            // A container counts as a value when it opens, and a member name does not count. With
            // a budget of 3, the text [1,2,3] stops at its last number: the array and two numbers
            // have used it up. The depth rises at an opening and falls at the matching end event.
            if (++values > budget || (opens && ++depth > kMaxAnswerDepth)) throw LimitPassed{};
        }
        return true;
    };
    Parsed parsed = Parsed::kValue;
    try {
        // With exceptions switched off, malformed text comes back as a discarded value, so the one
        // exception to be caught here is the callback's own.
        value = json::parse(text, count, false);
        if (value.is_discarded()) parsed = Parsed::kNotJSON;
    } catch (const LimitPassed&) {
        // The count tells which limit ended the parse, as it exceeds the budget in just one of the
        // two cases.
        parsed = values > budget ? Parsed::kTooManyValues : Parsed::kTooDeep;
    }
    // After any failure the caller gets null rather than part of a tree or the discarded marker.
    if (parsed != Parsed::kValue) value = nullptr;
    // The count can exceed the budget by one, and the unsigned subtraction would then wrap round
    // to a huge allowance; the minimum leaves 0 instead. Text that failed to parse is charged too.
    budget -= std::min(values, budget);
    return parsed;
}

// Cuts a text to at most 1024 bytes of its own plus an ellipsis, without splitting a UTF-8
// character.
std::string Quoted(std::string text) {
    constexpr size_t kQuotedBytes = 1024;
    if (text.size() <= kQuotedBytes) return text;
    size_t end = kQuotedBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one begins.
    // For a three-byte character at 1023 to 1025, byte 1024 is a continuation and the cut falls at
    // 1023, dropping the character whole.
    const auto continues = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    while (end > 0 && continues(end)) --end;
    text.resize(end);
    return text + "\u2026";
}

Error TooLarge(const std::string& limit) {
    return ErrorString(Error::kAIResponseInvalid, unistring::FromUTF8("The answer is larger than " + limit + "."));
}

// Gives each limit its own wording; any value other than `kTooDeep` is reported as too many
// values.
Error TooLarge(Parsed parsed) {
    if (parsed == Parsed::kTooDeep) {
        return ErrorString(Error::kAIResponseInvalid,
                           unistring::FromUTF8("The answer nests its values deeper than " +
                                               std::to_string(kMaxAnswerDepth) + " levels."));
    }
    return TooLarge(std::to_string(kMaxAnswerValues) + " JSON values");
}

// The default for a provider without embeddings: an empty call, which is nothing to send.
// `FineTune` below does the same.
Call Provider::Embed(const std::string&, const std::vector<std::string>&, bool, const json&) const { return {}; }

Error Provider::ReadEmbeddings(const json&, std::vector<std::vector<double>>&, int&) const {
    return Error::kCommandUnavailable;
}

Call Provider::FineTune(const std::string&, const std::string&, const std::string&, const json&) const { return {}; }

// Tries the shapes a refusal may take in turn: "error" as a plain string, "error" as an object
// with a message, and a message at the top level. The result is empty when none of them fits.
std::string Provider::ErrorMessage(const json& answer) const {
    const json& error = At(answer, {"error"});
    if (error.is_string()) return error.get<std::string>();
    if (const std::string message = StringOr(error, "message"); !message.empty()) return message;
    return StringOr(answer, "message");
}

const Provider* ForType(LLMType type) {
    // The providers have no fields and just const methods, so one static object of each serves all
    // callers, who must not delete it.
    static const OpenAIProvider sOpenAI;
    static const AnthropicProvider sAnthropic;
    static const CohereProvider sCohere;
    static const GoogleProvider sGoogle;
    switch (type) {
        case LLMType::kOpenAI:
        case LLMType::kOther: return &sOpenAI;
        case LLMType::kAnthropic: return &sAnthropic;
        case LLMType::kCohere: return &sCohere;
        case LLMType::kGoogle: return &sGoogle;
        // There is no HTTP protocol for this type here, so callers have to be ready for null,
        // which a value outside the enumeration gives as well.
        case LLMType::kAFM: return nullptr;
    }
    return nullptr;
}

Error ReadTools(const json& definitions, std::vector<Tool>& tools) {
    const auto invalid = [] { return ErrorString(Error::kCommandInvalid, u"The tool definitions are not valid."); };
    // A single definition may stand without a list around it and is wrapped into one. Null or a
    // plain value is refused by the check that follows.
    const json list = definitions.is_object() ? json::array({definitions}) : definitions;
    if (!list.is_array()) return invalid();
    for (const json& entry : list) {
        // The OpenAI form wraps the function; Anthropic's names its schema input_schema.
        const json& function = At(entry, {"function"}).is_object() ? entry["function"] : entry;
        // The description may be missing and is then empty; the name may not.
        Tool tool{StringOr(function, "name"), StringOr(function, "description")};
        if (tool.name.empty()) return invalid();
        const json& schema =
            At(function, {"parameters"}).is_object() ? function["parameters"] : At(function, {"input_schema"});
        // A tool without a schema takes no parameters, which is expressed as an object schema
        // without properties, because the providers' requests write `parameters` in any case.
        tool.parameters = schema.is_object() ? schema : json{{"type", "object"}, {"properties", json::object()}};
        // Tools are added as they are read, so after an error on a later entry the list still
        // holds the earlier ones.
        tools.push_back(std::move(tool));
    }
    return {};
}

}  // namespace Zelto::TFLLM::Protocol
