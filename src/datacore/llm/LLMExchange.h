#pragma once

// One HTTP exchange with a provider, for the kit's own sources.

#include <cstddef>
#include <functional>
#include <string>

#include "datacore/llm/LLMProtocol.h"

namespace Zelto {

class DBFileUser;
class Task;

namespace TFLLM {

/// The most that an answer may hold: enough for a batch of embeddings of the largest models. A larger answer, or one
/// of more values than `Protocol::kMaxAnswerValues`, fails with 881, which names the limit.
constexpr size_t kMaxAnswerBytes = size_t{64} << 20;
/// How long a whole exchange may take when its parameters do not say; it also ends after a minute of silence.
constexpr int kDefaultExchangeSeconds = 240;

struct Account {
    LLMType type = LLMType::kOpenAI;
    std::string endpoint;  ///< Ends in "/".
    std::string key;
    bool verify = true;
};

/// What the kit itself takes from a request's parameters text; the rest joins the provider's request.
struct Parameters {
    Protocol::json extra = Protocol::json::object();
    /// The longest the whole exchange may take, as curl's own option of that name means it; 0 for
    /// `kDefaultExchangeSeconds` and the URL layer's rule, which ends an exchange after a minute of silence.
    int timeoutSeconds = 0;
    std::optional<bool> stream;
};

/// Reads a parameters text: empty is none; anything but a JSON object is 5.
DBError ReadParameters(const unistring& text, Parameters& parameters);

struct ExchangeOutcome {
    long status = 0;           ///< 0 when no answer came.
    int waitMilliseconds = 0;  ///< What a refusing provider asks to wait.
    bool endMarked = false;    ///< Whether a streamed answer ended with the event "[DONE]".
};

/// Receives each event of a streamed answer as it arrives.
using StreamSink = std::function<void(const std::string& event, const Protocol::json& data)>;

/// The account of an endpoint and key as a step holds them: the endpoint gains its "/", and an empty one is the
/// provider's own.
Account MakeAccount(LLMType type, const unistring& endpoint, const unistring& key, bool verify);

/// Sends one request and reads its JSON answer. With `sink` an answer in server-sent events is handed over event by
/// event, and `answer` stays null. A refusal is 882 with the status and the start of the provider's message; a
/// transport failure 880 with its reason, but for a certificate that is not trusted, which keeps its own error; an
/// answer that is not JSON, or is larger than the limits above, 881. A stop of the thread's task is heard between two
/// events, and is 1. No text of it holds the key. Lines go to the file's AI call log.
DBError Exchange(const DBFileUser& file, const Account& account, const Protocol::Call& call, int timeoutSeconds,
                 Protocol::json& answer, ExchangeOutcome& outcome, const StreamSink* sink = nullptr);

/// A provider's message as a failure quotes it: its first kilobyte or so, without the key.
std::string QuotedMessage(const Account& account, const std::string& message);

/// A multipart upload of a file, with form fields.
DBError Upload(const DBFileUser& file, const Account& account, const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& fields, const std::string& fileField,
               const std::string& localPath, int timeoutSeconds, Protocol::json& answer, ExchangeOutcome& outcome);

/// The text of a JSON value for the log, with long embedding vectors shortened when the file asks for that.
std::string LogText(const DBFileUser& file, const Protocol::json& value);

}  // namespace TFLLM
}  // namespace Zelto
