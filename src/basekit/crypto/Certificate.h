#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basekit/text/unistring.h"

struct x509_st;

namespace Zelto {

/// An X.509 certificate, or none. Copies share the immutable certificate. The getters of none give empty values.
class Certificate {
public:
    Certificate() = default;
    /// Takes a reference of its own.
    explicit Certificate(x509_st* certificate);
    /// The first certificate of a PEM text; none when there is none.
    static Certificate FromPEM(std::string_view pem);

    /// Whether there is a certificate. It says nothing about trust.
    bool IsValid() const { return mCertificate != nullptr; }

    /// Distinguished names, such as "CN=db.example.com,O=Example".
    unistring GetSubject() const;
    unistring GetIssuer() const;
    /// Seconds since 1970.
    int64_t GetNotBefore() const;
    int64_t GetNotAfter() const;
    /// The SHA-256 digest in hexadecimal.
    unistring GetFingerprint() const;
    std::string GetPEM() const;

    /// Whether it was made out to this host name or IP address.
    bool MatchesHost(const std::string& host) const;

    bool operator==(const Certificate& other) const;

private:
    std::shared_ptr<x509_st> mCertificate;
};

}  // namespace Zelto
