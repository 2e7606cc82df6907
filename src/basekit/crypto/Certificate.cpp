/*
 * Wraps an OpenSSL certificate in a shared pointer whose deleter drops one reference. FromPEM and
 * the constructor fill that pointer, and the getters test it before they call OpenSSL. Text output
 * goes through a memory BIO and comes back as a string.
 */
#include "basekit/crypto/Certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <climits>
#include <ctime>

#include "basekit/crypto/CRCContext.h"

namespace Zelto {
namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

template <class Writer>
std::string Printed(Writer write) {
    // The buffer belongs to the BIO, so the bytes are copied into the string before the BIO is
    // freed on return.
    const BioPtr memory(BIO_new(BIO_s_mem()), BIO_free);
    write(memory.get());
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &bytes);
    return length > 0 ? std::string(bytes, length) : std::string();
}

unistring NameText(const X509_NAME* name) {
    // Without the escape flag, characters beyond ASCII stay as UTF-8 instead of turning into
    // backslash codes.
    return unistring(
        Printed([name](BIO* out) { X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB); }));
}

int64_t Seconds(const ASN1_TIME* time) {
    std::tm parts{};
    // timegm reads the fields as UTC; mktime would shift them by the local time zone. A time that
    // can't be read gives 0.
    return ASN1_TIME_to_tm(time, &parts) ? timegm(&parts) : 0;
}

}  // namespace

Certificate::Certificate(X509* certificate) {
    // The deleter frees one reference, so one is added first and the caller keeps its own.
    if (certificate && X509_up_ref(certificate)) mCertificate.reset(certificate, X509_free);
}

Certificate Certificate::FromPEM(std::string_view pem) {
    Certificate result;
    // The BIO takes its length as an int, and a negative one would make it look for a terminating
    // zero.
    if (pem.empty() || pem.size() > INT_MAX) return result;
    const BioPtr memory(BIO_new_mem_buf(pem.data(), pem.size()), BIO_free);
    if (X509* parsed = PEM_read_bio_X509(memory.get(), nullptr, nullptr, nullptr)) {
        result.mCertificate.reset(parsed, X509_free);
    }
    // A failed parse leaves entries in the thread's OpenSSL error queue, where a later call could
    // take them for its own.
    ERR_clear_error();
    return result;
}

unistring Certificate::GetSubject() const {
    return IsValid() ? NameText(X509_get_subject_name(mCertificate.get())) : unistring();
}

unistring Certificate::GetIssuer() const {
    return IsValid() ? NameText(X509_get_issuer_name(mCertificate.get())) : unistring();
}

int64_t Certificate::GetNotBefore() const { return IsValid() ? Seconds(X509_get0_notBefore(mCertificate.get())) : 0; }

int64_t Certificate::GetNotAfter() const { return IsValid() ? Seconds(X509_get0_notAfter(mCertificate.get())) : 0; }

unistring Certificate::GetFingerprint() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!IsValid() || !X509_digest(mCertificate.get(), EVP_sha256(), digest, &length)) return {};
    return CRC::ConvertDataToBase16String(digest, length);
}

std::string Certificate::GetPEM() const {
    return IsValid() ? Printed([this](BIO* out) { PEM_write_bio_X509(out, mCertificate.get()); }) : std::string();
}

bool Certificate::MatchesHost(const std::string& host) const {
    // OpenSSL lets a name with a leading dot match any subdomain, so such a host is refused here.
    if (!IsValid() || host.empty() || host.front() == '.') return false;
    constexpr int kNoAddress = -2;
    const int byAddress = X509_check_ip_asc(mCertificate.get(), host.c_str(), 0);
    // The result -2 means that the text is no IP address. A real address is settled here and never
    // compared with the DNS names.
    if (byAddress != kNoAddress) return byAddress == 1;
    // A wildcard must fill a whole label: "*.example.com" can match, "w*.example.com" can't.
    return X509_check_host(mCertificate.get(), host.data(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS,
                           nullptr) == 1;
}

bool Certificate::operator==(const Certificate& other) const {
    if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
    return X509_cmp(mCertificate.get(), other.mCertificate.get()) == 0;
}

}  // namespace Zelto
