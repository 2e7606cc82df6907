#pragma once

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

/// A block of bytes.
class IBuffer : public TFFSObject {
public:
    /// A new buffer that owns a copy of the bytes.
    virtual IBuffer* CloneBuffer() const = 0;
    virtual void* GetBasePtr() const = 0;
    virtual size_t GetLength() const = 0;
    /// Copies at most `count` and at most `capacity` bytes from `offset` on; returns how many.
    virtual size_t CopyBytes(size_t offset, size_t count, size_t capacity, void* destination) const = 0;
};

}  // namespace tffs_imp
