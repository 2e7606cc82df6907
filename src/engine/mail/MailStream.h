#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct _mailstream;
struct ssl_ctx_st;
struct ssl_st;

namespace Zelto {

/// Has a TLS context check the server's certificate with `OpenSSL::CertVerifyCallback`. False when it could not be
/// set up for that.
bool mail_ssl_callback(ssl_ctx_st* context, void* callbackData);

/// A connection to a mail server, in the clear or over OpenSSL, under a stream of the mail library. The library's own
/// TLS is not used, because it is built on GnuTLS and so cannot run our certificate check.
class MailStream {
public:
    enum class Check { kNone, kCertificate };

    MailStream() = default;
    ~MailStream();
    MailStream(const MailStream&) = delete;
    MailStream& operator=(const MailStream&) = delete;

    bool Connect(const std::string& host, uint16_t port);
    /// After a failure nothing more is sent or read.
    bool StartTLS(Check check);
    /// For `mailsmtp_connect`. This object must outlive it.
    _mailstream* NewLibraryStream();

private:
    ssize_t Read(void* buffer, size_t length);
    ssize_t Write(const void* bytes, size_t length);
    ssize_t Checked(ssize_t count);

    std::string mHost;
    int mSocket = -1;
    ssl_st* mTLS = nullptr;
    bool mBroken = false;
};

}  // namespace Zelto
