#pragma once

// The byte forms that packed elements share: numbers of seven bits a byte, and texts whose units take one byte each
// where they all fit one.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zelto::PackedText {

/// The low bit of a text's length tells that its units take two bytes each; otherwise each takes one.
inline constexpr uint64_t kWideText = 1;

inline void PutNumber(uint64_t number, std::string& out) {
    for (; number >= 0x80; number >>= 7) out.push_back(static_cast<char>((number & 0x7F) | 0x80));
    out.push_back(static_cast<char>(number));
}

inline uint64_t TakeNumber(const char*& at) {
    uint64_t number = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(*at++);
        number |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return number;
    }
}

/// Texts are mostly Latin, whose units fit a byte; any other text keeps its units whole.
inline void PutText(std::u16string_view text, std::string& out) {
    const bool wide = std::ranges::any_of(text, [](char16_t unit) { return unit > 0xFF; });
    PutNumber(text.size() << 1 | (wide ? kWideText : 0), out);
    const size_t start = out.size();
    out.resize(start + text.size() * (wide ? 2 : 1));
    char* to = out.data() + start;
    for (const char16_t unit : text) {
        *to++ = static_cast<char>(unit & 0xFF);
        if (wide) *to++ = static_cast<char>(unit >> 8);
    }
}

/// Reads a text into `text`, whatever type of string of UTF-16 units it is.
template <class Units>
void TakeTextInto(const char*& at, Units& text) {
    const uint64_t header = TakeNumber(at);
    const size_t size = header >> 1;
    text.resize(size);
    char16_t* to = text.data();
    if (header & kWideText) {
        for (size_t index = 0; index < size; ++index, at += 2) {
            to[index] = static_cast<char16_t>(static_cast<uint8_t>(at[0]) | static_cast<uint8_t>(at[1]) << 8);
        }
        return;
    }
    for (size_t index = 0; index < size; ++index) to[index] = static_cast<uint8_t>(at[index]);
    at += size;
}

inline std::u16string_view TakeText(const char*& at, std::u16string& text) {
    TakeTextInto(at, text);
    return text;
}

}  // namespace Zelto::PackedText
