#include "engine/mail/MailStream.h"

#include <arpa/inet.h>
#include <libetpan/libetpan.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "basekit/crypto/TFCertificateStore.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "datacore/net/CertificateCheck.h"

namespace Zelto {
namespace {

constexpr size_t kBufferSize = 8192;

ssize_t Receive(int socket, void* buffer, size_t length) { return TEMP_FAILURE_RETRY(recv(socket, buffer, length, 0)); }

ssize_t Send(int socket, const void* bytes, size_t length) {
    return TEMP_FAILURE_RETRY(send(socket, bytes, length, MSG_NOSIGNAL));
}

/// OpenSSL's own socket writes would end the process with SIGPIPE when the server hangs up.
BIO* NewSocketBIO(int* socket) {
    static const BIO_METHOD* const sMethod = [] {
        BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
        BIO_meth_set_read(method, [](BIO* bio, char* buffer, int length) -> int {
            return Receive(*static_cast<int*>(BIO_get_data(bio)), buffer, length);
        });
        BIO_meth_set_write(method, [](BIO* bio, const char* bytes, int length) -> int {
            return Send(*static_cast<int*>(BIO_get_data(bio)), bytes, length);
        });
        BIO_meth_set_ctrl(method, [](BIO*, int command, long, void*) -> long { return command == BIO_CTRL_FLUSH; });
        return method;
    }();
    BIO* bio = BIO_new(sMethod);
    if (bio) {
        BIO_set_data(bio, socket);
        BIO_set_init(bio, 1);
    }
    return bio;
}

bool IsIPAddress(const std::string& host) {
    in6_addr address;
    return inet_pton(AF_INET, host.c_str(), &address) == 1 || inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

int OpenSocket(const addrinfo& address) {
    const int descriptor = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (descriptor < 0) return -1;
    for (int limit : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        setsockopt(descriptor, SOL_SOCKET, limit, &mailstream_network_delay, sizeof mailstream_network_delay);
    }
    if (connect(descriptor, address.ai_addr, address.ai_addrlen) == 0) return descriptor;
    close(descriptor);
    return -1;
}

}  // namespace

bool mail_ssl_callback(SSL_CTX* context, void* callbackData) {
    if (!context) {
        Debug::Print(Debug::kDiagnostics) << "SMTP server certificate verification error: SSL_CTX pointer is null!";
        return false;
    }
    const Directory folder =
        OpenSSL::GetDefaultPemDirectory(ApplicationInfo::GetApplicationType(), ApplicationInfo::GetVersionString());
    const std::string file = folder.MakeUniversalPath(TFCertificateStore::RootCACertName).GetPosixPath();
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (!SSL_CTX_load_verify_locations(context, file.c_str(), folder.GetPosixPath().c_str())) {
        Debug::Print(Debug::kDiagnostics)
            << "SMTP server certificate verification error: setting location of CA certificates. CAfile: " << file
            << ", CApath: " << folder.GetPosixPath();
        return false;
    }
    SSL_CTX_set_cert_verify_callback(context, OpenSSL::CertVerifyCallback, callbackData);
    return true;
}

MailStream::~MailStream() {
    if (mTLS && !mBroken) SSL_shutdown(mTLS);
    SSL_free(mTLS);
    ERR_clear_error();
    if (mSocket >= 0) close(mSocket);
}

bool MailStream::Connect(const std::string& host, uint16_t port) {
    mHost = host;
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &first) != 0) return false;
    for (const addrinfo* address = first; address && mSocket < 0; address = address->ai_next) {
        mSocket = OpenSocket(*address);
    }
    freeaddrinfo(first);
    return mSocket >= 0;
}

bool MailStream::StartTLS(Check check) {
    mBroken = true;
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (check == Check::kCertificate && !mail_ssl_callback(context.get(), nullptr)) return false;
    mTLS = context ? SSL_new(context.get()) : nullptr;
    BIO* bio = mTLS ? NewSocketBIO(&mSocket) : nullptr;
    if (!bio) return false;

    SSL_set_bio(mTLS, bio, bio);
    if (!IsIPAddress(mHost)) SSL_set_tlsext_host_name(mTLS, mHost.c_str());
    mBroken = SSL_connect(mTLS) != 1;
    return !mBroken;
}

mailstream* MailStream::NewLibraryStream() {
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
    if (low && !stream) mailstream_low_free(low);
    return stream;
}

ssize_t MailStream::Read(void* buffer, size_t length) {
    if (mBroken) return -1;
    return Checked(mTLS ? SSL_read(mTLS, buffer, std::min<size_t>(length, INT_MAX)) : Receive(mSocket, buffer, length));
}

ssize_t MailStream::Write(const void* bytes, size_t length) {
    if (mBroken) return -1;
    if (length == 0) return 0;
    return Checked(mTLS ? SSL_write(mTLS, bytes, std::min<size_t>(length, INT_MAX)) : Send(mSocket, bytes, length));
}

ssize_t MailStream::Checked(ssize_t count) {
    // The end of the stream counts as a failure, so that half a reply is never taken for a whole one.
    mBroken = count <= 0;
    return mBroken ? -1 : count;
}

}  // namespace Zelto
