#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "basekit/core/Error.h"
#include "basekit/thread/Task.h"

struct _mailstream;
struct addrinfo;
struct ssl_ctx_st;
struct ssl_st;

namespace Zelto {

/// Has a TLS context check the server's certificate with `OpenSSL::CertVerifyCallback`. False when it could not be
/// set up for that.
bool mail_ssl_callback(ssl_ctx_st* context, void* callbackData);

/// What one exchange with a mail server may hold and take.
struct MailExchangeLimits {
    /// The longest reply to one command, greeting included.
    size_t replyBytes = size_t{64} << 10;
    /// From the connection to the last reply.
    std::chrono::milliseconds exchange = std::chrono::minutes(10);
    /// How long a stop that comes once the end of a message is sent waits for the server's answer to it, so that a
    /// message that the server takes is not told as cancelled; a provider's mail service waits as long.
    std::chrono::milliseconds answerAfterStop = std::chrono::seconds(30);
};

/// A connection to a mail server, in the clear or over OpenSSL, under a stream of the mail library. The library's own
/// TLS is not used, because it is built on GnuTLS and so cannot run our certificate check.
///
/// The stream breaks, and stays broken, when a reply passes its bound, when the exchange outlasts its time or the
/// server is silent for the library's network delay, and when the thread's task handler asks the work to stop, which
/// it hears within a fifth of a second at any point but the look-up of the server's address and the wait for the
/// answer to a message sent whole.
class MailStream {
public:
    enum class Check { kNone, kCertificate };

    explicit MailStream(MailExchangeLimits limits = {});
    ~MailStream();
    MailStream(const MailStream&) = delete;
    MailStream& operator=(const MailStream&) = delete;

    bool Connect(const std::string& host, uint16_t port);
    /// After a failure nothing more is sent or read.
    bool StartTLS(Check check);
    /// For `mailsmtp_connect`. This object must outlive it.
    _mailstream* NewLibraryStream();
    /// From now until `EndMessage`, the end of the message's data is looked for in what is sent. Once it is sent, a
    /// stop waits `answerAfterStop` for the server's answer before it breaks the stream; before it, a stop breaks the
    /// stream at once.
    void BeginMessage();
    void EndMessage();
    /// Whether the end of the message's data has gone out, between `BeginMessage` and `EndMessage`.
    bool HasSentEndOfData() const { return mMessageEnded; }
    /// What broke the stream on this side: `kSMTPReplyTooLong`, `kConnectionTimedOut` or `kUserCanceled`, each with
    /// a text that names its bound. None when the stream is whole or the server broke it.
    const Error& GetFailure() const { return mFailure; }

private:
    friend struct SocketBIO;

    ssize_t Read(void* buffer, size_t length);
    ssize_t Write(const void* bytes, size_t length);
    ssize_t Checked(ssize_t count);

    bool OpenSocket(const addrinfo& address);
    /// The bytes of the socket itself, beneath any TLS.
    ssize_t Receive(void* buffer, size_t length);
    ssize_t Send(const void* bytes, size_t length);
    /// Waits until the socket is ready for `events`; false once the stream has broken.
    bool WaitFor(short events);
    bool Fail(Error failure);
    /// Whether a stop that has come ends the exchange now.
    bool StopsNow(std::chrono::steady_clock::time_point now);
    void NoteSent(const void* bytes, ssize_t count);

    MailExchangeLimits mLimits;
    std::chrono::steady_clock::time_point mDeadline;
    Task mTask;
    std::string mHost;
    int mSocket = -1;
    ssl_st* mTLS = nullptr;
    size_t mReplyBytes = 0;
    /// The last bytes of a message's data that were sent, while it is being sent.
    std::string mSentTail;
    bool mInMessage = false;
    bool mMessageEnded = false;
    std::optional<std::chrono::steady_clock::time_point> mStoppedAt;
    bool mBroken = false;
    Error mFailure;
};

}  // namespace Zelto
