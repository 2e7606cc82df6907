#pragma once

#include "basekit/core/Error.h"

#include <cstdint>

namespace Zelto {

/// An error with a number, such as the row on which it arose.
class ErrorDetail : public ExtendedError {
public:
    ErrorDetail(Error::Code code, int64_t detail) : ExtendedError(code), mDetail(detail) {}

    int64_t GetDetail() const { return mDetail; }

private:
    int64_t mDetail;
};

}  // namespace Zelto
