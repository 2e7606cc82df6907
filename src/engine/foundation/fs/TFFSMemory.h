#pragma once

#include <memory>

#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {

/// The installed allocator; none of its entries is null.
const TFFSMemoryProcs& Memory();

struct BlockDeleter {
    void operator()(void* block) const { Memory().free(block); }
};

/// Owns a block of the installed allocator.
using Block = std::unique_ptr<char[], BlockDeleter>;

/// Null when there is no memory.
inline Block AllocateBytes(size_t size) { return Block(static_cast<char*>(Memory().allocate(size))); }
inline Block AllocateZeroedBytes(size_t size) { return Block(static_cast<char*>(Memory().allocateZeroed(size, 1))); }

/// Allocates or resizes. False, with the block untouched, when there is no memory.
bool ResizeBlock(Block& block, size_t size);

}  // namespace tffs_imp
