#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"

namespace Zelto {

/// Cuts UTF-8 text into tokens of the size that language models count, and joins them again. A token is a piece of at
/// most four bytes that never splits a character: a word and the one space before it make pieces of up to four bytes,
/// and every other character is a piece of its own. The number of a token holds its bytes, the first in the lowest
/// byte, so that any prefix of the tokens decodes to a prefix of the text. Thread-safe.
class TokenEncoding {
public:
    using Token = uint32_t;

    /// The encoding of the given name; kCommandUnavailable for one that is not known here. An empty name is the
    /// default.
    static Error GetEncoding(const TokenEncoding*& encoding, std::string_view name = {});

    std::vector<Token> Encode(std::string_view utf8) const;
    /// The text of the first `count` tokens.
    std::string Decode(const std::vector<Token>& tokens, size_t count) const;

private:
    TokenEncoding() = default;
};

}  // namespace Zelto
