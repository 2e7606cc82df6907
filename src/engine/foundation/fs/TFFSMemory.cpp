/*
 * Keeps the one set of memory functions that blocks and file-system objects share. A block must go
 * back to the allocator it came from, so the set should change only while none is alive.
 */
#include "engine/foundation/fs/TFFSMemory.h"

#include <cstdlib>

namespace {

constexpr TFFSMemoryProcs kLibraryProcs = {std::malloc, std::calloc, std::realloc, std::free};
TFFSMemoryProcs sProcs = kLibraryProcs;

}  // namespace

void TFFSInstallMallocProcs(const TFFSMemoryProcs* procs) {
    const TFFSMemoryProcs given = procs ? *procs : TFFSMemoryProcs{};
    // Each missing entry falls back to the C library by itself. The entries are copied, so the
    // caller's struct need not outlive the call.
    sProcs = {given.allocate ? given.allocate : kLibraryProcs.allocate,
              given.allocateZeroed ? given.allocateZeroed : kLibraryProcs.allocateZeroed,
              given.resize ? given.resize : kLibraryProcs.resize, given.free ? given.free : kLibraryProcs.free};
}

namespace tffs_imp {

const TFFSMemoryProcs& Memory() { return sProcs; }

bool ResizeBlock(Block& block, size_t size) {
    void* resized = block ? sProcs.resize(block.get(), size) : sProcs.allocate(size);
    if (!resized) return false;
    // The resize has already dealt with the old block, so it is let go without being freed;
    // `reset` alone would free it again.
    block.release();
    block.reset(static_cast<char*>(resized));
    return true;
}

}  // namespace tffs_imp
