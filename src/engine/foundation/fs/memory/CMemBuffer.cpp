/*
 * Copies a buffer whole or in part; a clone owns its block, and a null address clones to a zeroed
 * one of equal length.
 */
#include "engine/foundation/fs/memory/CMemBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/fs/memory/CMallocBuffer.h"

namespace tffs_imp {

IBuffer* CMemBuffer::CloneBuffer() const { return new CMallocBuffer(mAddress, mLength); }

size_t CMemBuffer::CopyBytes(size_t offset, size_t count, size_t capacity, void* destination) const {
    if (!mAddress || !destination || offset >= mLength) return 0;
    // The check above keeps the subtraction from wrapping. Length 10, offset 8, count 5 and
    // capacity 4 copy 2 bytes.
    count = std::min({count, capacity, mLength - offset});
    std::memcpy(destination, static_cast<const char*>(mAddress) + offset, count);
    return count;
}

}  // namespace tffs_imp
