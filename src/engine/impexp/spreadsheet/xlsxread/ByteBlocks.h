#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Room for many small pieces of bytes that are added one after another and kept until all are let go, as the cells of
// a sheet and the shared strings of a workbook are, and the compact form of the numbers written in them.

namespace Zelto {
class File;
}

namespace Zelto::tools {

/// The most bytes that `AppendNumber` writes.
inline constexpr size_t kMaxNumberBytes = 10;

/// Writes the number 7 bits a byte, the low ones first, with the top bit set on every byte but the last: a byte for a
/// number below 128.
inline size_t EncodeNumber(uint64_t number, char* out) {
    constexpr uint8_t kMore = 0x80;
    constexpr unsigned kBits = 7;
    size_t count = 0;
    while (number >= kMore) {
        out[count++] = static_cast<char>((number & (kMore - 1)) | kMore);
        number >>= kBits;
    }
    out[count++] = static_cast<char>(number);
    return count;
}

inline void AppendNumber(std::string& out, uint64_t number) {
    char bytes[kMaxNumberBytes];
    out.append(bytes, EncodeNumber(number, bytes));
}

/// Reads a number that `EncodeNumber` wrote and steps past it.
inline uint64_t ReadNumber(const char*& at) {
    constexpr uint8_t kMore = 0x80;
    constexpr unsigned kBits = 7;
    uint64_t number = 0;
    for (unsigned shift = 0;; shift += kBits) {
        const auto byte = static_cast<uint8_t>(*at++);
        number |= static_cast<uint64_t>(byte & (kMore - 1)) << shift;
        if ((byte & kMore) == 0) return number;
    }
}

/// Bytes kept in blocks of about a mebibyte, a piece larger than that taking a block of its own; no block grows past
/// the room it was given, so that the store never holds a block twice while it grows.
///
/// Blocks may wait in a temporary file: once the filled blocks in memory hold the bytes that the store is allowed to
/// hold, each further block that fills is written there and let go, and is read back into one block of room when a
/// piece of it is asked for. The file goes with the store. When it cannot be made or written, the blocks stay in
/// memory. Used by one thread.
class ByteBlocks {
public:
    /// Where a piece lies.
    struct Place {
        uint32_t block;
        uint32_t offset;
    };

    /// A block that waited in the file could not be read back.
    class Unreadable : public std::runtime_error {
    public:
        Unreadable() : std::runtime_error("A block of bytes cannot be read back from its temporary file") {}
    };

    /// Holds every block in memory.
    ByteBlocks();
    /// Holds the first blocks in memory up to `heldBytes`, and the blocks after them in a temporary file.
    explicit ByteBlocks(size_t heldBytes);
    ~ByteBlocks();
    ByteBlocks(ByteBlocks&& other) noexcept;
    ByteBlocks& operator=(ByteBlocks&& other) noexcept;

    /// Keeps the bytes after those kept before.
    Place add(std::string_view bytes);
    /// Keeps the text after its length, for `textAt`.
    Place addText(std::string_view text);
    /// The first byte of the piece at the place. For a block that waits in the file, valid until another such block is
    /// asked for; may throw `Unreadable` then.
    const char* at(Place place) const;
    /// The text that `addText` kept at the place, valid as what `at` gives.
    std::string_view textAt(Place place) const {
        const char* bytes = at(place);
        const auto length = static_cast<size_t>(ReadNumber(bytes));
        return {bytes, length};
    }
    /// Brings every block back into memory and keeps the later ones there too, for a reader that will ask for pieces
    /// in no order. May throw `Unreadable`.
    void holdAll();
    /// Lets go of every piece and of the file.
    void clear();
    /// How many blocks wait in the file.
    size_t blocksInFile() const;

private:
    struct Block {
        std::string bytes;
        /// Where the block lies in the file, or -1 when it is in memory.
        int64_t position = -1;
        size_t size = 0;
    };

    /// Writes the filled block to the file, if the store holds enough in memory already.
    void putAway(Block& block);
    /// Reads the block's bytes from the file into `into`.
    void readBack(const Block& block, std::string& into) const;

    static constexpr size_t kBlockSize = size_t{1} << 20;
    static constexpr size_t kNoBlock = ~size_t{0};

    std::vector<Block> mBlocks;
    std::string mPiece;
    size_t mAllowedBytes;
    /// What may be held in memory: the allowance, or everything once `holdAll` was called.
    size_t mHeldBytes;
    size_t mBytesInMemory = 0;
    std::unique_ptr<File> mFile;
    int64_t mFileEnd = 0;
    bool mFileFailed = false;
    /// The block last read back from the file.
    mutable std::string mReadBack;
    mutable size_t mReadBackBlock = kNoBlock;
};

}  // namespace Zelto::tools
