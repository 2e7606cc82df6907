#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class TFURLConnection;
class TFURLRequest;

/// Takes the answer of a request, on the thread that sends it.
class ITFURLConnectionDelegate {
public:
    virtual ~ITFURLConnectionDelegate() = default;

    /// Comes first in every attempt, so that a delegate can drop what an earlier one left.
    virtual void ConnectionWillStart(TFURLConnection*) {}
    virtual void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) = 0;
    /// The most bytes of an answer, as it is decoded, that the delegate takes; a longer one fails the exchange with
    /// `kURLAnswerTooLarge` before it passes the bound. Not asked when the answer goes to a file.
    virtual uint64_t GetMaxBytes() const { return std::numeric_limits<uint64_t>::max(); }
    /// Comes last, when the whole answer has arrived.
    virtual void ConnectionDidFinishLoading(TFURLConnection*) {}
};

/// One exchange with a server, as its delegate sees it.
class TFURLConnection {
public:
    /// Sends the request and waits for the whole answer; the thread's task handler can cancel it. May be repeated, and
    /// run on several threads at once.
    ///
    /// An HTTP status is no failure, unless it refuses the credentials or the options ask for that. An answer larger
    /// than the delegate's bound or the options' "--max-filesize" fails with `kURLAnswerTooLarge`, whose text names
    /// the bound; an answer that is compressed on its way counts as it is inflated. A failure carries
    /// its reason; a refused certificate travels as an `ErrorCertificate`, and it is for the caller to consult the
    /// list of permitted hosts and send again without the check. The server's certificate is left in the thread's
    /// `SSLThreadStorage`.
    static Error SendSynchronousRequest(const TFURLRequest& request, ITFURLConnectionDelegate& delegate,
                                        bool verifyCertificates = true);

    /// None for an answer of success (a 2xx status), and for a URL whose scheme has no HTTP statuses (a file or an
    /// FTP server, which fail the exchange themselves); otherwise `kFileNotFound`, whose text names the URL, without
    /// any login in it, and the status. For a delegate that takes nothing but a successful answer.
    static Error CheckAnswerStatus(long status, const unistring& url);

    virtual long GetStatusCode() const = 0;
    virtual bool WereCredentialsRefused() const = 0;
    /// A header of the latest answer, by its name in any case; empty when it is absent.
    virtual std::string GetHeader(const char* name) const = 0;
    /// Ends the exchange, which then fails with `error`.
    virtual void Cancel(const Error& error) = 0;

protected:
    ~TFURLConnection() = default;
};

}  // namespace Zelto
