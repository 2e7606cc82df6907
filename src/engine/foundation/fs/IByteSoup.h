#pragma once

#include <algorithm>

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

/// A random-access store of bytes.
class IByteSoup : public TFFSObject {
public:
    /// Both return the number of bytes moved.
    virtual size_t ReadAt(int64_t position, void* buffer, size_t count) = 0;
    virtual size_t WriteAt(int64_t position, const void* buffer, size_t count) = 0;
    virtual int Flush() = 0;
    /// Ignored by a store of fixed size.
    virtual void SetSize(int64_t size) = 0;
    virtual int64_t GetSize() = 0;

protected:
    /// How many of the `count` bytes at `position` lie within the first `size`.
    static size_t CountWithin(int64_t size, int64_t position, size_t count) {
        return position < 0 || position >= size ? 0 : std::min(count, static_cast<size_t>(size - position));
    }
};

}  // namespace tffs_imp
