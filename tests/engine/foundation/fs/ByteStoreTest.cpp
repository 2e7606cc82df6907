/*
 * Tests the byte stores behind the streams: fixed memory, a window onto another store, a sparse
 * store made of blocks, and one that moves to a file once it outgrows its limit. Some tests go
 * through a stream, which adds a position and item counts, and others call a store directly with
 * explicit offsets. The allocator counters of the fixture serve to measure how sparse a store is
 * and to make it run out of memory.
 */
#include "FileSystemFixture.h"
#include "engine/foundation/fs/memory/CByteRangeSoup.h"
#include "engine/foundation/fs/memory/CChunkySoup.h"
#include "engine/foundation/fs/memory/CMallocSoup.h"
#include "engine/foundation/fs/memory/CMemBuffer.h"
#include "engine/foundation/fs/memory/CSpillingSoup.h"

namespace tffs_imp {

namespace {

using ByteStoreTest = FileSystemFixture;
constexpr int64_t kBlock = CChunkySoup::kBlockSize;

// The temporary gives up its reference when the statement ends, so from then on the stream alone
// keeps the store alive.
Retained<IFileStream> StreamOver(IByteSoup* newStore) {
    return Adopt<IFileStream>(new CBasicStream(Adopt(newStore).Get()));
}

TEST_F(ByteStoreTest, AStreamCountsWholeItemsAndClampsItsPosition) {
    char block[100] = {};
    const auto stream = StreamOver(new CMemorySoup(block, sizeof(block)));
    char items[12];
    ASSERT_EQ(stream->Seek(-10, SEEK_END), 0);
    // Ten bytes are left, enough for two whole items of four. The two odd bytes are consumed as
    // well, which takes the position to 100.
    EXPECT_EQ(stream->Read(items, 4, 3), 2u);
    EXPECT_EQ(stream->Tell(), 100);
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(stream->Seek(0, 7), -1);
    // From 100 this would overflow and fails, while going back beyond the start stops at 0.
    EXPECT_EQ(stream->Seek(INT64_MAX, SEEK_CUR), -1);
    EXPECT_EQ(stream->Seek(-500, SEEK_CUR), 0);
    EXPECT_EQ(stream->Tell(), 0);
}

TEST_F(ByteStoreTest, FixedStoresAndWindowsNeverGrow) {
    std::string block = "0123456789";
    const auto whole = StreamOver(new CMemorySoup(block.data(), 10));
    const auto window = StreamOver(new CByteRangeSoup(whole->GetFileObject(), 3, 4));
    EXPECT_EQ(ReadRest(window), "3456");
    window->Seek(2, SEEK_SET);
    // The window covers bytes 3 to 6, so from its position 2 only "ab" fits, at bytes 5 and 6 of
    // the block.
    EXPECT_EQ(Write(window, "abcd"), 2u);
    whole->Seek(9, SEEK_SET);
    EXPECT_EQ(Write(whole, "xyz"), 1u);
    EXPECT_EQ(block, "01234ab78x");

    char copy[10] = {};
    const auto buffer = Adopt(CMemBuffer(block.data(), block.size()).CloneBuffer());
    // The clone has its own bytes, so this change must not show in it. From offset 7 it has three
    // bytes left to copy.
    block[8] = '!';
    EXPECT_EQ(buffer->CopyBytes(7, 9, 9, copy), 3u);
    EXPECT_STREQ(copy, "78x");
}

TEST_F(ByteStoreTest, TheSparseStoreKeepsBytesAcrossEveryIndexLevel) {
    // The steps between these blocks grow by powers of 512: 525 is 13 + 512, 262669 is 525 + 512 *
    // 512, and the last is one short of 262669 + 512 * 512 * 512.
    constexpr int64_t kFirstBlocks[] = {1, 13, 525, 525 + 512, 262669, 262669 + 512 * 512, 134480396};
    CChunkySoup store(0);
    // Each write straddles a block boundary, three bytes before it and five after.
    for (const int64_t block : kFirstBlocks) EXPECT_EQ(store.WriteAt(block * kBlock - 3, &block, 8), 8u);
    for (const int64_t block : kFirstBlocks) {
        int64_t read[3] = {-1, -1, -1};
        store.ReadAt(block * kBlock - 3 - 16, read, sizeof(read));
        EXPECT_THAT(read, testing::ElementsAre(0, 0, block));
    }
    EXPECT_LT(sLiveBlocks, 40);
}

TEST_F(ByteStoreTest, TheSparseStoreCountsOnlyWhatItStored) {
    const std::string bytes(3 * kBlock, 'x');
    CChunkySoup store(0);
    constexpr int64_t kEnd = 550831706112;
    EXPECT_EQ(store.WriteAt(kEnd, bytes.data(), 1), 0u);
    EXPECT_EQ(store.GetSize(), 0);

    // Two blocks can still be had, so the write that starts at 10 fills both and stops at the
    // third. The size must match what was stored, not what was asked for.
    sZeroedBlocksLeft = 2;
    EXPECT_EQ(store.WriteAt(10, bytes.data(), bytes.size()), 2u * kBlock - 10);
    EXPECT_EQ(store.GetSize(), 2 * kBlock);
}

TEST_F(ByteStoreTest, ACopyStopsAtTheFirstShortWrite) {
    struct FalteringSoup : CChunkySoup {
        using CChunkySoup::CChunkySoup;
        size_t WriteAt(int64_t position, const void* buffer, size_t count) override {
            // Only a write that starts at 512 is cut short, so the test relies on the copy having
            // a piece that begins there: 512 + 100 = 612.
            return CChunkySoup::WriteAt(position, buffer, position == 512 ? 100 : count);
        }
    };
    const auto source = StreamOver(new CMallocSoup(2000));
    const auto destination = StreamOver(new FalteringSoup(0));
    EXPECT_EQ(tffs_copydata(source.Get(), 2000, destination.Get()), 612u);
    EXPECT_EQ(destination->Length(), 612);
}

TEST_F(ByteStoreTest, AStoreThatMovesToAFileReadsAsTheSparseStore) {
    CSpillingSoup spilling(3 * kBlock);
    CChunkySoup sparse(0);
    const auto bytesOf = [](IByteSoup& store, int64_t from, size_t count) {
        std::string bytes(count, '?');
        // Bytes that the store counts as read but doesn't fill remain question marks and spoil the
        // comparison.
        bytes.resize(store.ReadAt(from, bytes.data(), count));
        return bytes;
    };
    const struct {
        int64_t position;
        std::string bytes;
        int64_t newSize;  ///< -1 leaves the size.
        bool spilled;
    } steps[] = {
        {10, "first", -1, false},
        {2 * kBlock, "beyond a hole", -1, false},
        {0, "", 5, false},  // cut off, and read again once the size grows back
        {3 * kBlock - 2, "across", -1, true},
        {5 * kBlock, "past the file's end", -1, true},
        {0, "", 12, true},
        {4, "over", -1, true},
        {0, "", 6 * kBlock, true},
    };
    for (const auto& [position, bytes, newSize, spilled] : steps) {
        if (newSize >= 0) {
            spilling.SetSize(newSize);
            sparse.SetSize(newSize);
        } else {
            EXPECT_EQ(spilling.WriteAt(position, bytes.data(), bytes.size()),
                      sparse.WriteAt(position, bytes.data(), bytes.size()));
        }
        EXPECT_EQ(spilling.HasSpilled(), spilled) << bytes;
        ASSERT_EQ(spilling.GetSize(), sparse.GetSize()) << bytes;
        const auto size = static_cast<size_t>(sparse.GetSize());
        EXPECT_TRUE(bytesOf(spilling, 0, size + 10) == bytesOf(sparse, 0, size + 10)) << bytes;
        // Asks for ten bytes with three left, to compare short reads at the end. No step leaves
        // fewer than five bytes, so the offset can't be negative.
        EXPECT_EQ(bytesOf(spilling, static_cast<int64_t>(size) - 3, 10),
                  bytesOf(sparse, static_cast<int64_t>(size) - 3, 10));
    }
}

}  // namespace

}  // namespace tffs_imp
