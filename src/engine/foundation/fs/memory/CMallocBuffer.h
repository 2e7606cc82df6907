#pragma once

#include <cstring>

#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/memory/CMemBuffer.h"

namespace tffs_imp {

/// A buffer that owns its block. When there was no memory its address is null and its length the one asked for.
class CMallocBuffer final : public CMemBuffer {
public:
    CMallocBuffer(size_t length, bool zeroed)
        : CMemBuffer((zeroed ? AllocateZeroedBytes(length) : AllocateBytes(length)).release(), length),
          mBlock(static_cast<char*>(GetBasePtr())) {}

    CMallocBuffer(const void* source, size_t length) : CMallocBuffer(length, /*zeroed=*/source == nullptr) {
        if (mBlock && source) std::memcpy(mBlock.get(), source, length);
    }

private:
    Block mBlock;
};

}  // namespace tffs_imp
