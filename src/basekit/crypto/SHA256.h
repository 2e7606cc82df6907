#pragma once

#include <array>
#include <cstdint>

#include "basekit/crypto/HashDigest.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// A SHA-256 digest.
struct SHA256 {
    std::array<uint8_t, 32> bytes{};

    /// 64 upper-case hexadecimal digits.
    unistring ConvertToHex() const;
    /// False, changing nothing, for any text but 64 hexadecimal digits.
    bool SetFromHex(const unistring& text);

    bool operator==(const SHA256&) const = default;
};

/// Computes a `SHA256` piece by piece.
class SHA256Context {
public:
    void Update(const void* bytes, size_t length) { mDigest.Update(bytes, length); }
    /// Feeds the text as UTF-8.
    void Update(const unistring& text);
    /// Gives the digest and starts again.
    SHA256 Finalize();

private:
    HashDigest mDigest{HashDigest::Algorithm::kSHA256};
};

}  // namespace Zelto
