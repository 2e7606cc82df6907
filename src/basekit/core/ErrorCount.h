#pragma once

#include "basekit/core/Error.h"

#include <cstdint>

namespace Zelto {

/// The failures of an operation on many records: the first error, and how many there were.
class ErrorCount {
public:
    /// Success counts for nothing.
    ErrorCount& operator+=(const Error& error) {
        mError.KeepFirst(error);
        if (error) ++mCount;
        return *this;
    }
    ErrorCount& operator+=(const ErrorCount& other) {
        mError.KeepFirst(other.mError);
        mCount += other.mCount;
        return *this;
    }

    const Error& GetError() const { return mError; }
    uint64_t GetCount() const { return mCount; }

private:
    Error mError;
    uint64_t mCount = 0;
};

}  // namespace Zelto
