#pragma once

#include "engine/foundation/fs/IBuffer.h"

namespace tffs_imp {

/// A buffer over a block that somebody else owns.
class CMemBuffer : public IBuffer {
public:
    CMemBuffer(void* address, size_t length) : mAddress(address), mLength(length) {}

    IBuffer* CloneBuffer() const override;
    void* GetBasePtr() const override { return mAddress; }
    size_t GetLength() const override { return mLength; }
    size_t CopyBytes(size_t offset, size_t count, size_t capacity, void* destination) const override;

private:
    void* mAddress;
    size_t mLength;
};

}  // namespace tffs_imp
