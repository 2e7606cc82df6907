#include "datacore/llm/LLMExchange.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMPrompts.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/net/TFURLConnection.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TFURLRequest.h"

namespace Zelto::TFLLM {
namespace {

using Protocol::Dump;
using Protocol::json;

constexpr long kFirstRefusal = 300;
constexpr long kFirstSuccess = 200;
constexpr long kTooManyRequests = 429;
constexpr size_t kLoggedVectorLength = 8;
constexpr int kMillisecondsPerSecond = 1000;

/// Shorter ones are no secret worth mangling every message for.
constexpr size_t kShortestScrubbedKey = 4;

/// The key never leaves in a text, even where a provider quotes it back.
std::string WithoutKey(std::string text, const std::string& key) {
    if (key.size() < kShortestScrubbedKey) return text;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "***");
    return text;
}

/// Takes the answer whole, or as server-sent events while the status is a success.
class Receiver final : public ITFURLConnectionDelegate {
public:
    explicit Receiver(const StreamSink* sink) : mSink(sink) {}

    void ConnectionWillStart(TFURLConnection*) override {
        mBody.clear();
        mPending.clear();
        mStreaming = false;
        mDecided = false;
        mInvalid = false;
        mEvents = 0;
    }

    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override {
        if (!mDecided) {
            mDecided = true;
            const long status = connection->GetStatusCode();
            mStreaming = mSink && status >= kFirstSuccess && status < kFirstRefusal;
        }
        const std::string_view bytes(static_cast<const char*>(data), length);
        // Kept while streaming too, for a server that answers a streamed request whole.
        mBody += bytes;
        if (!mStreaming) return;
        mPending += bytes;
        for (size_t end = mPending.find('\n'); end != std::string::npos; end = mPending.find('\n')) {
            std::string line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            TakeLine(line);
        }
    }

    void ConnectionDidFinishLoading(TFURLConnection*) override {
        if (mStreaming) {
            if (!mPending.empty()) TakeLine(mPending);
            TakeLine({});
        }
    }

    const std::string& Body() const { return mBody; }
    bool WasStreamed() const { return mStreaming && mEvents > 0; }
    bool HadInvalidEvent() const { return mInvalid; }

private:
    void TakeLine(const std::string& line) {
        if (line.empty()) {
            Dispatch();
        } else if (line.starts_with("event:")) {
            mEvent = TrimmedValue(line, 6);
        } else if (line.starts_with("data:")) {
            if (!mData.empty()) mData += '\n';
            mData += TrimmedValue(line, 5);
        }
    }

    void Dispatch() {
        const std::string event = std::exchange(mEvent, {});
        const std::string data = std::exchange(mData, {});
        if (data.empty() || data == "[DONE]") return;
        const json value = json::parse(data, nullptr, false);
        if (value.is_discarded()) {
            mInvalid = true;
            return;
        }
        ++mEvents;
        (*mSink)(event, value);
    }

    static std::string TrimmedValue(const std::string& line, size_t prefix) {
        std::string value = line.substr(prefix);
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        return value;
    }

    const StreamSink* mSink;
    std::string mBody;
    std::string mPending;
    std::string mEvent;
    std::string mData;
    bool mStreaming = false;
    bool mDecided = false;
    bool mInvalid = false;
    size_t mEvents = 0;
};

int SuggestedWait(const std::string& milliseconds, const std::string& seconds) {
    if (const auto ms = unistring(milliseconds).Trimmed().ToInteger()) return static_cast<int>(*ms);
    if (const auto s = unistring(seconds).Trimmed().ToDouble()) return static_cast<int>(*s * kMillisecondsPerSecond);
    return 0;
}

/// Remembers the headers that say how long to wait, which the connection forgets when it ends.
class HeaderWatch final : public ITFURLConnectionDelegate {
public:
    explicit HeaderWatch(Receiver& inner) : mInner(inner) {}
    void ConnectionWillStart(TFURLConnection* connection) override { mInner.ConnectionWillStart(connection); }
    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override {
        Read(*connection);
        mInner.ConnectionDidReceiveData(connection, data, length);
    }
    void ConnectionDidFinishLoading(TFURLConnection* connection) override {
        Read(*connection);
        mInner.ConnectionDidFinishLoading(connection);
    }
    long status = 0;
    int waitMilliseconds = 0;

private:
    void Read(const TFURLConnection& connection) {
        status = connection.GetStatusCode();
        waitMilliseconds = SuggestedWait(connection.GetHeader("retry-after-ms"), connection.GetHeader("Retry-After"));
    }
    Receiver& mInner;
};

/// Sends, and once more without the check where the user has permitted the server's certificate problem.
DBError Send(const TFURLRequest& request, ITFURLConnectionDelegate& receiver, bool verify) {
    const unistring host = TFURLParser(request.GetURL()).GetHostAddress();
    SSLThreadStorage::Get().SetHostAddress(host);
    DBError error = TFURLConnection::SendSynchronousRequest(request, receiver, verify);
    if (!verify || !error.IsConnectionEncryptionError()) return error;
    if (!DBPermittedListManager::TheManager().IsPermitted(host, error)) return error;
    return TFURLConnection::SendSynchronousRequest(request, receiver, false);
}

bool IsVerbose(const DBFileUser& file) { return file.IsLLMLogOn() && file.IsLLMLogVerbose(); }

void LogVerbose(const DBFileUser& file, const std::string& text) {
    if (IsVerbose(file)) file.LLMLogMessage(unistring::FromUTF8(text), true);
}

DBError Refusal(long status, int waitMilliseconds, const std::string& message) {
    std::string text = "HTTP " + std::to_string(status);
    if (!message.empty()) text += ": " + message;
    if (status == kTooManyRequests && waitMilliseconds > 0) {
        text += " (retry after " + std::to_string(waitMilliseconds) + " ms)";
    }
    return ErrorString(Error::kAIServiceError, unistring::FromUTF8(text));
}

DBError Run(const DBFileUser& file, const Account& account, TFURLRequest& request, const std::string& what,
            json& answer, ExchangeOutcome& outcome, const StreamSink* sink) {
    Receiver receiver(sink);
    HeaderWatch watch(receiver);
    file.LLMLogMessage(unistring::FromUTF8("Request: " + what), false);
    const DBError sent = Send(request, watch, account.verify);
    outcome.status = watch.status;
    outcome.waitMilliseconds = watch.waitMilliseconds;

    const Protocol::Provider* provider = Protocol::ForType(account.type);
    const std::string body = WithoutKey(receiver.Body(), account.key);
    if (sent && !sent.IsConnectionEncryptionError()) {
        const std::string reason = sent.GetExtendedError() ? sent.GetExtendedError()->GetText().ToUTF8()
                                                           : DBError(sent).GetErrorString().ToUTF8();
        file.LLMLogMessage(unistring::FromUTF8("Request failed: " + WithoutKey(reason, account.key)), false);
        if (sent == Error::kUserCanceled) return sent;
        return ErrorString(Error::kAIRequestFailed, unistring::FromUTF8(WithoutKey(reason, account.key)));
    }
    if (sent) {
        file.LLMLogMessage(u"Request failed: the server's certificate is not trusted.", false);
        return sent;
    }

    file.LLMLogMessage(unistring::FromUTF8("Answer: HTTP " + std::to_string(outcome.status)), false);
    if (outcome.status < kFirstSuccess || outcome.status >= kFirstRefusal) {
        LogVerbose(file, "Answer body: " + body);
        const json error = json::parse(body, nullptr, false);
        const std::string message =
            error.is_discarded() || !provider ? body.substr(0, 200) : provider->ErrorMessage(error);
        return Refusal(outcome.status, outcome.waitMilliseconds, WithoutKey(message, account.key));
    }
    if (receiver.WasStreamed()) {
        if (receiver.HadInvalidEvent())
            return ErrorString(Error::kAIResponseInvalid, u"An event of the answer is not JSON.");
        return {};
    }
    answer = json::parse(body, nullptr, false);
    if (answer.is_discarded()) {
        answer = nullptr;
        LogVerbose(file, "Answer body: " + body.substr(0, 200));
        return ErrorString(Error::kAIResponseInvalid, u"The answer is not JSON.");
    }
    if (IsVerbose(file)) LogVerbose(file, "Answer body: " + LogText(file, answer));
    return {};
}

TFURLRequest MakeRequest(const Account& account, const std::string& path, int timeoutSeconds) {
    TFURLRequest request(unistring::FromUTF8(account.endpoint + path), TFURLRequest::kDefaultTimeout, false);
    URLOptions& options = request.GetOptions();
    if (timeoutSeconds > 0) options.maxMilliseconds = long{timeoutSeconds} * kMillisecondsPerSecond;
    options.followRedirects = false;  // The key must not follow the request to another server.
    const Protocol::Provider* provider = Protocol::ForType(account.type);
    if (provider) options.headers = provider->Headers(account.key);
    return request;
}

void Truncate(json& value) {
    if (value.is_array()) {
        const bool numbers = !value.empty() && std::ranges::all_of(value, [](const json& v) { return v.is_number(); });
        if (numbers && value.size() > kLoggedVectorLength) {
            const size_t dropped = value.size() - kLoggedVectorLength;
            value.erase(value.begin() + kLoggedVectorLength, value.end());
            value.push_back("... " + std::to_string(dropped) + " more");
            return;
        }
    }
    if (value.is_structured()) {
        for (json& child : value) Truncate(child);
    }
}

}  // namespace

DBError ReadParameters(const unistring& text, Parameters& parameters) {
    if (text.Trimmed().empty()) return {};
    json value = json::parse(text.ToUTF8(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return ErrorString(Error::kCommandInvalid, u"The parameters are not a JSON object.");
    }
    for (const char* name : {sCURLOPT_TIMEOUT, "request_timeout"}) {
        if (const auto found = value.find(name); found != value.end()) {
            if (found->is_number() && found->get<double>() > 0) parameters.timeoutSeconds = found->get<int>();
            value.erase(found);
        }
    }
    if (const auto found = value.find("stream"); found != value.end()) {
        if (found->is_boolean()) parameters.stream = found->get<bool>();
        value.erase(found);
    }
    parameters.extra = std::move(value);
    return {};
}

Account MakeAccount(LLMType type, const unistring& endpoint, const unistring& key, bool verify) {
    Account account{type, endpoint.ToUTF8(), key.ToUTF8(), verify};
    if (account.endpoint.empty()) account.endpoint = TFLLMHelper::GetDefaultEndpoint(type);
    if (!account.endpoint.empty() && !account.endpoint.ends_with('/')) account.endpoint += '/';
    return account;
}

DBError Exchange(const DBFileUser& file, const Account& account, const Protocol::Call& call, int timeoutSeconds,
                 json& answer, ExchangeOutcome& outcome, const StreamSink* sink) {
    answer = nullptr;
    if (account.endpoint.empty()) return ErrorString(Error::kEndpointEmpty, u"The account has no endpoint.");
    TFURLRequest request = MakeRequest(account, call.path, timeoutSeconds);
    URLOptions& options = request.GetOptions();
    options.method = call.method;
    if (call.method != "GET") {
        options.data.push_back({.text = Dump(call.body)});
        options.dataIsJSON = true;
    }
    if (sink) options.headers.emplace_back("Accept: text/event-stream");
    if (IsVerbose(file)) LogVerbose(file, "Request body: " + LogText(file, call.body));
    return Run(file, account, request, call.method + " " + account.endpoint + call.path, answer, outcome, sink);
}

DBError Upload(const DBFileUser& file, const Account& account, const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& fields, const std::string& fileField,
               const std::string& localPath, int timeoutSeconds, json& answer, ExchangeOutcome& outcome) {
    answer = nullptr;
    if (account.endpoint.empty()) return ErrorString(Error::kEndpointEmpty, u"The account has no endpoint.");
    TFURLRequest request = MakeRequest(account, path, timeoutSeconds);
    URLOptions& options = request.GetOptions();
    options.method = "POST";
    for (const auto& [name, value] : fields) options.form.push_back({.name = name, .text = value});
    const std::string fileName = localPath.substr(localPath.find_last_of('/') + 1);
    options.form.push_back(
        {.name = fileField, .file = localPath, .fileName = fileName, .contentType = "application/jsonl"});
    return Run(file, account, request, "POST " + account.endpoint + path + " (upload of " + fileName + ")", answer,
               outcome, nullptr);
}

std::string LogText(const DBFileUser& file, const json& value) {
    if (!file.IsLLMLogTruncatingEmbeddings()) return Dump(value);
    json copy = value;
    Truncate(copy);
    return Dump(copy);
}

}  // namespace Zelto::TFLLM
