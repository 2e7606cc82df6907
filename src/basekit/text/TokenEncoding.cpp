/*
 * Packs UTF-8 text into numbers of up to four bytes each and unpacks them again, with no
 * vocabulary table. Encode finds a run, either a word or one character, and cuts it into pieces
 * for Pack; Decode reads the bytes back from the lowest up.
 */
#include "basekit/text/TokenEncoding.h"

#include <algorithm>

namespace Zelto {
namespace {

constexpr size_t kMaxPieceBytes = 4;

bool IsWordByte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_';
}

/// The length of the UTF-8 character that starts with `byte`; a stray byte stands alone.
size_t CharacterLength(unsigned char byte) {
    if (byte >= 0xF0 && byte < 0xF8) return 4;
    if (byte >= 0xE0) return byte < 0xF0 ? 3 : 1;
    if (byte >= 0xC0) return 2;
    return 1;
}

// "ab" gives 0x6261. The unused high bytes stay zero, which is how Decode finds the length, so a
// NUL inside a longer piece could be lost.
TokenEncoding::Token Pack(std::string_view piece) {
    TokenEncoding::Token token = 0;
    for (size_t i = 0; i < piece.size(); ++i)
        token |= static_cast<TokenEncoding::Token>(static_cast<unsigned char>(piece[i])) << (8 * i);
    return token;
}

}  // namespace

Error TokenEncoding::GetEncoding(const TokenEncoding*& encoding, std::string_view name) {
    static const TokenEncoding kDefault;
    if (!name.empty() && name != "words4") return Error::kCommandUnavailable;
    encoding = &kDefault;
    return {};
}

std::vector<TokenEncoding::Token> TokenEncoding::Encode(std::string_view utf8) const {
    std::vector<Token> tokens;
    tokens.reserve(utf8.size() / 3 + 1);
    size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        size_t end = at + 1;
        // Of two spaces before a word, the first stands alone and the second joins the word.
        if (IsWordByte(byte) || (byte == ' ' && end < utf8.size() && IsWordByte(utf8[end]))) {
            while (end < utf8.size() && IsWordByte(static_cast<unsigned char>(utf8[end]))) ++end;
        } else {
            // A NUL byte, whose token is 0, is never part of a longer piece.
            const size_t last = std::min(utf8.size(), at + CharacterLength(byte));
            while (byte != 0 && end < last && utf8[end] != '\0') ++end;
        }
        for (; at < end; at += kMaxPieceBytes)
            tokens.push_back(Pack(utf8.substr(at, std::min(kMaxPieceBytes, end - at))));
        // The loop steps by four and may pass the end: " hello" at 0 gives " hel" and "lo" and
        // leaves `at` at 8, so it is set back to 6.
        at = end;
    }
    return tokens;
}

std::string TokenEncoding::Decode(const std::vector<Token>& tokens, size_t count) const {
    std::string text;
    count = std::min(count, tokens.size());
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        Token token = tokens[i];
        // Zero stands for a single NUL, for which the loop below would write nothing.
        if (token == 0) {
            text.push_back('\0');
            continue;
        }
        for (; token != 0; token >>= 8) text.push_back(static_cast<char>(token & 0xFF));
    }
    return text;
}

}  // namespace Zelto
