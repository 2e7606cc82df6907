/*
 * Carries an exchange with a mail server over a non-blocking socket, beneath a libetpan stream.
 * The library's calls enter at `Read` and `Write`, pass through OpenSSL once `StartTLS` has run,
 * and end in `Receive` and `Send`. When the socket is not ready these wait in `WaitFor`, which
 * also looks for stops and expired times. `Connect` comes first, then `StartTLS` if wanted, then
 * `NewLibraryStream`. `mBroken` makes `Read` and `Write` refuse, and `mFailure` holds the reason
 * if it arose on this side.
 */
#include "engine/mail/MailStream.h"

#include <arpa/inet.h>
#include <libetpan/libetpan.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/TFCertificateStore.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "datacore/net/CertificateCheck.h"
#include "datacore/net/SizeText.h"
#include "strings/network.h"

namespace Zelto {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBufferSize = 8192;
/// How often a wait looks whether it should stop.
constexpr std::chrono::milliseconds kStopCheck{200};
/// What ends the data of a message: the line of a single period.
constexpr std::string_view kEndOfData = "\r\n.\r\n";

bool IsIPAddress(const std::string& host) {
    in6_addr address;
    // The IPv6 structure is large enough for the four bytes of an IPv4 address as well.
    return inet_pton(AF_INET, host.c_str(), &address) == 1 || inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

/// What the library allows between two signs of the server.
std::chrono::milliseconds Silence() {
    // The delay is a global of the library and is read afresh each time. 30 s and 500000 µs give
    // 30500 ms.
    return std::chrono::seconds(mailstream_network_delay.tv_sec) +
           std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::microseconds(mailstream_network_delay.tv_usec));
}

unistring Seconds(std::chrono::milliseconds time) {
    // Rounds up, so 30500 ms reads as 31 and a bound below one second never as 0.
    return unistring::NumToString(static_cast<int64_t>(std::chrono::ceil<std::chrono::seconds>(time).count()));
}

// Call it straight after the failed call, before anything else can change `errno`.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

/// OpenSSL's own socket writes would end the process with SIGPIPE when the server hangs up, and its reads would not
/// hear a stop.
struct SocketBIO {
    static BIO* New(MailStream& stream) {
        // Built once and shared by all connections; each BIO finds its own stream through its data
        // pointer. No retry flags are set, because `Receive` and `Send` do the waiting, which
        // makes the socket look like a blocking one to OpenSSL.
        static const BIO_METHOD* const sMethod = [] {
            BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
            BIO_meth_set_read(method, [](BIO* bio, char* buffer, int length) -> int {
                return static_cast<int>(Of(bio).Receive(buffer, static_cast<size_t>(length)));
            });
            BIO_meth_set_write(method, [](BIO* bio, const char* bytes, int length) -> int {
                return static_cast<int>(Of(bio).Send(bytes, static_cast<size_t>(length)));
            });
            // OpenSSL flushes during the handshake and takes 0 for a failure, so flush answers 1
            // although nothing is buffered here.
            BIO_meth_set_ctrl(method, [](BIO*, int command, long, void*) -> long { return command == BIO_CTRL_FLUSH; });
            return method;
        }();
        BIO* bio = BIO_new(sMethod);
        if (bio) {
            BIO_set_data(bio, &stream);
            // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
            BIO_set_init(bio, 1);
        }
        return bio;
    }

    static MailStream& Of(BIO* bio) { return *static_cast<MailStream*>(BIO_get_data(bio)); }
};

bool mail_ssl_callback(SSL_CTX* context, void* callbackData) {
    // `StartTLS` passes its context on unchecked, so a failed allocation is caught here.
    if (!context) {
        Debug::Print(Debug::kDiagnostics) << "SMTP server certificate verification error: SSL_CTX pointer is null!";
        return false;
    }
    const Directory folder =
        OpenSSL::GetDefaultPemDirectory(ApplicationInfo::GetApplicationType(), ApplicationInfo::GetVersionString());
    const std::string file = folder.MakeUniversalPath(TFCertificateStore::RootCACertName).GetPosixPath();
    // A client's default is to carry on after a failed check; with this mode the handshake fails
    // instead.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (!SSL_CTX_load_verify_locations(context, file.c_str(), folder.GetPosixPath().c_str())) {
        Debug::Print(Debug::kDiagnostics)
            << "SMTP server certificate verification error: setting location of CA certificates. CAfile: " << file
            << ", CApath: " << folder.GetPosixPath();
        return false;
    }
    // Replaces OpenSSL's built-in verification of the chain; `callbackData` is handed to the
    // callback at each call.
    SSL_CTX_set_cert_verify_callback(context, OpenSSL::CertVerifyCallback, callbackData);
    return true;
}

// The time for the exchange runs from construction, so a delay before `Connect` uses it up too.
MailStream::MailStream(MailExchangeLimits limits) : mLimits(limits), mDeadline(Clock::now() + limits.exchange) {}

MailStream::~MailStream() {
    // The closing alert goes out through `Send` and therefore needs the socket still open. After a
    // fatal error OpenSSL forbids this call.
    if (mTLS && !mBroken) SSL_shutdown(mTLS);
    SSL_free(mTLS);
    // The error queue belongs to the thread, and leftovers could be mistaken for errors of its
    // next connection.
    ERR_clear_error();
    if (mSocket >= 0) close(mSocket);
}

bool MailStream::Connect(const std::string& host, uint16_t port) {
    mHost = host;
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &first) != 0) return false;
    // An address that refuses leads on to the next one. A recorded failure, such as a stop or a
    // timeout, ends the search instead, as it applies to the whole exchange.
    for (const addrinfo* address = first; address && !mFailure; address = address->ai_next) {
        if (OpenSocket(*address)) break;
    }
    freeaddrinfo(first);
    return mSocket >= 0;
}

bool MailStream::OpenSocket(const addrinfo& address) {
    const int descriptor =
        socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (descriptor < 0) return false;
    // Set before the connection stands, because `WaitFor` polls `mSocket`.
    mSocket = descriptor;
    const bool begun = connect(descriptor, address.ai_addr, address.ai_addrlen) == 0 || errno == EINPROGRESS;
    int problem = 0;
    socklen_t size = sizeof problem;
    // A non-blocking connect reports its end by making the socket writable, whether it worked or
    // not; `SO_ERROR` tells which.
    if (begun && WaitFor(POLLOUT) && getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &problem, &size) == 0 &&
        problem == 0) {
        return true;
    }
    close(descriptor);
    // Without this, `Connect` would report success and the destructor would close the descriptor
    // again.
    mSocket = -1;
    return false;
}

bool MailStream::StartTLS(Check check) {
    // Marked broken in advance, so that each early return leaves the stream unusable. The
    // handshake still gets through, since `Receive` and `Send` do not look at the mark.
    mBroken = true;
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (check == Check::kCertificate && !mail_ssl_callback(context.get(), nullptr)) return false;
    // The session holds its own reference to the context, so the local pointer may let go on
    // return.
    mTLS = context ? SSL_new(context.get()) : nullptr;
    BIO* bio = mTLS ? SocketBIO::New(*this) : nullptr;
    if (!bio) return false;

    // The session now owns the BIO, which serves both directions, and `SSL_free` releases it.
    SSL_set_bio(mTLS, bio, bio);
    // The server name extension carries host names only, not literal addresses.
    if (!IsIPAddress(mHost)) SSL_set_tlsext_host_name(mTLS, mHost.c_str());
    const bool connected = SSL_connect(mTLS) == 1;
    mBroken = !connected || static_cast<bool>(mFailure);
    return !mBroken;
}

mailstream* MailStream::NewLibraryStream() {
    // One table serves all streams, and `data` leads back to the object. Closing does nothing and
    // freeing releases just the small library structure, because the socket and the TLS session
    // stay with this object.
    static mailstream_low_driver sDriver = {
        .mailstream_read = [](mailstream_low* low, void* buffer,
                              size_t length) { return static_cast<MailStream*>(low->data)->Read(buffer, length); },
        .mailstream_write = [](mailstream_low* low, const void* bytes,
                               size_t length) { return static_cast<MailStream*>(low->data)->Write(bytes, length); },
        .mailstream_close = [](mailstream_low*) { return 0; },
        .mailstream_get_fd = [](mailstream_low* low) { return static_cast<MailStream*>(low->data)->mSocket; },
        .mailstream_free = [](mailstream_low* low) { free(low); },
        .mailstream_cancel = [](mailstream_low* low) { static_cast<MailStream*>(low->data)->mBroken = true; },
    };
    mailstream_low* low = mailstream_low_new(this, &sDriver);
    mailstream* stream = low ? mailstream_new(low, kBufferSize) : nullptr;
    // A created stream owns `low`; without one it has to be freed here.
    if (low && !stream) mailstream_low_free(low);
    return stream;
}

ssize_t MailStream::Read(void* buffer, size_t length) {
    if (mBroken) return -1;
    // OpenSSL takes an int as length, so larger requests are capped and come back as a shorter
    // count.
    const ssize_t count =
        Checked(mTLS ? SSL_read(mTLS, buffer, std::min<size_t>(length, INT_MAX)) : Receive(buffer, length));
    // The library keeps the whole reply, so it ends here once it passes its bound.
    if (count > 0 && (mReplyBytes += static_cast<size_t>(count)) > mLimits.replyBytes) {
        // The sum runs over all reads since the last write: at the default bound 65536 bytes pass,
        // and one more ends the exchange.
        Fail(ErrorString(Error::kSMTPReplyTooLong,
                         FormatLocalized(StringId::kMailReplyPastLimit, {SizeText(mLimits.replyBytes)})));
        return -1;
    }
    return count;
}

ssize_t MailStream::Write(const void* bytes, size_t length) {
    if (mBroken) return -1;
    // `Checked` would take a count of zero for the end of the stream and break it.
    if (length == 0) return 0;
    // What the server says next answers what is written now.
    mReplyBytes = 0;
    const ssize_t count =
        Checked(mTLS ? SSL_write(mTLS, bytes, std::min<size_t>(length, INT_MAX)) : Send(bytes, length));
    // Uses the count actually sent, which may be less than `length`.
    NoteSent(bytes, count);
    return count;
}

void MailStream::BeginMessage() {
    mInMessage = true;
    mMessageEnded = false;
    mSentTail.clear();
}

void MailStream::EndMessage() {
    mInMessage = mMessageEnded = false;
    // Forgets when the stop was noticed, so that a later message gets its full wait.
    mStoppedAt.reset();
}

// The library sends the data of a message with its periods doubled, so the line of one period is its end alone.
void MailStream::NoteSent(const void* bytes, ssize_t count) {
    if (!mInMessage || mMessageEnded || count <= 0) return;
    const std::string_view sent(static_cast<const char*>(bytes), static_cast<size_t>(count));
    // The end may be split over several writes, so the last five bytes are carried along. "Hi\r\n"
    // followed by ".\r\n" makes seven bytes, and cutting two leaves "\r\n.\r\n", a match. Once
    // matched, the early return above keeps the mark until `EndMessage`.
    mSentTail += sent.substr(sent.size() - std::min(sent.size(), kEndOfData.size()));
    if (mSentTail.size() > kEndOfData.size()) mSentTail.erase(0, mSentTail.size() - kEndOfData.size());
    mMessageEnded = mSentTail == kEndOfData;
}

bool MailStream::StopsNow(Clock::time_point now) {
    if (!mMessageEnded) return true;
    // The wait counts from the first check that sees the stop: noticed at second 100 with a bound
    // of 30 s, it ends the exchange at 130. The other time limits go on applying meanwhile.
    if (!mStoppedAt) mStoppedAt = now;
    return now - *mStoppedAt >= mLimits.answerAfterStop;
}

ssize_t MailStream::Checked(ssize_t count) {
    // The end of the stream counts as a failure, so that half a reply is never taken for a whole one.
    mBroken = mBroken || count <= 0;
    return mBroken ? -1 : count;
}

ssize_t MailStream::Receive(void* buffer, size_t length) {
    for (;;) {
        const ssize_t count = recv(mSocket, buffer, length, MSG_DONTWAIT);
        // Zero, the server's orderly end, is returned as it is, and `Checked` turns it into a
        // failure. An interrupted call is repeated without waiting.
        if (count >= 0 || (!WouldBlock() && errno != EINTR)) return count;
        if (errno != EINTR && !WaitFor(POLLIN)) return -1;
    }
}

ssize_t MailStream::Send(const void* bytes, size_t length) {
    for (;;) {
        // May take only part of the bytes; the caller learns how many and sends the rest.
        const ssize_t count = send(mSocket, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count >= 0 || (!WouldBlock() && errno != EINTR)) return count;
        if (errno != EINTR && !WaitFor(POLLOUT)) return -1;
    }
}

bool MailStream::WaitFor(short events) {
    // The silence limit starts anew with each wait, while `mDeadline` stays fixed for the whole
    // exchange.
    const Clock::time_point silentFrom = Clock::now() + Silence();
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Looked at before the times, so a stop wins when both are due. `StopsNow` must run only
        // after a stop has come, as it records the moment.
        if (!mTask.Continue() && StopsNow(now)) return Fail(Error::kUserCanceled);
        if (now >= mDeadline) {
            return Fail(ErrorString(Error::kConnectionTimedOut,
                                    FormatLocalized(StringId::kMailExchangePastLimit, {Seconds(mLimits.exchange)})));
        }
        if (now >= silentFrom) {
            return Fail(ErrorString(Error::kConnectionTimedOut,
                                    FormatLocalized(StringId::kMailServerSilent, {Seconds(Silence())})));
        }
        // Sleeps until the nearest of the three moments, at most 200 ms. Rounding up matters: 0.4
        // ms cut to 0 would make the loop spin until the limit is reached.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::min({mDeadline, silentFrom, now + kStopCheck}) - now);
        pollfd socket{.fd = mSocket, .events = events, .revents = 0};
        const int ready = poll(&socket, 1, static_cast<int>(wait.count()));
        // An error or a hang-up is for the call that follows to find.
        if (ready > 0) return true;
        // A timeout or an interrupting signal goes round again to repeat the checks. Any other
        // poll error breaks the stream without a recorded failure.
        if (ready < 0 && errno != EINTR) {
            mBroken = true;
            return false;
        }
    }
}

bool MailStream::Fail(Error failure) {
    // The library sees just -1 from `Read` or `Write`; the reason is fetched with `GetFailure`.
    // Returning false lets a check fail in one statement.
    mFailure.KeepFirst(std::move(failure));
    mBroken = true;
    return false;
}

}  // namespace Zelto
