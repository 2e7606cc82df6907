/*
 * Copies bytes to and from one block, within its size.
 */
#include "engine/foundation/fs/memory/CMemorySoup.h"

#include <cstring>

namespace tffs_imp {

size_t CMemorySoup::ReadAt(int64_t position, void* buffer, size_t count) {
    count = buffer && mAddress ? CountWithin(mSize, position, count) : 0;
    if (count != 0) std::memcpy(buffer, mAddress + position, count);
    return count;
}

size_t CMemorySoup::WriteAt(int64_t position, const void* buffer, size_t count) {
    count = buffer ? CountWithin(INT64_MAX, position, count) : 0;
    if (count == 0) return 0;
    // SetSize is virtual: a subclass may grow and change both mAddress and mSize, so neither may
    // be cached across this call.
    if (const int64_t end = position + static_cast<int64_t>(count); end > mSize) SetSize(end);

    // Counts again against the size now in force: without growth, 5 bytes at position 8 of 10
    // become 2.
    count = mAddress ? CountWithin(mSize, position, count) : 0;
    if (count != 0) std::memcpy(mAddress + position, buffer, count);
    return count;
}

}  // namespace tffs_imp
