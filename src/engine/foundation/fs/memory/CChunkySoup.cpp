/*
 * Keeps contents in blocks of 4096 bytes that hang off a small tree of pointers. ReadAt and
 * WriteAt cut a range at block borders and ask FindBlock for each piece; FindBlock picks the root,
 * and FindBelow walks down from it, making or freeing blocks on the way as the action says. A null
 * pointer at any depth is a hole, so both kinds of block must start out zeroed.
 */
#include "engine/foundation/fs/memory/CChunkySoup.h"

#include <cstring>

#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/memory/CMallocSoup.h"

namespace tffs_imp {

// Inside a destructor virtual calls stay in this class, so a subclass's FreeBlock or
// LoadIndexBlock is not used here.
CChunkySoup::~CChunkySoup() {
    for (void* block : mDirect) FreeTree(block, 0);
    for (size_t level = 0; level < mIndirect.size(); ++level) FreeTree(mIndirect[level], level + 1);
}

void CChunkySoup::FreeTree(void* block, size_t indexLevels) {
    if (!block) return;
    if (indexLevels != 0) {
        void** pointers = LoadIndexBlock(block);
        // Children go first, because their pointers lie in the block that is freed below.
        for (size_t index = 0; index < kPointersPerBlock; ++index) FreeTree(pointers[index], indexLevels - 1);
    }
    FreeBlock(block);
}

size_t CChunkySoup::ReadAt(int64_t position, void* buffer, size_t count) {
    count = buffer ? CountWithin(mSize, position, count) : 0;
    for (size_t done = 0; done < count;) {
        const int64_t at = position + static_cast<int64_t>(done);
        // Stops at the block's end: 200 bytes at position 4000 become pieces of 96 and 104.
        const size_t piece = std::min(kBlockSize - BlockOffset(at), count - done);
        ReadBlock(FindBlock(BlockIndex(at), BlockAction::kFind), BlockOffset(at), static_cast<char*>(buffer) + done,
                  piece);
        done += piece;
    }
    return count;
}

size_t CChunkySoup::WriteAt(int64_t position, const void* buffer, size_t count) {
    if (!buffer) return 0;
    size_t done = 0;
    while (done < count) {
        // Index blocks that lead to the data block are made here as well.
        void* block = FindBlock(BlockIndex(position), BlockAction::kFindOrMake);
        if (!block) break;
        const size_t piece = std::min(kBlockSize - BlockOffset(position), count - done);
        WriteBlock(block, BlockOffset(position), static_cast<const char*>(buffer) + done, piece);
        done += piece;
        position += static_cast<int64_t>(piece);
        // Raised after each piece, so a write that stops midway still counts the bytes it placed.
        mSize = std::max(mSize, position);
    }
    return done;
}

void* CChunkySoup::FindBlock(size_t blockIndex, BlockAction action) {
    if (blockIndex < mDirect.size()) return FindBelow(mDirect[blockIndex], 1, 0, action);

    // With 8-byte pointers a block holds 512 of them: blocks 0 to 12 are direct, 13 to 524 lie
    // below the single root, and the double root starts at 525.
    size_t index = blockIndex - mDirect.size();
    size_t span = kPointersPerBlock;
    for (void*& root : mIndirect) {
        if (index < span) return FindBelow(root, span, index, action);
        index -= span;
        span *= kPointersPerBlock;
    }
    return nullptr;
}

// `span` is the number of data blocks that `pointer` leads to: 1 when it is a data block itself.
void* CChunkySoup::FindBelow(void*& pointer, size_t span, size_t index, BlockAction action) {
    // Sets the caller's slot through the reference, which links the new block into the tree.
    if (!pointer && action == BlockAction::kFindOrMake) pointer = AllocateBlock();
    if (!pointer) return nullptr;
    if (span > 1) {
        span /= kPointersPerBlock;
        // In the double tree, index 1000 with a span of 262144 takes slot 1 and goes on with index
        // 488 in a span of 512.
        return FindBelow(LoadIndexBlock(pointer)[index / span], span, index % span, action);
    }
    // Clears the slot before the block goes, so the place becomes a hole again. Index blocks above
    // it stay until destruction.
    if (action == BlockAction::kFree) FreeBlock(std::exchange(pointer, nullptr));
    return pointer;
}

// Zeroed bytes serve as null pointers in an index block and as unwritten contents in a data block.
// The caller owns the result until FreeBlock.
void* CChunkySoup::AllocateBlock() { return AllocateZeroedBytes(kBlockSize).release(); }

void CChunkySoup::FreeBlock(void* block) { Memory().free(block); }

void CChunkySoup::ReadBlock(void* block, size_t offset, void* destination, size_t count) {
    if (block) {
        std::memcpy(destination, static_cast<char*>(block) + offset, count);
    } else {
        std::memset(destination, 0, count);
    }
}

void CChunkySoup::WriteBlock(void* block, size_t offset, const void* source, size_t count) {
    std::memcpy(static_cast<char*>(block) + offset, source, count);
}

void** CChunkySoup::LoadIndexBlock(void* block) { return static_cast<void**>(block); }

IByteSoup* CreateGrowableByteSoupInMemory(int64_t size) {
    // A size of 4096 still gets the single block; 4097 gets the sparse store.
    if (size > static_cast<int64_t>(CChunkySoup::kBlockSize)) return new CChunkySoup(size);
    return new CMallocSoup(size);
}

}  // namespace tffs_imp
