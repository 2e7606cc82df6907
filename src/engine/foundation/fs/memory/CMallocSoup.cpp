/*
 * Resizes the one block that the inherited reads and writes reach through mAddress.
 */
#include "engine/foundation/fs/memory/CMallocSoup.h"

#include <cstring>

namespace tffs_imp {

void CMallocSoup::SetSize(int64_t size) {
    size = std::clamp<int64_t>(size, 0, kMaxSize);
    if (size == 0) {
        mBlock.reset();
    } else if (!ResizeBlock(mBlock, size)) {
        return;
    }
    // Resizing may move the block, so the address is renewed before the added bytes are zeroed.
    mAddress = mBlock.get();
    if (size > mSize) std::memset(mAddress + mSize, 0, size - mSize);
    mSize = size;
}

}  // namespace tffs_imp
