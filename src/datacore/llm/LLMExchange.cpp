/*
 * Carries single HTTP exchanges with an AI provider: `Exchange` sends a JSON call and `Upload` a
 * file in a form, both by way of `MakeRequest` and `Run`. During the transfer a `HeaderWatch`
 * notes the status and the suggested wait, then passes the bytes to a `Receiver`, which keeps a
 * bounded body or hands parsed events to the caller's sink. `Run` then sorts the result in a fixed
 * order: a limit or stop on this side, a failed transfer, a certificate problem, a refusal, and
 * last a success.
 */
#include "datacore/llm/LLMExchange.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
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
using Protocol::Parsed;
using Protocol::Quoted;

// Redirects count as refusals too, since `MakeRequest` does not let them be followed.
constexpr long kFirstRefusal = 300;
constexpr long kFirstSuccess = 200;
constexpr long kTooManyRequests = 429;
constexpr size_t kLoggedVectorLength = 8;
constexpr const char* kRequestTimeout = "request_timeout";
constexpr int kMillisecondsPerSecond = 1000;
/// An upload whose parameters set no bound gets a second more for each of these bytes of its file, as on a slow
/// uplink, so that a large training file is not cut off by the bound that an answer is held to.
constexpr int64_t kSlowestUploadBytesPerSecond = 64 << 10;

/// Shorter ones are no secret worth mangling every message for.
constexpr size_t kShortestScrubbedKey = 4;

/// The key never leaves in a text, even where a provider quotes it back.
std::string WithoutKey(std::string text, const std::string& key) {
    // An empty key would match at every position and the loop below would not end. From four
    // characters on, each replacement by three stars shortens the text, so the loop ends even for
    // a key made of stars.
    if (key.size() < kShortestScrubbedKey) return text;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "***");
    return text;
}

/// A refusal's message is parsed from this much of its answer, and the rest is not read.
constexpr size_t kKeptRefusalBytes = size_t{64} << 10;
constexpr size_t kBytesPerMegabyte = size_t{1} << 20;

DBError AnswerTooLarge() { return Protocol::TooLarge(std::to_string(kMaxAnswerBytes / kBytesPerMegabyte) + " MB"); }

/// Parses a whole answer, or one event of a streamed one.
Parsed ParseAnswer(std::string_view text, json& value) {
    // A fresh budget for each call, so the events of a stream do not share one; their sum is
    // bounded by the bytes that `Receiver` counts.
    size_t budget = Protocol::kMaxAnswerValues;
    return Protocol::ParseBounded(text, value, budget);
}

/// Takes the answer whole, or as server-sent events while the status is a success. What it keeps is bounded: a
/// success by `kMaxAnswerBytes`, a refusal by `kKeptRefusalBytes`, after which the transfer ends.
class Receiver final : public ITFURLConnectionDelegate {
public:
    explicit Receiver(const StreamSink* sink) : mSink(sink) {}

    // `Send` may run the request twice with the same receiver, so whatever the first attempt left
    // must go.
    void ConnectionWillStart(TFURLConnection*) override {
        mBody.clear();
        mPending.clear();
        mEvent.clear();
        mData.clear();
        mFailure = {};
        mReceived = 0;
        mStreaming = false;
        mRefused = false;
        mDecided = false;
        mCutShort = false;
        mInvalid = false;
        mEndMarked = false;
        mEvents = 0;
    }

    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override {
        // Settled with the first piece for the whole answer. An answer without a body does not get
        // here, which is why `Run` judges refusals by the status and not by `mRefused`.
        if (!mDecided) {
            mDecided = true;
            const long status = connection->GetStatusCode();
            mRefused = status < kFirstSuccess || status >= kFirstRefusal;
            // Streaming implies a sink, so `Dispatch` calls it without a test. A 429 is kept as a
            // refusal even when a sink was given.
            mStreaming = mSink && !mRefused;
        }
        const std::string_view bytes(static_cast<const char*>(data), length);
        if (mRefused) return KeepRefusal(*connection, bytes);
        // Counted apart from `mBody`, which stops growing after the first event, so that the limit
        // holds for a long stream too.
        mReceived += length;
        if (mReceived > kMaxAnswerBytes) return Fail(*connection, AnswerTooLarge());
        // Kept while streaming too, until the first event, for a server that answers a streamed request whole.
        if (!mStreaming || mEvents == 0) mBody += bytes;
        if (mStreaming) TakeLines(*connection, bytes);
    }

    void ConnectionDidFinishLoading(TFURLConnection* connection) override {
        if (!mStreaming) return;
        // The stream may end without a line break or without the blank line that closes an event.
        // The rest is taken as a line, and the empty line after it dispatches what has gathered.
        if (!mPending.empty()) TakeLine(*connection, mPending);
        TakeLine(*connection, {});
    }

    std::string TakeBody() { return std::move(mBody); }
    // False also when a streamed request got no event that parsed; `Run` then reads the kept body
    // as a whole answer.
    bool WasStreamed() const { return mStreaming && mEvents > 0; }
    bool HadInvalidEvent() const { return mInvalid; }
    bool SawEndMark() const { return mEndMarked; }
    /// A refusal whose message was long, of which only the start was read.
    bool WasCutShort() const { return mCutShort; }
    /// What ended the answer on this side: a limit, or a stop.
    const DBError& Failure() const { return mFailure; }

private:
    void KeepRefusal(TFURLConnection& connection, std::string_view bytes) {
        // The body does not grow past the limit, so this cannot wrap below zero. With 60 KB kept
        // and a piece of 10 KB, 4 KB are added and the transfer ends.
        const size_t room = kKeptRefusalBytes - mBody.size();
        mBody += bytes.substr(0, room);
        if (bytes.size() < room) return;
        // Lets `Run` tell this cancellation from a transfer that failed, and still report the
        // status and message.
        mCutShort = true;
        connection.Cancel(Error::kAIServiceError);
    }

    void Fail(TFURLConnection& connection, DBError error) {
        // Stored before the cancellation, as `Run` reports this error and `TakeLines` stops on it.
        mFailure = std::move(error);
        connection.Cancel(mFailure);
    }

    /// Only the last, unfinished line is left pending, so each byte is looked at once.
    void TakeLines(TFURLConnection& connection, std::string_view bytes) {
        // What was pending holds no line break, so the search starts at the new bytes. If "data:
        // 1" is pending and "2", a line break and "da" arrive, the line "data: 12" is taken and
        // "da" stays.
        const size_t searchFrom = mPending.size();
        mPending += bytes;
        size_t start = 0;
        for (size_t end = mPending.find('\n', searchFrom); end != std::string::npos; end = mPending.find('\n', start)) {
            std::string_view line(mPending.data() + start, end - start);
            start = end + 1;
            if (line.ends_with('\r')) line.remove_suffix(1);
            TakeLine(connection, line);
            if (mFailure) return;
        }
        // Erased once, after the loop, because each `line` is a view into `mPending`.
        mPending.erase(0, start);
    }

    void TakeLine(TFURLConnection& connection, std::string_view line) {
        // A blank line closes an event, as server-sent events have it. Lines with other fields,
        // such as ids, and comment lines fall through and are ignored.
        if (line.empty()) {
            Dispatch(connection);
        } else if (line.starts_with("event:")) {
            mEvent = TrimmedValue(line, 6);
        } else if (line.starts_with("data:")) {
            // Several data lines of one event are joined by line breaks.
            if (!mData.empty()) mData += '\n';
            mData += TrimmedValue(line, 5);
        }
    }

    void Dispatch(TFURLConnection& connection) {
        // Both are emptied before any return, or the name of an event without data would stick to
        // the next one.
        const std::string event = std::exchange(mEvent, {});
        const std::string data = std::exchange(mData, {});
        // The end mark is not JSON, so it must be caught before parsing. It reaches the caller as
        // `outcome.endMarked`.
        if (data == "[DONE]") mEndMarked = true;
        if (data.empty() || data == "[DONE]") return;
        json value;
        const Parsed parsed = ParseAnswer(data, value);
        if (parsed == Parsed::kTooManyValues || parsed == Parsed::kTooDeep)
            return Fail(connection, Protocol::TooLarge(parsed));
        // A broken event does not end the transfer: later ones still reach the sink, and `Run`
        // reports the error at the end if any event was good.
        if (parsed == Parsed::kNotJSON) {
            mInvalid = true;
            return;
        }
        // The first good event proves that the answer is a stream, so the copy kept for a whole
        // answer is dropped. Swapping gives its memory back, which clearing need not do.
        if (++mEvents == 1) std::string().swap(mBody);
        (*mSink)(event, value);
        // The events of one piece of the answer can be many, and the user must not wait for them all.
        if (mTask.IsAborted()) Fail(connection, Error::kUserCanceled);
    }

    static std::string TrimmedValue(std::string_view line, size_t prefix) {
        std::string_view value = line.substr(prefix);
        // Only one space belongs to the format; further ones are part of the value.
        if (value.starts_with(' ')) value.remove_prefix(1);
        return std::string(value);
    }

    // Not owned; it must outlive the receiver. Null asks for the answer whole.
    const StreamSink* mSink;
    Task mTask;
    std::string mBody;
    std::string mPending;
    std::string mEvent;
    std::string mData;
    DBError mFailure;
    size_t mReceived = 0;
    bool mStreaming = false;
    bool mRefused = false;
    bool mDecided = false;
    bool mCutShort = false;
    bool mInvalid = false;
    bool mEndMarked = false;
    size_t mEvents = 0;
};

// The finer header wins: "1500" milliseconds give 1500, and without it "2.5" seconds give 2500.
// Where neither reads as a number the result is 0, which `Refusal` takes as no advice.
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
        // Read first, since the receiver may cancel the connection within its call.
        Read(*connection);
        mInner.ConnectionDidReceiveData(connection, data, length);
    }
    void ConnectionDidFinishLoading(TFURLConnection* connection) override {
        // For an answer without a body this is the only chance to read the headers.
        Read(*connection);
        mInner.ConnectionDidFinishLoading(connection);
    }
    // Stays 0 when no answer arrived.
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
    // Only a certificate problem of a checked attempt can lead to a second one. The permission is
    // asked for this host and this very error; without it the first error goes back unchanged.
    if (!verify || !error.IsConnectionEncryptionError()) return error;
    if (!DBPermittedListManager::TheManager().IsPermitted(host, error)) return error;
    return TFURLConnection::SendSynchronousRequest(request, receiver, false);
}

bool IsVerbose(const DBFileUser& file) { return file.IsLLMLogOn() && file.IsLLMLogVerbose(); }

void LogVerbose(const DBFileUser& file, const std::string& text) {
    if (IsVerbose(file)) file.LLMLogMessage(unistring::FromUTF8(text), true);
}

// Status 429 with a wait of 1500 and the message "slow down" gives "HTTP 429: slow down (retry
// after 1500 ms)". For other statuses the wait is left out of the text, though the outcome still
// has it.
DBError Refusal(long status, int waitMilliseconds, const std::string& message) {
    std::string text = "HTTP " + std::to_string(status);
    if (!message.empty()) text += ": " + message;
    if (status == kTooManyRequests && waitMilliseconds > 0) {
        text += " (retry after " + std::to_string(waitMilliseconds) + " ms)";
    }
    return ErrorString(Error::kAIServiceError, unistring::FromUTF8(text));
}

std::string ReasonOf(const DBError& error) {
    return error.GetExtendedError() ? error.GetExtendedError()->GetText().ToUTF8() : error.GetErrorString().ToUTF8();
}

/// The reason of a transfer that failed, with how to give an exchange more time where time ran out.
std::string FailureReason(const DBError& sent, const TFURLRequest& request) {
    std::string reason = ReasonOf(sent);
    if (sent == Error::kConnectionTimedOut) {
        const long seconds = request.GetOptions().maxMilliseconds / kMillisecondsPerSecond;
        reason += " (an exchange may take " + std::to_string(seconds) + " s; the parameter \"" + kRequestTimeout +
                  "\" sets that)";
    }
    return reason;
}

DBError Run(const DBFileUser& file, const Account& account, TFURLRequest& request, const std::string& what,
            json& answer, ExchangeOutcome& outcome, const StreamSink* sink) {
    Receiver receiver(sink);
    HeaderWatch watch(receiver);
    file.LLMLogMessage(unistring::FromUTF8("Request: " + what), false);
    DBError sent;
    {
        // An answer that is kept whole waits for the server apart from the session's other work; a streamed one is
        // handed to the session's work as it comes.
        std::optional<DBSession::OutsideWork> waiting;
        if (!sink && file.GetSession()) waiting.emplace(*file.GetSession());
        sent = Send(request, watch, account.verify);
    }
    // Filled in before the returns below, so that the caller has the status and the wait along
    // with an error too.
    outcome.status = watch.status;
    outcome.waitMilliseconds = watch.waitMilliseconds;
    outcome.endMarked = receiver.SawEndMark();

    const Protocol::Provider* provider = Protocol::ForType(account.type);
    // Comes first, because the error in `sent` is then only the result of cancelling.
    if (const DBError& failure = receiver.Failure()) {
        const std::string reason = ReasonOf(failure);
        file.LLMLogMessage(unistring::FromUTF8("Request failed: " + reason), false);
        return failure;
    }
    if (sent && !sent.IsConnectionEncryptionError() && !receiver.WasCutShort()) {
        const std::string reason = WithoutKey(FailureReason(sent, request), account.key);
        file.LLMLogMessage(unistring::FromUTF8("Request failed: " + reason), false);
        // Passed on as it is, so that a stop by the user does not look like a failed request.
        if (sent == Error::kUserCanceled) return sent;
        return ErrorString(Error::kAIRequestFailed, unistring::FromUTF8(reason));
    }
    // Returned unwrapped, which lets the caller recognize the certificate problem by its own
    // error.
    if (sent && !receiver.WasCutShort()) {
        file.LLMLogMessage(u"Request failed: the server's certificate is not trusted.", false);
        return sent;
    }

    file.LLMLogMessage(unistring::FromUTF8("Answer: HTTP " + std::to_string(outcome.status)), false);
    const std::string body = WithoutKey(receiver.TakeBody(), account.key);
    if (outcome.status < kFirstSuccess || outcome.status >= kFirstRefusal) {
        LogVerbose(file, "Answer body: " + body);
        json error;
        // A type without a provider, or a body that does not parse, yields the raw body as the
        // message.
        const bool readable = provider && ParseAnswer(body, error) == Parsed::kValue;
        const std::string message = readable ? provider->ErrorMessage(error) : body;
        // Parsing undoes JSON escapes, so a key whose slash was escaped in the body matches only
        // now and has to be replaced here again.
        return Refusal(outcome.status, outcome.waitMilliseconds, Quoted(WithoutKey(message, account.key)));
    }
    // The sink has had the content already, so `answer` stays null. One broken event makes the
    // whole exchange fail, even though the others were delivered.
    if (receiver.WasStreamed()) {
        if (receiver.HadInvalidEvent())
            return ErrorString(Error::kAIResponseInvalid, u"An event of the answer is not JSON.");
        return {};
    }
    const Parsed parsed = ParseAnswer(body, answer);
    if (parsed != Parsed::kValue) {
        LogVerbose(file, "Answer body: " + body.substr(0, 200));
        if (parsed != Parsed::kNotJSON) return Protocol::TooLarge(parsed);
        return ErrorString(Error::kAIResponseInvalid, u"The answer is not JSON.");
    }
    // Tested here as well, to spare the copy and dump of a large answer when nothing is logged.
    if (IsVerbose(file)) LogVerbose(file, "Answer body: " + LogText(file, answer));
    return {};
}

TFURLRequest MakeRequest(const Account& account, const std::string& path, int timeoutSeconds) {
    TFURLRequest request(unistring::FromUTF8(account.endpoint + path), TFURLRequest::kDefaultTimeout, false);
    URLOptions& options = request.GetOptions();
    // A server that keeps sending a little must not hold the exchange for ever.
    options.maxMilliseconds =
        long{timeoutSeconds > 0 ? timeoutSeconds : kDefaultExchangeSeconds} * kMillisecondsPerSecond;
    // Without a bound from the caller, the default one holds together with this rule; a caller's
    // 120 gives 120000 ms and turns the rule off.
    options.silenceRuleWithMaxTime = timeoutSeconds <= 0;
    options.followRedirects = false;  // The key must not follow the request to another server.
    const Protocol::Provider* provider = Protocol::ForType(account.type);
    // A type without a provider gets no headers, and so the key is not sent.
    if (provider) options.headers = provider->Headers(account.key);
    return request;
}

// Shortens long lists of numbers at any depth, in place. A vector of 1536 numbers becomes its
// first 8 and the text "... 1528 more"; one of exactly 8 stays, as do lists that hold anything but
// numbers.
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
    // Blank text is no error and leaves the parameters as they came.
    if (text.Trimmed().empty()) return {};
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    json value = json::parse(text.ToUTF8(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return ErrorString(Error::kCommandInvalid, u"The parameters are not a JSON object.");
    }
    // Either name sets the same bound, and `kRequestTimeout` is read last, so it wins where both
    // are usable. A value of 0.2 becomes 1 second and 2.5 becomes 3.
    for (const char* name : {sCURLOPT_TIMEOUT, kRequestTimeout}) {
        if (const auto found = value.find(name); found != value.end()) {
            if (found->is_number() && found->get<double>() > 0) {
                // A second at the least; a bound that no int holds is as good as none.
                const double seconds = std::ceil(found->get<double>());
                parameters.timeoutSeconds = static_cast<int>(std::min(seconds, double{INT_MAX}));
            }
            // Removed even when the value is unusable, since what remains becomes
            // `parameters.extra`.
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
    // `Exchange` and `Upload` append the path directly, so the slash must be there. An endpoint
    // that is still empty stays so, and both refuse it with kEndpointEmpty.
    if (!account.endpoint.empty() && !account.endpoint.ends_with('/')) account.endpoint += '/';
    return account;
}

std::string QuotedMessage(const Account& account, const std::string& message) {
    return Quoted(WithoutKey(message, account.key));
}

DBError Exchange(const DBFileUser& file, const Account& account, const Protocol::Call& call, int timeoutSeconds,
                 json& answer, ExchangeOutcome& outcome, const StreamSink* sink) {
    // Cleared first, so no earlier answer survives an error or a streamed exchange.
    answer = nullptr;
    if (account.endpoint.empty()) return ErrorString(Error::kEndpointEmpty, u"The account has no endpoint.");
    TFURLRequest request = MakeRequest(account, call.path, timeoutSeconds);
    URLOptions& options = request.GetOptions();
    options.method = call.method;
    // A GET goes out without its body, though a verbose log still shows it.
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
    int64_t size = 0;
    // A file of 100 MB adds 1600 seconds to the default bound, and one below 64 KB adds nothing.
    // If the size cannot be read, the default stands; a caller's own bound is not extended.
    if (timeoutSeconds <= 0 && !File::GetFileSize(UniversalPath::FromPosixPath(localPath), size)) {
        options.maxMilliseconds += size / kSlowestUploadBytesPerSecond * kMillisecondsPerSecond;
    }
    options.method = "POST";
    for (const auto& [name, value] : fields) options.form.push_back({.name = name, .text = value});
    // In a path without a slash the position wraps round to 0, and the whole path is the name.
    const std::string fileName = localPath.substr(localPath.find_last_of('/') + 1);
    options.form.push_back(
        {.name = fileField, .file = localPath, .fileName = fileName, .contentType = "application/jsonl"});
    return Run(file, account, request, "POST " + account.endpoint + path + " (upload of " + fileName + ")", answer,
               outcome, nullptr);
}

std::string LogText(const DBFileUser& file, const json& value) {
    if (!file.IsLLMLogTruncatingEmbeddings()) return Dump(value);
    // Shortened in a copy, because the value may be the body that is about to be sent.
    json copy = value;
    Truncate(copy);
    return Dump(copy);
}

}  // namespace Zelto::TFLLM
