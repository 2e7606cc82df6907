#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace Zelto {

/// The body of one workbook record, read little-endian. Fields beyond its end read as zero, so that a short or
/// damaged record never leads a reader outside it.
class BIFFBytes {
public:
    BIFFBytes() = default;
    explicit BIFFBytes(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    size_t size() const { return mBytes.size(); }
    bool Has(size_t offset, size_t length) const { return offset <= mBytes.size() && length <= mBytes.size() - offset; }
    const uint8_t* At(size_t offset) const { return mBytes.data() + offset; }
    std::span<const uint8_t> Sub(size_t offset, size_t length) const {
        if (offset > mBytes.size()) return {};
        return mBytes.subspan(offset, std::min(length, mBytes.size() - offset));
    }

    uint8_t U8(size_t offset) const { return Has(offset, 1) ? mBytes[offset] : 0; }
    uint16_t U16(size_t offset) const {
        return Has(offset, 2) ? static_cast<uint16_t>(mBytes[offset] | mBytes[offset + 1] << 8) : 0;
    }
    uint32_t U32(size_t offset) const {
        return Has(offset, 4) ? uint32_t(U16(offset)) | uint32_t(U16(offset + 2)) << 16 : 0;
    }
    uint64_t U64(size_t offset) const { return uint64_t(U32(offset)) | uint64_t(U32(offset + 4)) << 32; }
    double F64(size_t offset) const { return std::bit_cast<double>(U64(offset)); }

private:
    std::span<const uint8_t> mBytes;
};

}  // namespace Zelto
