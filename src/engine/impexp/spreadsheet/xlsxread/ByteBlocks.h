#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Room for many small pieces of bytes that are added one after another and kept until all are let go, as the cells of
// a sheet and the shared strings of a workbook are, and the compact form of the numbers written in them.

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

/// Bytes kept in blocks of about a mebibyte, a piece larger than that taking a block of its own. A piece never moves,
/// and no block grows past the room it was given, so that the store never holds a block twice while it grows.
class ByteBlocks {
public:
    /// Where a piece lies.
    struct Place {
        uint32_t block;
        uint32_t offset;
    };

    /// Keeps the bytes after those kept before.
    Place add(std::string_view bytes) {
        if (mBlocks.empty() || mBlocks.back().size() + bytes.size() > mBlocks.back().capacity()) {
            mBlocks.emplace_back().reserve(std::max(kBlockSize, bytes.size()));
        }
        std::string& block = mBlocks.back();
        const Place place{static_cast<uint32_t>(mBlocks.size() - 1), static_cast<uint32_t>(block.size())};
        block += bytes;
        return place;
    }
    /// Keeps the text after its length, for `textAt`.
    Place addText(std::string_view text) {
        mPiece.clear();
        AppendNumber(mPiece, text.size());
        mPiece += text;
        return add(mPiece);
    }
    /// The first byte of the piece at the place.
    const char* at(Place place) const { return mBlocks[place.block].data() + place.offset; }
    /// The text that `addText` kept at the place.
    std::string_view textAt(Place place) const {
        const char* bytes = at(place);
        const auto length = static_cast<size_t>(ReadNumber(bytes));
        return {bytes, length};
    }
    void clear() { mBlocks.clear(); }

private:
    static constexpr size_t kBlockSize = size_t{1} << 20;

    std::vector<std::string> mBlocks;
    std::string mPiece;
};

}  // namespace Zelto::tools
