/*
 * Converts bytes to hexadecimal text and back, the high half of each byte first, with no state
 * kept between calls.
 */
#include "engine/foundation/xml/XMLDataEncoder.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

unsigned char* XMLDataEncoder::BytesToHex(const void* bytes, uint32_t count, uint32_t& length, unsigned char* buffer) {
    constexpr size_t kSpareBytes = 4;
    const size_t digits = size_t{count} * 2;
    // Without a buffer the limit is what `length` can hold, so the cast below loses nothing. A
    // refusal leaves `length` as it was.
    if (digits > (buffer ? length : UINT32_MAX)) return nullptr;
    if (!buffer) buffer = new unsigned char[digits + kSpareBytes];

    unsigned char* out = buffer;
    for (const uint8_t byte : std::span(static_cast<const uint8_t*>(bytes), count)) {
        *out++ = static_cast<unsigned char>(Unicode::NybbleToHex(byte >> 4));
        *out++ = static_cast<unsigned char>(Unicode::NybbleToHex(byte));
    }
    length = static_cast<uint32_t>(digits);
    return buffer;
}

void XMLDataEncoder::HexUnistringToBytes(std::u16string_view text, ByteBuffer& buffer) {
    if (text.size() % 2 != 0) return;
    for (size_t position = 0; position < text.size(); position += 2) {
        // "4F" gives 4 << 4 | 15, which is 79; "4f" gives 64, since the lower-case digit counts as
        // 0.
        buffer.push_back(HexDigitValue(text[position]).value_or(0) << 4 |
                         HexDigitValue(text[position + 1]).value_or(0));
    }
}

}  // namespace Zelto
