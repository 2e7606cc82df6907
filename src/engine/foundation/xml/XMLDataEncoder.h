#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Zelto {

class ByteBuffer;

/// The form of binary values in XML: two upper-case hexadecimal digits for each byte, with nothing between them.
class XMLDataEncoder {
public:
    /// Encodes into `buffer`, whose size is `length`, or, when that is null, into a new array that the caller deletes.
    /// Returns the digits, which are not terminated, and sets `length` to their number; null when they do not fit.
    static unsigned char* BytesToHex(const void* bytes, uint32_t count, uint32_t& length, unsigned char* buffer);

    /// Appends the bytes, or nothing for a text of odd length. A character that is no digit counts as 0.
    static void HexUnistringToBytes(std::u16string_view text, ByteBuffer& buffer);

    /// Lower-case letters are no digits.
    static constexpr std::optional<uint8_t> HexDigitValue(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return std::nullopt;
    }
};

}  // namespace Zelto
