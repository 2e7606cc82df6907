/*
 * Converts bytes to Base64 and hexadecimal and back. The encoders index an alphabet with groups of
 * bits, and the decoders look characters up in tables built from the same alphabets at compile
 * time. Both Base64 directions keep pending bits in an accumulator with a count of those not yet
 * used. A decoder that fails clears its output through Reject.
 */
#include "basekit/crypto/ConversionUtils.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Zelto::ConversionUtils {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase64URL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kHex = "0123456789ABCDEF";
constexpr int8_t kNoDigit = -1;

// Inverts the alphabets into one table indexed by character. Several alphabets can share it as
// long as a character has the same value in each of them; the rest hold kNoDigit.
constexpr std::array<int8_t, 256> DigitValues(std::initializer_list<std::string_view> alphabets) {
    std::array<int8_t, 256> values{};
    values.fill(kNoDigit);
    for (std::string_view alphabet : alphabets) {
        for (size_t i = 0; i < alphabet.size(); ++i) values[static_cast<uint8_t>(alphabet[i])] = i;
    }
    return values;
}

constexpr auto kBase64Values = DigitValues({kBase64, kBase64URL});
constexpr auto kHexValues = DigitValues({kHex, "0123456789abcdef"});

bool Reject(std::string& bytes) {
    bytes.clear();
    return false;
}

}  // namespace

std::string ConvertToBase64(std::string_view bytes, bool urlSafe) {
    const char* alphabet = (urlSafe ? kBase64URL : kBase64).data();
    // Rounds up to whole groups of three bytes and fills with '=' in advance, so padding needs no
    // step of its own: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    uint32_t bits = 0;
    int count = 0;
    for (uint8_t byte : bytes) {
        bits = bits << 8 | byte;
        // Used bits stay in the accumulator and drop off its top in time; the mask hides them.
        for (count += 8; count >= 6; count -= 6) *out++ = alphabet[bits >> (count - 6) & 63];
    }
    // The last 2 or 4 bits move to the top of a digit. The byte 0x4D gives 19, "T", then its last
    // bits 01 become 010000, "Q", so the text is "TQ==".
    if (count > 0) *out = alphabet[bits << (6 - count) & 63];
    return text;
}

unistring ConvertToBase64(const void* bytes, size_t length, bool urlSafe) {
    return unistring(ConvertToBase64({static_cast<const char*>(bytes), length}, urlSafe));
}

bool ConvertFromBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (uint8_t character : text) {
        if (const int8_t value = kBase64Values[character]; value != kNoDigit && !padded) {
            bits = bits << 6 | value;
            // A byte is due once 8 bits wait. For "TQ", 19 << 6 | 16 is 1232 with 12 bits;
            // shifting out 4 leaves 77, which is 0x4D.
            if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8));
        } else if (character == '=') {
            // From here on only '=' and white space pass; a further digit falls through to the
            // rejection.
            padded = true;
        } else if (character != ' ' && (character < '\t' || character > '\r')) {
            return Reject(bytes);
        }
    }
    // A digit by itself holds no byte.
    return count < 6 || Reject(bytes);
}

bool ConvertFromBase64(const unistring& text, std::string& bytes) { return ConvertFromBase64(text.ToUTF8(), bytes); }

std::string ConvertToHex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

bool ConvertFromHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return Reject(bytes);
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = kHexValues[static_cast<uint8_t>(text[2 * i])];
        const int low = kHexValues[static_cast<uint8_t>(text[2 * i + 1])];
        // Clears the pairs already decoded too, so the caller never sees part of a result.
        if (high == kNoDigit || low == kNoDigit) return Reject(bytes);
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return true;
}

}  // namespace Zelto::ConversionUtils
