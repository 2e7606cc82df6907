/*
 * Encodes fields into a growing buffer, either the stream's own or one lent by the caller. The
 * field writers all end in WriteBytes, which tests mFailed, stores the bytes and advances the
 * position. The forms with a fixed-size length mark the stream failed before writing that length,
 * so an oversized item leaves no bytes behind.
 */
#include "basekit/stream/SwapOStream.h"

#include "basekit/text/Unicode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zelto {

ByteBuffer SwapOStream::TakeBytes() {
    mPosition = 0;
    return std::exchange(*mBytes, {});
}

void SwapOStream::Seek(size_t position) {
    if (position > mBytes->size()) return SetFailed();
    mPosition = position;
}

SwapOStream& SwapOStream::WriteBytes(BlobProxy bytes) {
    if (mFailed || bytes.empty()) return *this;
    // The owner of a lent buffer may have shortened it; without this clamp the subtraction below
    // would wrap around.
    mPosition = std::min(mPosition, mBytes->size());
    // At position 2 of 5 bytes, a write of 4 overwrites 3 and appends 1, ending at position 6.
    const size_t overwritten = std::min(bytes.size(), mBytes->size() - mPosition);
    std::memmove(mBytes->data() + mPosition, bytes.data(), overwritten);
    mFailed = !mBytes->Append(bytes.Slice(overwritten)).IsOK();
    mPosition += bytes.size();
    return *this;
}

SwapOStream& SwapOStream::WriteInteger(uint64_t value, size_t size) {
    uint8_t bytes[sizeof value];
    // Fills from the last byte back, so the lowest byte lands last: 300 in two bytes becomes 01
    // 2C.
    for (size_t i = size; i-- > 0; value >>= 8) bytes[i] = static_cast<uint8_t>(value);
    return WriteBytes(bytes, size);
}

SwapOStream& SwapOStream::Put(const void* data, size_t size) {
    if (size > UINT8_MAX) SetFailed();
    return (*this << static_cast<uint8_t>(size)).WriteBytes(data, size);
}

SwapOStream& SwapOStream::WriteBlock(BlobProxy bytes) {
    if (bytes.size() > UINT32_MAX) SetFailed();
    return (*this << static_cast<uint32_t>(bytes.size())).WriteBytes(bytes);
}

SwapOStream& SwapOStream::WriteUnits(std::u16string_view text, size_t count) {
    // A run of units goes in with one write: fixed fields of many records are written one unit after another.
    constexpr size_t kUnitsPerWrite = 64;
    uint8_t bytes[kUnitsPerWrite * sizeof(char16_t)];
    for (size_t start = 0; start < count; start += kUnitsPerWrite) {
        const size_t units = std::min(kUnitsPerWrite, count - start);
        for (size_t i = 0; i < units; ++i) {
            const char16_t unit = start + i < text.size() ? text[start + i] : u'\0';
            bytes[2 * i] = static_cast<uint8_t>(unit >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(unit);
        }
        WriteBytes(bytes, units * sizeof(char16_t));
    }
    return *this;
}

SwapOStream& SwapOStream::WriteVarInt(uint64_t value) {
    // The cast keeps the low seven bits plus the continuation bit: 300 gives AC, and the remaining
    // 2 ends it as 02.
    for (; value >= 0x80; value >>= 7) *this << static_cast<uint8_t>(value | 0x80);
    return *this << static_cast<uint8_t>(value);
}

SwapOStream& SwapOStream::InternalSCSUCompress(std::u16string_view text) {
    // Compression comes first because the prefix counts compressed bytes, which the reader takes
    // before expanding.
    const std::string compressed = Unicode::CompressSCSU(text);
    return WriteVarInt(compressed.size()).WriteBytes(compressed);
}

}  // namespace Zelto
