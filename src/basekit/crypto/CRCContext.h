#pragma once

#include <array>
#include <cstdint>

#include "basekit/crypto/HashDigest.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// A 16-byte check value. It detects change, not forgery.
struct CRC {
    std::array<uint8_t, 16> bytes{};

    /// Upper-case hexadecimal digits, two for each byte.
    unistring ConvertDataToBase16String() const;
    static unistring ConvertDataToBase16String(const void* data, size_t length);

    bool operator==(const CRC&) const = default;
};

/// Computes a `CRC` piece by piece. The values are stored, so the method (MD5) never changes.
class CRCContext {
public:
    void Update(const void* bytes, size_t length) { mDigest.Update(bytes, length); }
    /// Feeds the code units, low byte first.
    void Update(const unistring& text);
    /// Gives the value and starts again.
    CRC Finalize();

private:
    HashDigest mDigest{HashDigest::Algorithm::kMD5};
};

}  // namespace Zelto
