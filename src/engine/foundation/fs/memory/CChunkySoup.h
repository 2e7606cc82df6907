#pragma once

#include <array>

#include "engine/foundation/fs/IByteSoup.h"

namespace tffs_imp {

/// A sparse store for large contents. Its blocks are reached directly or through up to three levels of index blocks,
/// so growing moves nothing. A block that was never written takes no memory and reads as zeros.
class CChunkySoup : public IByteSoup {
public:
    static constexpr size_t kBlockSize = 4096;

    enum class BlockAction { kFind, kFindOrMake, kFree };

    explicit CChunkySoup(int64_t size) : mSize(size) {}
    CChunkySoup(const CChunkySoup&) = delete;
    ~CChunkySoup() override;

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    /// Stops at the first block that cannot be had.
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override;
    int Flush() override { return 0; }
    /// Frees no blocks: bytes that were cut off read again when the size grows back.
    void SetSize(int64_t size) override { mSize = size; }
    int64_t GetSize() override { return mSize; }

    /// Null for a hole, a freed block, an index past the last level, or when there is no memory.
    virtual void* FindBlock(size_t blockIndex, BlockAction action);
    virtual void* AllocateBlock();
    virtual void FreeBlock(void* block);
    /// A null block reads as zeros.
    virtual void ReadBlock(void* block, size_t offset, void* destination, size_t count);
    virtual void WriteBlock(void* block, size_t offset, const void* source, size_t count);
    /// The block pointers that an index block holds.
    virtual void** LoadIndexBlock(void* block);

    static size_t BlockIndex(int64_t position) { return static_cast<size_t>(position) / kBlockSize; }
    static size_t BlockOffset(int64_t position) { return static_cast<size_t>(position) % kBlockSize; }

private:
    static constexpr size_t kPointersPerBlock = kBlockSize / sizeof(void*);

    void* FindBelow(void*& pointer, size_t span, size_t index, BlockAction action);
    void FreeTree(void* block, size_t indexLevels);

    int64_t mSize;
    std::array<void*, 13> mDirect{};
    std::array<void*, 3> mIndirect{};  ///< Single, double and triple.
};

/// A new store for contents of that size: one block for small ones, a sparse store for the others.
IByteSoup* CreateGrowableByteSoupInMemory(int64_t size);

}  // namespace tffs_imp
