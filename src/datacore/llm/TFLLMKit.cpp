/*
 * Carries out the AI steps: chats, SQL that a model writes and the file runs, embeddings,
 * captions, regression models, fine-tuning, find requests and retrieval spaces. A typical network
 * step reads its parameters, builds an account and a provider-neutral request, and sends it
 * through RunChat or Exchange. The result then goes to the step's target through a Delivery, or to
 * an out parameter. Errors come back as DBError before a final delivery, but a streamed chat may
 * have put part of its answer into the target by then.
 */
#include "datacore/llm/TFLLMKit.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/io/File.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/llm/LLMExchange.h"
#include "datacore/llm/LLMSQLQuery.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMPrompts.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"

namespace Zelto::TFLLM {
namespace {

using Protocol::Dump;
using Protocol::json;

DBError Unavailable(const char16_t* what) { return ErrorString(Error::kCommandUnavailable, what); }

// Writes `provider` on failure too, as null, so a caller has to return on the error before it uses
// the pointer.
DBError ProviderFor(LLMType type, const Protocol::Provider*& provider) {
    provider = Protocol::ForType(type);
    if (!provider) return Unavailable(u"The on-device model is not available on this platform.");
    return {};
}

DBError ParametersOf(const unistring& text, Parameters& parameters) {
    // ReadParameters returns an error, so a true value here means failure. Its own code is
    // replaced by kAIParametersInvalid, which gives the steps one code for unreadable parameters.
    if (ReadParameters(text, parameters)) {
        return ErrorString(Error::kAIParametersInvalid, u"The parameters are not a JSON object.");
    }
    return {};
}

/// Hands results to a step's target.
struct Delivery {
    // Without a callback, Partial and Final do nothing and Final reports success; the step's
    // result then has to be taken from an out parameter such as `outText`.
    LLMResultCallback callback = nullptr;
    // This pointer and those below are borrowed from the step's arguments, so a Delivery must not
    // outlive the call that builds it. `variable` and `field` are dereferenced at each delivery
    // and must be set whenever a callback is.
    const DBFileUser* file = nullptr;
    int windowId = 0;
    const unistring* variable = nullptr;
    const DBFieldSpec* field = nullptr;
    DBRecordCursor* cursor = nullptr;
    bool performWebScript = false;
    short stepId = 0;

    /// Part of a streamed answer: it replaces the target's value, and runs no web script.
    void Partial(const std::string& text) const { Call(text, false, false, true); }
    /// The whole answer. The callback's answer is the kit's, 3001 included.
    DBError Final(const std::string& text, bool webScript = true) const {
        // Both the caller and the step have to agree before a web script runs. A caller that
        // delivers two values passes false for the first, so that the script does not start
        // between them.
        return Call(text, webScript && performWebScript, true, false);
    }

private:
    DBError Call(const std::string& text, bool webScript, bool last, bool partial) const {
        if (!callback) return {};
        // The callback takes a cursor by reference, so a step without one lends it an empty
        // cursor. What the callback does to that one is gone when this call returns.
        DBRecordCursor scratch;
        return callback(const_cast<DBFileUser*>(file), windowId, unistring::FromUTF8(text), *variable, *field,
                        cursor ? *cursor : scratch, webScript, stepId, last, partial);
    }
};

using TextSink = std::function<void(const std::string& textSoFar)>;

void RecordUsage(const DBFileUser& file, const Protocol::ChatResult& result) {
    // The keys are those of the OpenAI usage object whichever provider answered, so a script reads
    // one shape. With 120 input and 30 output tokens, "total_tokens" is 150; the sum is made here
    // and not taken from the provider.
    const json usage = {{"prompt_tokens", result.inputTokens},
                        {"completion_tokens", result.outputTokens},
                        {"total_tokens", result.inputTokens + result.outputTokens}};
    file.SetLLMTokensUsed(unistring::FromUTF8(Dump(usage)));
    file.LLMLogMessage(unistring::FromUTF8("Tokens: " + Dump(usage)), false);
}

/// Paces the deliveries of a streamed answer. Each hands over the whole text so far, so a long answer is handed over
/// a few times a second rather than for each of its pieces, whose number grows with it.
class DeliveryPace {
public:
    // A text of up to 4096 bytes is always due; a longer one is due once 100 ms have passed since
    // the last delivery. At 5000 bytes, a piece that comes 40 ms after a delivery is held back,
    // and one that comes after 110 ms goes out and restarts the interval. Holding a piece back
    // loses nothing, because the next delivery has the whole text and the step ends with a final
    // one.
    bool IsDue(size_t length) {
        // A steady clock does not jump when the system time is changed, which could otherwise hold
        // deliveries back for a long time.
        const auto now = std::chrono::steady_clock::now();
        if (length > kEveryPieceUpTo && now - mLast < kInterval) return false;
        mLast = now;
        return true;
    }

private:
    // Counted in bytes of UTF-8, not in characters.
    static constexpr size_t kEveryPieceUpTo = 4096;
    static constexpr std::chrono::milliseconds kInterval{100};
    std::chrono::steady_clock::time_point mLast;
};

/// Runs one chat, streamed when the request asks for it, with the text so far handed to `onText` as it grows.
/// The token count goes to the script runtime only with `recordUsage`, from the script's thread.
DBError RunChat(const DBFileUser& file, const Account& account, const Protocol::ChatRequest& request,
                int timeoutSeconds, Protocol::ChatResult& result, const TextSink* onText,
                ExchangeOutcome* seen = nullptr, bool recordUsage = true) {
    const Protocol::Provider* provider = nullptr;
    if (DBError error = ProviderFor(account.type, provider)) return error;
    const Protocol::Call call = provider->Chat(request);
    json answer;
    ExchangeOutcome local;
    // The caller's own outcome is handed to Exchange directly, so that Caption can read the status
    // and the wait even when RunChat returns an error.
    ExchangeOutcome& outcome = seen ? *seen : local;
    // Called at each of the three successful ends, after `result` has been filled; it captures by
    // reference and so reads the final numbers. A failed chat leaves the recorded token count as
    // it was.
    const auto record = [&] {
        if (recordUsage) RecordUsage(file, result);
    };
    if (!request.stream) {
        if (DBError error = Exchange(file, account, call, timeoutSeconds, answer, outcome)) return error;
        if (DBError error = provider->ReadChat(answer, result)) return error;
        record();
        return {};
    }

    // The streamed answer grows in this state and not in `result`, which is written only after the
    // end of the stream has been checked.
    Protocol::StreamState state;
    std::string streamError;
    DeliveryPace pace;
    const StreamSink sink = [&](const std::string& event, const json& data) {
        // An "error" member that is null counts as no error, and find gives end() for data that is
        // not an object. The sink cannot stop the exchange, so the message is kept and reported
        // after the stream has ended.
        if (const auto found = data.find("error"); found != data.end() && !found->is_null()) {
            streamError = QuotedMessage(account, provider->ErrorMessage(data));
            return;
        }
        // Comparing the sizes before and after shows whether the event added text. An event that
        // adds none, such as a piece of a tool call, causes no delivery.
        const size_t before = state.result.text.size();
        provider->ReadStreamEvent(event, data, state);
        const size_t length = state.result.text.size();
        if (onText && length > before && pace.IsDue(length)) (*onText)(state.result.text);
    };
    if (DBError error = Exchange(file, account, call, timeoutSeconds, answer, outcome, &sink)) return error;
    if (!answer.is_null()) {
        // The server answered whole after all.
        if (DBError error = provider->ReadChat(answer, result)) return error;
        if (onText) (*onText)(result.text);
        record();
        return {};
    }
    // An error event outranks the way in which the stream ended. Tested later, the service's own
    // message would be lost behind a complaint about an incomplete answer.
    if (!streamError.empty()) return ErrorString(Error::kAIServiceError, unistring::FromUTF8(streamError));
    if (DBError error = state.Finish()) return error;
    // A stream that ends, however cleanly, before anything marks the end of the answer holds only part of it.
    if (!state.done && state.result.finishReason.empty() && !outcome.endMarked) {
        // None of the three signs came: the state's done flag, a finish reason, or the exchange's
        // end mark. One of them is enough. Without this test, an answer cut off by a dropped
        // connection would pass for a short but whole one.
        return ErrorString(Error::kAIResponseInvalid, u"The answer ends before any event marks its end.");
    }
    result = std::move(state.result);
    record();
    return {};
}

/// The default prompts are worded for the large hosted models and for other servers.
bool IsOpenSource(LLMType type) { return type == LLMType::kOther; }

/// A model's SQL without the fences of a code block around it.
std::string CleanSQL(std::string text) {
    // A text of nothing but blanks has no first character to keep and becomes empty. Otherwise the
    // text is cut to run from its first to its last character that is not blank.
    const auto trim = [](std::string& s) {
        const size_t first = s.find_first_not_of(" \t\r\n");
        s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    };
    trim(text);
    if (text.starts_with("```")) {
        // The whole opening line goes, and with it a language tag such as "sql". Without a line
        // break only the three backticks go. From a fence line "```sql", then "SELECT 1", then a
        // closing fence, the last two lines remain here.
        text.erase(0, text.find('\n') == std::string::npos ? 3 : text.find('\n') + 1);
        // The last fence is the closing one, and whatever the model wrote after it is dropped too.
        // When the answer has no closing fence, the rest of the text is kept.
        if (const size_t end = text.rfind("```"); end != std::string::npos) text.erase(end);
        trim(text);
    }
    return text;
}

/// The first statement: up to the first semicolon that no quotes enclose.
std::string FirstStatement(const std::string& sql) {
    // Holds the quote character that is open, or 0 outside quotes. A doubled quote needs no case
    // of its own: in 'it''s; ok' the second quote closes the literal and the third opens it again,
    // so the semicolon is still inside quotes and is passed over.
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            // CleanSQL is used here for its trimming: "SELECT 1 ; SELECT 2" gives "SELECT 1". A
            // text that begins with a semicolon gives an empty statement.
            return CleanSQL(sql.substr(0, i));
        }
    }
    return sql;
}

DBError FindTemplate(const DBFileUser& file, const unistring& name, LLMPromptInfo*& prompt) {
    prompt = nullptr;
    // An empty name is no error: `prompt` stays null and the caller uses its default wording. A
    // name that the file does not know fails, with that name as the error's text. Callers only
    // read through the pointer and do not free it.
    if (name.empty()) return {};
    if (!file.FindLLMTemplate(name, prompt)) return ErrorString(Error::kPromptTemplateMissing, name);
    return {};
}

// Writes the vector as a JSON array. PerformLLMEmbedding relies on that form when it joins several
// vectors into one array without parsing them.
std::string VectorText(const std::vector<double>& vector) { return Dump(json(vector)); }

std::vector<std::string> UTF8(const std::vector<unistring>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const unistring& text : texts) result.push_back(text.ToUTF8());
    return result;
}

// These names only describe the fields to the model; no table is created from them. Booleans are
// presented as numbers, and a type without a case, text included, as VARCHAR.
const char* SQLType(DBDataType type) {
    switch (type) {
        case DBDataType::kNumber:
        case DBDataType::kBoolean: return "DECIMAL";
        case DBDataType::kDate: return "DATE";
        case DBDataType::kTime: return "TIME";
        case DBDataType::kTimeStamp: return "TIMESTAMP";
        case DBDataType::kContainer: return "BLOB";
        default: return "VARCHAR";
    }
}

std::string QuotedName(const unistring& name) {
    std::string text = name.ToUTF8();
    // Doubles each quote inside the name, as SQL asks: a"b becomes "a""b". The search goes on two
    // places further, past the inserted quote and the one it pushed along; one place further, it
    // would find the same quote again and never end.
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, 1, '"');
    return '"' + text + '"';
}

/// What the image types of a caption are called, by the file's extension.
constexpr std::pair<const char*, const char*> kImageTypes[] = {
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"webp", "image/webp"}, {"gif", "image/gif"},
};
/// Larger pictures are refused by every provider anyway.
constexpr int64_t kMaxImageBytes = 20 * 1024 * 1024;
// Used unless the parameters give a "prompt" of their own that is a string.
constexpr const char* kCaptionPrompt = "Describe this image in one short paragraph.";

/// A picture given as a data URL, or as the path of an image file.
DBError ReadImage(const unistring& input, Protocol::Image& image) {
    const std::string text = input.ToUTF8();
    // A data URL is recognised first; any other text is taken for a path.
    if (text.starts_with("data:image/")) {
        const size_t marker = text.find(";base64,");
        if (marker == std::string::npos) return ErrorString(Error::kCommandInvalid, u"The image is not in Base64.");
        // The 5 skips "data:" and the 8 skips ";base64,". In "data:image/png;base64,AAAA" the
        // marker is at 14, so the media type is the 9 characters "image/png" and the data begins
        // at 22. It is Base64 already and is passed on as it stands.
        image = {text.substr(5, marker - 5), text.substr(marker + 8)};
        return {};
    }
    const UniversalPath path = UniversalPath::FromPosixPath(text);
    std::string extension = path.GetExtension().Lowercased().ToUTF8();
    // The table holds extensions without a dot and in lower case, so "PHOTO.JPG" has become ".jpg"
    // and now "jpg".
    if (!extension.empty()) extension.erase(0, 1);
    // The projection compares each entry's extension, and the result points to the whole pair,
    // from which the media type is taken below. The extension alone decides the type; the bytes
    // are not looked at.
    const auto* type = std::ranges::find(kImageTypes, extension, &std::pair<const char*, const char*>::first);
    if (type == std::end(kImageTypes)) {
        return ErrorString(Error::kCommandInvalid, u"The image is none of JPEG, PNG, WebP and GIF.");
    }
    std::string bytes;
    if (Error error = File::ReadAll(path, bytes)) return error;
    // The limit counts the file's own bytes: 20,971,520 still pass. Base64 makes the data that is
    // sent a third longer, about 28 million characters at the limit.
    if (static_cast<int64_t>(bytes.size()) > kMaxImageBytes) {
        return ErrorString(Error::kCommandInvalid, u"The image is larger than 20 MB.");
    }
    image = {type->second, ConversionUtils::ConvertToBase64(bytes)};
    return {};
}

/// A caption of each picture, asked of the model one picture at a time.
DBError Caption(const DBFileUser& file, LLMType type, const unistring& key, const unistring& endpoint, bool verify,
                const unistring& model, const std::vector<unistring>& inputs, std::vector<unistring>& results,
                int& tokens, int& waitMilliseconds, const unistring& parameters, long* httpStatus) {
    // The message spells out the number 500, so it has to be changed together with
    // kMaxEmbeddingInputs.
    if (inputs.empty() || inputs.size() > TFLLMKit::kMaxEmbeddingInputs) {
        return ErrorString(Error::kCommandInvalid, u"A caption request takes from 1 to 500 pictures.");
    }
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;
    std::string prompt = kCaptionPrompt;
    // "prompt" is an option of the kit itself. It is taken out of `extra`, since what stays there
    // is handed to the provider's request. A value that is not a string is dropped, and the
    // default prompt holds.
    if (const auto found = options.extra.find("prompt"); found != options.extra.end()) {
        if (found->is_string()) prompt = found->get<std::string>();
        options.extra.erase(found);
    }
    const Account account = MakeAccount(type, endpoint, key, verify);
    // The first picture that fails ends the loop. `results` and `tokens` then cover the pictures
    // before it, so on an error `results` can be shorter than `inputs` without being empty.
    for (const unistring& input : inputs) {
        Protocol::ChatRequest request{.model = model.ToUTF8(), .prompt = prompt, .extra = options.extra};
        Protocol::Image image;
        if (DBError error = ReadImage(input, image)) return error;
        request.image = std::move(image);
        Protocol::ChatResult result;
        ExchangeOutcome outcome;
        // There is no text sink, and usage is not recorded for the script; the caller gets the sum
        // over the pictures in `tokens` instead.
        const DBError error = RunChat(file, account, request, options.timeoutSeconds, result, nullptr, &outcome, false);
        // Copied before the error is tested, so the caller learns the status and the wait of the
        // picture that failed. With several pictures, the values of the last one asked remain.
        if (httpStatus) *httpStatus = outcome.status;
        waitMilliseconds = outcome.waitMilliseconds;
        if (error) return error;
        tokens += result.inputTokens + result.outputTokens;
        results.push_back(unistring::FromUTF8(result.text));
    }
    return {};
}

}  // namespace

// The action and the schema choose the course: hand back the schema, send the question straight to
// the model, or have the model write SQL. That SQL is returned, run for its rows, or run and put
// into words. kQuery with a schema therefore makes two chats with a database query between them,
// and kQuery without a schema makes one chat.
DBError TFLLMKit::PerformLLM(const DBFileUser& file, const LLMType& type, unistring& model, unistring& key,
                             unistring& endpoint, bool verify, unistring& prompt, unistring& parameters,
                             unistring& schema, int windowId, unistring& variableName, DBFieldSpec& field,
                             DBRecordCursor& cursor, const unistring& templateName, int /*reserved*/,
                             PromptActionType action, PromptRangeType /*range*/, PromptReturnType /*returnType*/,
                             bool stream, bool performWebScript, short stepId, unistring* outText,
                             LLMResultCallback callback) {
    const Delivery delivery{callback, &file, windowId, &variableName, &field, &cursor, performWebScript, stepId};
    // Every successful end passes through here, so `outText` and the target get the same text.
    // `outText` is set first and holds the answer even when the callback returns an error.
    const auto finish = [&](const std::string& text) {
        if (outText) *outText = unistring::FromUTF8(text);
        return delivery.Final(text);
    };
    // The schema goes back as it came, with no model involved. This stands before the parameters
    // are read, so unreadable parameters or an unknown template do not fail it.
    if (action == PromptActionType::kGetDDL) return finish(schema.ToUTF8());

    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;
    LLMPromptInfo* promptTemplate = nullptr;
    if (DBError error = FindTemplate(file, templateName, promptTemplate)) return error;

    const bool answersFromData = action == PromptActionType::kQuery || action == PromptActionType::kQueryDataOnly ||
                                 action == PromptActionType::kEmail;
    // Actions that answer from data need tables to do so and fall back to a plain chat when the
    // schema is empty. kGetSQL and kFirstSQL ask for SQL in either case, as SQL is their result.
    const bool writesSQL = action == PromptActionType::kGetSQL || action == PromptActionType::kFirstSQL ||
                           (answersFromData && !schema.empty());
    const Account account = MakeAccount(type, endpoint, key, verify);
    const TextSink onText = [&](const std::string& text) { delivery.Partial(text); };
    // A template made for another type of request is passed over and the default wording holds,
    // although its name must still exist.
    const bool sqlTemplate = promptTemplate && promptTemplate->requestType == RequestType::kSQLQuery;

    // Without tables to answer from, the question goes as it is.
    if (!writesSQL) {
        Protocol::ChatRequest request{
            .model = model.ToUTF8(), .prompt = prompt.ToUTF8(), .extra = options.extra, .stream = stream};
        Protocol::ChatResult result;
        if (DBError error = RunChat(file, account, request, options.timeoutSeconds, result, &onText)) return error;
        return finish(result.text);
    }

    // The template's prompt wins when it has one. An empty one falls back to the default for the
    // type: the open-source wording for kOther, the OpenAI wording for the rest.
    const unistring& rules = sqlTemplate && !promptTemplate->prompt.empty()
                                 ? promptTemplate->prompt
                                 : (IsOpenSource(type) ? DEF_QUERYPROMPT_OPENSOURCE : DEF_QUERYPROMPT_OPENAI);
    Protocol::ChatRequest sqlRequest{.model = model.ToUTF8(),
                                     .instructions = ExpandPromptMacros(rules, schema, prompt).ToUTF8(),
                                     .prompt = prompt.ToUTF8(),
                                     .extra = options.extra};
    Protocol::ChatResult written;
    // No sink is given, so the SQL, which is only a step on the way for most of these actions,
    // does not show up in the target as a partial answer.
    if (DBError error = RunChat(file, account, sqlRequest, options.timeoutSeconds, written, nullptr)) return error;
    const std::string sql = CleanSQL(written.text);
    // Here the model's text goes back with as many statements as it wrote, while kFirstSQL stops
    // after the first. For "SELECT 1; SELECT 2" that is the whole text against "SELECT 1".
    if (action == PromptActionType::kGetSQL) return finish(sql);
    const std::string first = FirstStatement(sql);
    if (action == PromptActionType::kFirstSQL) return finish(first);

    std::string rows;
    // Logged before it runs, so that the log also shows a statement that fails.
    file.LLMLogMessage(unistring::FromUTF8("Running the model's SQL: " + first), false);
    if (DBError error = RunModelSQL(file, first, rows)) {
        // Not each error has an extended text, so the reason can be empty. The engine's own code
        // is replaced, because to the step a statement that does not run is an unusable answer of
        // the model.
        const unistring reason = error.GetExtendedError() ? error.GetExtendedError()->GetText() : unistring();
        return ErrorString(Error::kAIResponseInvalid, reason);
    }
    if (action == PromptActionType::kQueryDataOnly) return finish(rows);

    // The answer in words, from the question and the query's result.
    const unistring results = unistring::FromUTF8(rows), query = unistring::FromUTF8(first);
    Protocol::ChatRequest answerRequest{.model = model.ToUTF8(), .extra = options.extra, .stream = stream};
    const bool ownWords = sqlTemplate && !promptTemplate->naturalLanguagePrompt.empty();
    // The default wording for kOther takes the question, the query and the rows through its
    // macros, all in one prompt without instructions. In the other branch the wording becomes the
    // instructions, and the data follows in a labelled prompt.
    if (IsOpenSource(type) && !ownWords) {
        answerRequest.prompt =
            ExpandPromptMacros(DEF_NLGPROMPT_OPENSOURCE, schema, prompt, {}, query, results).ToUTF8();
    } else {
        const unistring& words = ownWords ? promptTemplate->naturalLanguagePrompt : DEF_NLGPROMPT_OPENAI;
        answerRequest.instructions = ExpandPromptMacros(words, schema, prompt, {}, query, results).ToUTF8();
        // The rows are always part of this prompt, so a template that leaves out the macro for the
        // results still gets an answer drawn from the data.
        answerRequest.prompt = "Question: " + prompt.ToUTF8() + "\nSQL query: " + first + "\nSQL results: " + rows;
    }
    // Added after both branches. For kOther with the default wording the instructions are empty
    // until now, so this becomes the only one.
    if (action == PromptActionType::kEmail) answerRequest.instructions += "\nWrite the answer as an email.";
    Protocol::ChatResult answer;
    if (DBError error = RunChat(file, account, answerRequest, options.timeoutSeconds, answer, &onText)) return error;
    return finish(answer.text);
}

// Sends one turn of a conversation. Tools are not run here: the calls that the model asks for are
// handed to the target, and it is for the caller to run them and send another turn. `messages` is
// the history on the way in and the provider's messages for this exchange on the way out.
DBError TFLLMKit::PerformLLMRequestWithTools(LLMPerformContext& context, unistring& prompt, unistring& instructions,
                                             unistring& messages, bool includeToolCalls, double* temperature,
                                             unistring& toolDefinitions, bool hasToolCallTarget,
                                             unistring& toolCallVariable, DBFieldSpec& toolCallField,
                                             unistring& parameters, bool stream, PromptActionType /*action*/,
                                             bool performWebScript, LLMResultCallback callback) {
    // The file is a pointer in the context and is dereferenced next, so a null one is refused
    // first.
    if (!context.file) return Error::kCommandInvalid;
    const DBFileUser& file = *context.file;
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;

    Protocol::ChatRequest request{.model = context.model.ToUTF8(),
                                  .instructions = instructions.ToUTF8(),
                                  .prompt = prompt.ToUTF8(),
                                  .extra = options.extra,
                                  .stream = stream};
    // A null pointer means that no temperature was chosen, and the request's own field is left
    // alone.
    if (temperature) request.temperature = *temperature;
    if (!toolDefinitions.Trimmed().empty()) {
        // With exceptions turned off, bad JSON gives a discarded value instead of a throw; it has
        // to be tested before the value is used.
        const json definitions = json::parse(toolDefinitions.ToUTF8(), nullptr, false);
        if (definitions.is_discarded())
            return ErrorString(Error::kCommandInvalid, u"The tool definitions are not JSON.");
        if (DBError error = Protocol::ReadTools(definitions, request.tools)) return error;
    }
    // A blank text means a conversation without history, not bad JSON.
    if (!messages.Trimmed().empty()) {
        const json history = json::parse(messages.ToUTF8(), nullptr, false);
        if (history.is_discarded() || !history.is_array()) {
            return ErrorString(Error::kCommandInvalid, u"The messages are not a JSON array.");
        }
        request.history = history;
    }

    const Delivery answer{callback,       &file,           context.windowId, &context.variableName,
                          &context.field, &context.cursor, performWebScript, context.stepId};
    const Account account = MakeAccount(context.type, context.endpoint, context.key, context.verify);
    Protocol::ChatResult result;
    const TextSink onText = [&](const std::string& text) { answer.Partial(text); };
    if (DBError error = RunChat(file, account, request, options.timeoutSeconds, result, &onText)) return error;

    // Names are checked against the definitions that were sent. One unknown name fails the whole
    // step, and when no tools were defined, a call of any name does. This happens before
    // `messages` is changed and before a final delivery.
    std::set<std::string> defined;
    for (const Protocol::Tool& tool : request.tools) defined.insert(tool.name);
    json calls = json::array();
    for (const Protocol::ToolCall& call : result.toolCalls) {
        if (!defined.contains(call.name)) {
            return ErrorString(Error::kAIResponseInvalid,
                               unistring::FromUTF8("The model called a tool that was not defined: " + call.name));
        }
        // The target gets these three keys whichever provider answered, so a script can read the
        // calls in one way.
        calls.push_back({{"id", call.id}, {"name", call.name}, {"arguments", call.arguments}});
    }
    // RunChat has succeeded with this type, so a provider is expected here. `messages` is
    // overwritten only at this point, which leaves the caller's history intact when the chat or
    // the check of the tools fails.
    if (const Protocol::Provider* provider = Protocol::ForType(context.type)) {
        messages = unistring::FromUTF8(Dump(provider->ExchangeMessages(request, result, includeToolCalls)));
    }

    if (hasToolCallTarget) {
        const Delivery toolTarget{callback,        &file, context.windowId, &toolCallVariable, &toolCallField,
                                  &context.cursor, false, context.stepId};
        // The calls go first and without a web script, so a script can run only with the second
        // delivery, when both targets have been set. kStepContinues is no failure and must not
        // keep the answer's text from its target. A turn without tool calls delivers "[]", which
        // replaces the calls of an earlier turn.
        if (DBError error = toolTarget.Final(Dump(calls), false); error && error != Error::kStepContinues) {
            return error;
        }
        return answer.Final(result.text);
    }
    // With a single target, its form depends on the turn: the plain text when no tool was called,
    // otherwise an object with "text" and "tool_calls".
    if (calls.empty()) return answer.Final(result.text);
    return answer.Final(Dump(json{{"text", result.text}, {"tool_calls", calls}}));
}

// Runs PerformLLMEmbeddingSync and delivers what it gives as one text. Nothing is delivered when
// it fails, captions finished before the failure included.
DBError TFLLMKit::PerformLLMEmbedding(const DBFileUser& file, int windowId, LLMType type, unistring& key,
                                      unistring& endpoint, bool verify, unistring& variableName, DBFieldSpec& field,
                                      DBRecordCursor& cursor, unistring& model, const std::vector<unistring>& inputs,
                                      unistring& parameters, short stepId, LLMResultCallback callback, bool isImage,
                                      bool /*embeddingMode*/, bool captionMode) {
    std::vector<unistring> results;
    int tokens = 0;
    int wait = 0;
    if (DBError error = PerformLLMEmbeddingSync(file, type, key, endpoint, verify, model, inputs, results, tokens, wait,
                                                isImage, true, parameters, nullptr, captionMode)) {
        return error;
    }
    std::string text;
    // One input gives its bare vector or caption, and several give a JSON array. The reader
    // therefore has to know how many inputs there were.
    if (results.size() == 1) {
        text = results.front().ToUTF8();
    } else if (captionMode) {
        json captions = json::array();
        // Captions are plain text and need the escaping that the JSON library does for quotes and
        // line breaks.
        for (const unistring& caption : results) captions.push_back(caption.ToUTF8());
        text = Dump(captions);
    } else {
        text = "[";
        // Each vector is JSON text already and is joined by hand; as JSON strings they would end
        // up in quotes. [1.0,2.0] and [3.0,4.0] give [[1.0,2.0],[3.0,4.0]].
        for (size_t i = 0; i < results.size(); ++i) text += (i ? "," : "") + results[i].ToUTF8();
        text += "]";
    }
    const Delivery delivery{callback, &file, windowId, &variableName, &field, &cursor, false, stepId};
    return delivery.Final(text, false);
}

DBError TFLLMKit::PerformLLMEmbeddingSync(const DBFileUser& file, LLMType type, const unistring& key,
                                          const unistring& endpoint, bool verify, const unistring& model,
                                          const std::vector<unistring>& inputs, std::vector<unistring>& results,
                                          int& tokens, int& waitMilliseconds, bool isImage, bool /*lastBatch*/,
                                          const unistring& parameters, long* httpStatus, bool captionMode) {
    // The out parameters are reset before the first check, so a request refused early does not
    // leave the values of the batch before it. A status of 0 then tells that no HTTP answer was
    // seen.
    results.clear();
    tokens = 0;
    waitMilliseconds = 0;
    if (httpStatus) *httpStatus = 0;
    const Protocol::Provider* provider = nullptr;
    if (DBError error = ProviderFor(type, provider)) return error;
    // Captions need only the provider's chat, so they branch off before the test for embeddings; a
    // provider without embeddings can still describe pictures.
    if (captionMode) {
        return Caption(file, type, key, endpoint, verify, model, inputs, results, tokens, waitMilliseconds, parameters,
                       httpStatus);
    }
    if (!provider->OffersEmbeddings()) return Unavailable(u"The provider offers no embeddings.");
    // Only Cohere is sent pictures to embed. With the others, a picture can still be described
    // through `captionMode`, which has branched off above.
    if (isImage && type != LLMType::kCohere) return Unavailable(u"The provider offers no embeddings of images.");
    if (inputs.empty() || inputs.size() > kMaxEmbeddingInputs) {
        return ErrorString(Error::kCommandInvalid, u"An embedding request takes from 1 to 500 inputs.");
    }
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;

    const Account account = MakeAccount(type, endpoint, key, verify);
    json answer;
    ExchangeOutcome outcome;
    // Kept in a variable and not tested at once, so that the status and the wait are copied out
    // for a failed request as well.
    const DBError sent = Exchange(file, account, provider->Embed(model.ToUTF8(), UTF8(inputs), isImage, options.extra),
                                  options.timeoutSeconds, answer, outcome);
    if (httpStatus) *httpStatus = outcome.status;
    waitMilliseconds = outcome.waitMilliseconds;
    if (sent) return sent;

    std::vector<std::vector<double>> vectors;
    if (DBError error = provider->ReadEmbeddings(answer, vectors, tokens)) return error;
    // Vectors belong to inputs by position alone. With one too few, the caller could not tell
    // which input lacks its vector.
    if (vectors.size() != inputs.size()) {
        return ErrorString(Error::kAIResponseInvalid,
                           unistring::FromUTF8("The answer has " + std::to_string(vectors.size()) + " embeddings for " +
                                               std::to_string(inputs.size()) + " inputs."));
    }
    // There is a first vector: `inputs` is not empty, and the counts have just been found equal.
    const size_t dimension = vectors.front().size();
    // The first vector sets the length for the rest, so lengths of 3, 3 and 2 fail. Vectors of
    // different lengths cannot be compared with each other. If the first is empty, the test for
    // emptiness catches it.
    const auto differs = [&](const std::vector<double>& vector) {
        return vector.empty() || vector.size() != dimension;
    };
    if (std::ranges::any_of(vectors, differs)) {
        return ErrorString(Error::kAIResponseInvalid, u"The embeddings of the answer are empty or differ in length.");
    }
    // Filled only after the checks, so a failed embedding request leaves `results` empty.
    results.reserve(vectors.size());
    for (const std::vector<double>& vector : vectors) results.push_back(unistring::FromUTF8(VectorText(vector)));
    return {};
}

// Embeds one input with Cohere's protocol, whatever type is passed. The endpoint comes before the
// key in this signature and after it in PerformLLMEmbeddingSync; both are unistring, so the
// compiler does not catch a swap.
DBError TFLLMKit::TFCohereLLMEmbedding(const DBFileUser& file, LLMType /*type*/, const unistring& endpoint,
                                       const unistring& key, bool verify, const unistring& model,
                                       const unistring& input, const unistring& parameters, unistring& result,
                                       int& tokens, bool isImage) {
    std::vector<unistring> results;
    int wait = 0;
    DBError error = PerformLLMEmbeddingSync(file, LLMType::kCohere, key, endpoint, verify, model, {input}, results,
                                            tokens, wait, isImage, true, parameters, nullptr, false);
    // Success means one vector for the one input, so front() exists. On an error `result` keeps
    // its old value.
    if (!error) result = results.front();
    return error;
}

// The counterpart for servers of type kOther, with the same order of endpoint and key. With
// `captionMode`, `result` is a description of the picture and not a vector.
DBError TFLLMKit::TFOpenSourceLLMEmbedding(const DBFileUser& file, LLMType /*type*/, const unistring& endpoint,
                                           const unistring& key, bool verify, const unistring& model,
                                           const unistring& input, const unistring& parameters, unistring& result,
                                           int& tokens, bool isImage, bool /*embeddingMode*/, bool captionMode) {
    std::vector<unistring> results;
    int wait = 0;
    DBError error = PerformLLMEmbeddingSync(file, LLMType::kOther, key, endpoint, verify, model, {input}, results,
                                            tokens, wait, isImage, true, parameters, nullptr, captionMode);
    if (!error) result = results.front();
    return error;
}

DBError TFLLMKit::ConvertTextEmbeddingsToBinary(DBData& value, const unistring& name) {
    // The conversion writes to a container of its own, which replaces `value` only when it has
    // succeeded.
    DBData container;
    if (DBError error = DBEmbeddingConverter::ConvertTextEmbeddingToBinary(value, container, name)) return error;
    value = std::move(container);
    return {};
}

DBError TFLLMKit::GetEmbeddings(const DBData& value, std::vector<double>& vector) {
    return DBEmbeddingConverter::GetEmbeddings(value, vector);
}

namespace {

/// The first line of a model's text.
constexpr std::string_view kRegressionHeader = "TFRegressionModel 1";

// Keeps empty pieces, so n separators give n + 1 pieces: two tabs in a row between a and b give
// "a", "" and "b", and an empty text gives one empty piece. Regression rows rely on this to keep
// their empty cells in place.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace

// Leaves out the first line without looking at it; GetBinaryRegression has compared it with the
// header by then. A header followed by the lines "2<tab>3" and "4" gives the rows {2, 3} and {4},
// and a header alone gives none.
std::vector<std::vector<std::string>> TFLLMKit::SplitRegressionText(std::string_view text) {
    std::vector<std::string> lines = Split(text, '\n');
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(Split(lines[i], '\t'));
    return rows;
}

// Writes the header line, then one line for each row with tabs between its cells. Nothing is
// escaped, so a cell must hold neither a tab nor a line break. A row without cells is written as
// an empty line and reads back as a row with one empty cell.
DBError TFLLMKit::ConvertRegressionToBinary(const std::vector<std::vector<std::string>>& rows, DBData& value,
                                            const unistring& /*name*/) {
    std::string text(kRegressionHeader);
    for (const std::vector<std::string>& row : rows) {
        text += '\n';
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    }
    return value.SetAsUTF8(text, Locale(), DBDataType::kContainer);
}

DBError TFLLMKit::GetBinaryRegression(const DBData& value, std::vector<std::vector<std::string>>& rows) {
    std::string text;
    // A model can come as a container, whose FILE stream holds the text, or as the text itself. A
    // container without that stream, such as a picture, is of the wrong type.
    if (value.HasBinaryData()) {
        const DBBinaryData& binary = value.GetBinaryData();
        if (!binary.HasStream(QuadChar::kType_FILE)) return Error::kWrongDataType;
        text = std::string(binary.GetData(QuadChar::kType_FILE).AsStringView());
    } else {
        text = value.GetAsUnistring().ToUTF8();
    }
    // The header has to be the whole first line, followed by a line break or the end of the text.
    // With starts_with alone, a first line such as "TFRegressionModel 12" would pass too. `rows`
    // is not touched on a failure.
    if (!text.starts_with(kRegressionHeader) ||
        (text.size() > kRegressionHeader.size() && text[kRegressionHeader.size()] != '\n')) {
        return Error::kWrongDataType;
    }
    rows = SplitRegressionText(text);
    return {};
}

DBError TFLLMKit::TFOpenAIUploadFineTuneFile(const DBFileUser& file, LLMType type, const unistring& endpoint,
                                             const unistring& key, bool verify, const UniversalPath& path,
                                             unistring& fileId, Task* /*task*/) {
    const Protocol::Provider* provider = nullptr;
    if (DBError error = ProviderFor(type, provider)) return error;
    if (!provider->OffersFineTuning()) return Unavailable(u"The provider offers no fine-tuning here.");
    const Account account = MakeAccount(type, endpoint, key, verify);
    json answer;
    ExchangeOutcome outcome;
    // The "purpose" field and the part named "file" are what OpenAI's file interface expects of
    // training data.
    if (DBError error = Upload(file, account, provider->UploadPath(), {{"purpose", "fine-tune"}}, "file",
                               path.GetPosixPath(), 0, answer, outcome)) {
        return error;
    }
    // The id is what PerformLLMFineTune takes as `trainingFileId`. Its type is tested first,
    // because get would throw for a value that is not a string.
    const auto id = answer.find("id");
    if (id == answer.end() || !id->is_string()) {
        return ErrorString(Error::kAIResponseInvalid, u"The answer to the upload has no file id.");
    }
    fileId = unistring::FromUTF8(id->get<std::string>());
    return {};
}

// Differs from the function above only in the type, which is kOther whatever the caller passes.
DBError TFLLMKit::TFOpenSourceUploadFineTuneFile(const DBFileUser& file, LLMType /*type*/, const unistring& endpoint,
                                                 const unistring& key, bool verify, const UniversalPath& path,
                                                 unistring& fileId, Task* task) {
    return TFOpenAIUploadFineTuneFile(file, LLMType::kOther, endpoint, key, verify, path, fileId, task);
}

// Starts a tuning job and returns without waiting for it to end. The training file has to be
// uploaded first, since the job names it by the id that the upload gave.
DBError TFLLMKit::PerformLLMFineTune(const DBFileUser& file, LLMType type, unistring& model, unistring& key,
                                     unistring& endpoint, bool verify, unistring& parameters, unistring& trainingFileId,
                                     unistring& suffix, int windowId, unistring& variableName, DBFieldSpec& field,
                                     DBRecordCursor& cursor, int /*reserved*/, LLMResultCallback callback) {
    const Protocol::Provider* provider = nullptr;
    if (DBError error = ProviderFor(type, provider)) return error;
    if (!provider->OffersFineTuning()) return Unavailable(u"The provider offers no fine-tuning here.");
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;
    const Account account = MakeAccount(type, endpoint, key, verify);
    json answer;
    ExchangeOutcome outcome;
    const Protocol::Call call =
        provider->FineTune(model.ToUTF8(), trainingFileId.ToUTF8(), suffix.ToUTF8(), options.extra);
    if (DBError error = Exchange(file, account, call, options.timeoutSeconds, answer, outcome)) return error;
    // An answer without an id names no job that could be followed later. The whole object is
    // delivered, not just the id, so its other keys reach the target as the service wrote them.
    if (!answer.is_object() || !answer.contains("id")) {
        return ErrorString(Error::kAIResponseInvalid, u"The answer has no job id.");
    }
    const Delivery delivery{callback, &file, windowId, &variableName, &field, &cursor, false, 0};
    return delivery.Final(Dump(answer), false);
}

// Asks the model for find requests that fit the current layout. There is no streaming and no
// target: the answer comes back through `output`, and it is for the caller to parse it.
DBError TFLLMKit::PerformLLMLayoutQuery(const DBFileUser& file, LLMType type, unistring& model, unistring& key,
                                        unistring& endpoint, bool verify, unistring& prompt, unistring& parameters,
                                        const unistring& templateName, PromptActionType action,
                                        PromptRangeType /*range*/, unistring* output) {
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;
    LLMPromptInfo* promptTemplate = nullptr;
    if (DBError error = FindTemplate(file, templateName, promptTemplate)) return error;

    Protocol::ChatRequest request{.model = model.ToUTF8(), .prompt = prompt.ToUTF8(), .extra = options.extra};
    // With kNone the question goes out alone, without a layout or rules. A template name is still
    // looked up before this, so an unknown one fails here too.
    if (action != PromptActionType::kNone) {
        unistring layout;
        if (DBError error = file.GenerateCurrentLayoutInfo(layout, {})) return error;
        // A template counts only when it was made for find requests; otherwise the type chooses
        // between the two default wordings.
        const unistring& rules = promptTemplate && promptTemplate->requestType == RequestType::kFindRequest
                                     ? promptTemplate->prompt
                                     : (IsOpenSource(type) ? LLM_OPEN_SOURCE_DAPI : LLM_INSTRUCTION_DAPI_PRE);
        unistring instructions = ExpandPromptMacros(rules, layout, prompt);
        // Filled in after the other macros and with a fixed form, so the model is told to write
        // dates with the month first.
        instructions.ReplaceAll(sDateFormatMacro, u"MM/DD/YYYY");
        request.instructions = instructions.ToUTF8();
    }
    const Account account = MakeAccount(type, endpoint, key, verify);
    Protocol::ChatResult result;
    if (DBError error = RunChat(file, account, request, options.timeoutSeconds, result, nullptr)) return error;
    // CleanSQL only strips a code block and blanks, which serves JSON as well as SQL.
    if (output) *output = unistring::FromUTF8(CleanSQL(result.text));
    return {};
}

// Writes the CREATE TABLE statements that PerformLLM can take as its schema, one for each
// occurrence that exists, in the order given and with a blank line between them. A table "Item"
// lists its fields inside the parentheses as "Name" VARCHAR and "Price" DECIMAL.
DBError TFLLMKit::generateDBSchema(const DBFileUser& file, const std::vector<HBAbstractKey>& occurrences,
                                   unistring* text) {
    std::string schema;
    for (const HBAbstractKey& occurrence : occurrences) {
        const DBTableAlias table(file, occurrence);
        if (!table.Exists()) continue;
        std::string statement = "CREATE TABLE " + QuotedName(table.GetName()) + " (";
        bool first = true;
        for (const HBAbstractKey& key : file.GetFieldCatalog(occurrence).GetMemberKeys()) {
            const DBField field(file, DBFieldSpec(occurrence, key, 1));
            // A summary field holds a value computed over a set of records, so it is not a column
            // of the table.
            if (!field.Exists() || field.GetFieldType() == DBField::FieldType::kSummary) continue;
            // The comma is written before each column but the first, so that none is left over
            // after the last one, however many fields are skipped.
            statement += (first ? "\n  " : ",\n  ") + QuotedName(field.GetName()) + ' ' + SQLType(field.GetDataType());
            first = false;
        }
        statement += "\n)";
        schema += (schema.empty() ? "" : "\n\n") + statement;
    }
    // Without an existing occurrence the text is empty and the call still succeeds. PerformLLM
    // given such a schema answers kQuery as a plain chat.
    if (text) *text = unistring::FromUTF8(schema);
    return {};
}

// Pictures of containers

namespace {

/// The picture streams that the providers take, with their media types and file extensions.
struct PictureStream {
    // The key of the stream in a container; the media type goes into data URLs, and the extension,
    // with its dot, into file names.
    QuadChar type;
    const char* mediaType;
    const char16_t* extension;
};
// The order is a preference: FindPicture takes the first stream that has data, so a container with
// both JPEG and PNG gives its JPEG.
constexpr PictureStream kPictureStreams[] = {
    {QuadChar::kType_JPEG, "image/jpeg", u".jpg"},
    {QuadChar::kType_PNG, "image/png", u".png"},
    {QuadChar::kType_GIFf, "image/gif", u".gif"},
};

// Copies out the first picture with data and returns its entry, or null when there is none. An
// empty stream is passed over, so a later type can still serve. The entry lies in the constant
// table and stays valid; `bytes` is written only when one is returned.
const PictureStream* FindPicture(const DBBinaryData& data, std::string& bytes) {
    for (const PictureStream& stream : kPictureStreams) {
        if (!data.HasStream(stream.type)) continue;
        const BlobProxy blob = data.GetData(stream.type);
        if (blob.size() == 0) continue;
        bytes.assign(reinterpret_cast<const char*>(blob.data()), blob.size());
        return &stream;
    }
    return nullptr;
}

}  // namespace

DBError TFLLMKit::ProcessCohereImageEmbedding(const DBFileUser& /*file*/, const DBBinaryData& data,
                                              unistring& imageText) {
    imageText.clear();
    std::string bytes;
    const PictureStream* picture = FindPicture(data, bytes);
    // A container without a picture is no error: the call succeeds with an empty `imageText`, and
    // the caller has to test for that.
    if (!picture) return {};
    if (static_cast<int64_t>(bytes.size()) > kMaxImageBytes) {
        return ErrorString(Error::kCommandInvalid, u"The image is larger than 20 MB.");
    }
    // Builds the form that ReadImage reads back, "data:image/png;base64," followed by the data.
    imageText = unistring::FromUTF8(std::string("data:") + picture->mediaType + ";base64," +
                                    ConversionUtils::ConvertToBase64(bytes));
    return {};
}

DBError TFLLMKit::ProcessImageTempEmbedding(const DBFileUser& /*file*/, const DBBinaryData& data,
                                            const unistring& inputText, unistring& imagePath,
                                            std::vector<UniversalPath>& tempFiles) {
    // Set first, so that a container without a picture leaves the caller with the text it passed
    // in.
    imagePath = inputText;
    std::string bytes;
    const PictureStream* picture = FindPicture(data, bytes);
    if (!picture) return {};
    if (static_cast<int64_t>(bytes.size()) > kMaxImageBytes) {
        return ErrorString(Error::kCommandInvalid, u"The image is larger than 20 MB.");
    }
    // The file needs the right extension, because ReadImage tells the media type of a path from
    // nothing else.
    const UniversalPath path = File::Temporary(picture->extension).GetPath();
    if (Error error = File::WriteAll(path, bytes)) return error;
    // Listed for CleanUpTempFiles. The caller must not run that before the request that reads
    // `imagePath` has ended.
    tempFiles.push_back(path);
    imagePath = unistring::FromUTF8(path.GetPosixPath());
    return {};
}

void TFLLMKit::CleanUpTempFiles(std::vector<UniversalPath>& tempFiles) {
    for (const UniversalPath& path : tempFiles) {
        // A file that is already gone is passed over. The list is emptied afterwards, so a second
        // call does nothing.
        if (File::Exists(path)) File(path).Delete();
    }
    tempFiles.clear();
}

// Retrieval spaces

namespace {

// Holds while the parameters give no "top_k".
constexpr int kDefaultPassages = 5;

/// The path of a space's operation; the id goes percent-encoded, so that it cannot reach another path.
std::string SpacePath(const unistring& spaceId, const char* operation) {
    // The path is relative, without a leading slash: the id docs and the operation "query" give
    // "spaces/docs/query".
    return "spaces/" + TFURLParser::PercentEncode(spaceId.ToUTF8()) + "/" + operation;
}

DBError RetrievalExchange(const DBFileUser& file, const unistring& endpoint, const unistring& key, bool verify,
                          const Protocol::Call& call, json& answer) {
    // The service takes its key as a bearer token, as the OpenAI protocol does.
    const Account account = MakeAccount(LLMType::kOther, endpoint, key, verify);
    ExchangeOutcome outcome;
    return Exchange(file, account, call, 0, answer, outcome);
}

DBError FileContent(const UniversalPath& path, json& content) {
    std::string bytes;
    if (Error error = File::ReadAll(path, bytes)) return error;
    // JSON strings cannot carry arbitrary bytes, so the content goes as Base64. The service gets
    // the file's name but not the folder it lies in.
    content = {{"name", path.GetName().ToUTF8()}, {"content", ConversionUtils::ConvertToBase64(bytes)}};
    return {};
}

DBError ContainerContent(const DBBinaryData& data, json& content) {
    std::string bytes;
    const PictureStream* picture = FindPicture(data, bytes);
    // The choice goes from a picture to the FILE stream and then to the container's master type.
    QuadChar type = picture ? picture->type : QuadChar::kType_FILE;
    if (!picture) {
        if (!data.HasStream(type)) type = data.GetMasterType();
        // Asked again because the master type may have replaced FILE, and an empty container has
        // no stream under that type either.
        if (!data.HasStream(type)) return ErrorString(Error::kDataMissing, u"The container holds no file.");
        const BlobProxy blob = data.GetData(type);
        bytes.assign(reinterpret_cast<const char*>(blob.data()), blob.size());
    }
    unistring name = data.GetFileName().GetName();
    // A container without a file name gets a made-up one. A picture's carries the extension of its
    // stream, such as "image.png".
    if (name.empty()) name = picture ? unistring(u"image") + picture->extension : unistring(u"document");
    content = {{"name", name.ToUTF8()}, {"content", ConversionUtils::ConvertToBase64(bytes)}};
    return {};
}

}  // namespace

DBError TFLLMKit::AddRAG(const DBFileUser& file, const unistring& accountName, const unistring& endpoint,
                         const unistring& key, bool verify, const unistring& spaceId, const UniversalPath* path,
                         const unistring* text, const DBBinaryData* container, bool async, bool detectVertical,
                         int64_t tokensPerChunk, unistring* response) {
    // Each comparison counts as 0 or 1, so the sum is the number of sources given. None fails just
    // as two do.
    if ((path != nullptr) + (text != nullptr) + (container != nullptr) != 1) {
        return ErrorString(Error::kCommandInvalid, u"A space takes one text, file or container at a time.");
    }
    Protocol::Call call{.path = SpacePath(spaceId, "documents"), .body = json::object()};
    if (text) {
        call.body["text"] = text->ToUTF8();
    } else {
        json content;
        // `container` can be dereferenced here: the count above allows one source, and both `text`
        // and `path` are null in that case.
        if (DBError error = path ? FileContent(*path, content) : ContainerContent(*container, content)) return error;
        call.body["file"] = std::move(content);
        call.body["detect_vertical"] = detectVertical;
    }
    call.body["async"] = async;
    // Zero or a negative number leaves the key out, so the size of the chunks is up to the
    // service.
    if (tokensPerChunk > 0) call.body["tokens_per_chunk"] = tokensPerChunk;
    file.LLMLogMessage(u"Adding to retrieval space " + spaceId + u" of " + accountName + u".", false);
    json answer;
    if (DBError error = RetrievalExchange(file, endpoint, key, verify, call, answer)) return error;
    if (response) *response = unistring::FromUTF8(Dump(answer));
    return {};
}

DBError TFLLMKit::RemoveRAG(const DBFileUser& file, const unistring& accountName, const unistring& endpoint,
                            const unistring& key, bool verify, const unistring& spaceId, const unistring& parameters) {
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return error;
    // What is to be removed is named by the parameters, which become the request's body without
    // being interpreted here. The content of the service's answer is dropped; only success or the
    // error comes back.
    const Protocol::Call call{.path = SpacePath(spaceId, "documents/remove"), .body = options.extra};
    file.LLMLogMessage(u"Removing from retrieval space " + spaceId + u" of " + accountName + u".", false);
    json answer;
    return RetrievalExchange(file, endpoint, key, verify, call, answer);
}

// Talks to two servers in turn. The retrieval service, with its own key and endpoint, finds
// passages for the question; the model then gets them inside its instructions, with the question
// as the prompt.
DBError TFLLMKit::PromptRAG(const DBFileUser& file, const unistring& ragKey, const unistring& ragEndpoint,
                            bool ragVerify, const unistring& spaceId, LLMType type, const unistring& endpoint,
                            const unistring& key, const unistring& model, const unistring& prompt, int windowId,
                            unistring& variableName, const unistring& parameters, DBFieldSpec& field,
                            DBRecordCursor& cursor, const unistring& templateName, bool stream, bool performWebScript,
                            short stepId, unistring& message, LLMResultCallback callback) {
    // Failures up to and including the model's chat return through here, so `message` has the text
    // that belongs to the error. An error without an extended text gives its general one. What the
    // final delivery returns does not set `message`.
    const auto failed = [&](const DBError& error) {
        message = error.GetExtendedError() ? error.GetExtendedError()->GetText() : error.GetErrorString();
        return error;
    };
    Parameters options;
    if (DBError error = ParametersOf(parameters, options)) return failed(error);
    int passages = kDefaultPassages;
    if (const auto found = options.extra.find("top_k"); found != options.extra.end()) {
        // The type is tested before the value is read, so 2.5 and the string "3" are refused as
        // well as 0, while 3 passes.
        if (!found->is_number_integer() || found->get<int>() < 1) {
            return failed(ErrorString(Error::kAIParametersInvalid, u"\"top_k\" is not a positive whole number."));
        }
        passages = found->get<int>();
        // Taken out because it is meant for the retrieval service; `options.extra` goes to the
        // model's server further down.
        options.extra.erase(found);
    }
    LLMPromptInfo* promptTemplate = nullptr;
    if (DBError error = FindTemplate(file, templateName, promptTemplate)) return failed(error);

    const Protocol::Call query{.path = SpacePath(spaceId, "query"),
                               .body = {{"query", prompt.ToUTF8()}, {"top_k", passages}}};
    json found;
    if (DBError error = RetrievalExchange(file, ragEndpoint, ragKey, ragVerify, query, found)) return failed(error);
    // Both branches give an iterator of `found`, so the comparison with its end() also holds for
    // an answer that is not an object.
    const auto list = found.is_object() ? found.find("passages") : found.end();
    if (list == found.end() || !list->is_array()) {
        return failed(ErrorString(Error::kAIResponseInvalid, u"The retrieval service gave no passages."));
    }
    // An empty list of passages is no error. The model then gets nothing after "Passages:", and
    // the default prompt tells it to say that the question is not answered.
    std::string context;
    for (const json& passage : *list) {
        const auto text = passage.is_object() ? passage.find("text") : passage.end();
        if (text == passage.end() || !text->is_string()) {
            // One passage without text fails the whole step, so the model does not answer from
            // part of what was found.
            return failed(ErrorString(Error::kAIResponseInvalid, u"A passage of the retrieval service has no text."));
        }
        // The line of dashes parts the passages. One from the document Manual reads "---",
        // "Document: Manual" and then its text; the document's line is left out when the service
        // does not name it.
        context += "\n---\n";
        if (const auto document = passage.find("document"); document != passage.end() && document->is_string()) {
            context += "Document: " + document->get<std::string>() + "\n";
        }
        context += text->get<std::string>();
    }

    // A template counts only when it is for retrieval and has a prompt. The default is returned by
    // value, so `rules` is a copy and not a reference.
    const unistring rules =
        promptTemplate && promptTemplate->requestType == RequestType::kRetrieval && !promptTemplate->prompt.empty()
            ? promptTemplate->prompt
            : TFLLMHelper::GetModelPromptDefaults(type, CustomTemplateType::kRetrieval);
    Protocol::ChatRequest request{.model = model.ToUTF8(),
                                  .instructions = rules.ToUTF8() + "\n\nPassages:" + context,
                                  .prompt = prompt.ToUTF8(),
                                  .extra = options.extra,
                                  .stream = stream};
    // Nothing reaches the target before this point, so a failed retrieval leaves the target's old
    // value in place.
    const Delivery delivery{callback, &file, windowId, &variableName, &field, &cursor, performWebScript, stepId};
    const TextSink onText = [&](const std::string& text) { delivery.Partial(text); };
    // The model's server is not given a certificate rule here, so its certificate is always checked.
    const Account account = MakeAccount(type, endpoint, key, true);
    Protocol::ChatResult result;
    if (DBError error = RunChat(file, account, request, options.timeoutSeconds, result, &onText)) return failed(error);
    return delivery.Final(result.text);
}

// Gives the message to the caller, to the file's AI call log and to the error at once. `error` is
// only written: whatever it held before is replaced by kAIServiceError with this message.
void TFLLMKit::ProcessRAGException(const DBFileUser& file, const unistring& message, DBError& error, unistring& text) {
    text = message;
    file.LLMLogMessage(message, false);
    error = ErrorString(Error::kAIServiceError, message);
}

}  // namespace Zelto::TFLLM
