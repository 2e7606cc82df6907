#pragma once

#include <utility>

#include "basekit/core/Error.h"
#include "basekit/crypto/Certificate.h"

namespace Zelto {

/// An error with the certificate that a peer presented.
class ErrorCertificate : public ExtendedError {
public:
    ErrorCertificate(Error::Code code, Certificate certificate)
        : ExtendedError(code), mCertificate(std::move(certificate)) {}

    const Certificate& GetCertificate() const { return mCertificate; }

private:
    Certificate mCertificate;
};

}  // namespace Zelto
