#pragma once

#include "basekit/core/Error.h"
#include "basekit/crypto/Certificate.h"

namespace Zelto {

/// The certificate that a server was refused for.
class ErrorCertificate : public ExtendedError {
public:
    ErrorCertificate(Error::Code code, Certificate certificate, unistring reason = {})
        : ExtendedError(code), mCertificate(std::move(certificate)), mReason(std::move(reason)) {}

    /// The certificate that `error` carries, or none.
    static Certificate CertificateOf(const Error& error) {
        const auto* detail = error.GetExtendedError<ErrorCertificate>();
        return detail ? detail->mCertificate : Certificate();
    }

    const Certificate& GetCertificate() const { return mCertificate; }
    unistring GetText() const override { return mReason; }

private:
    Certificate mCertificate;
    unistring mReason;
};

}  // namespace Zelto
