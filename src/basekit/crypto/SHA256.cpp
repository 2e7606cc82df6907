/*
 * Converts SHA-256 digests to and from hexadecimal and fits the running digest into 32 bytes.
 */
#include "basekit/crypto/SHA256.h"

#include <algorithm>

#include "basekit/crypto/CRCContext.h"
#include "basekit/crypto/ConversionUtils.h"

namespace Zelto {

unistring SHA256::ConvertToHex() const { return CRC::ConvertDataToBase16String(bytes.data(), bytes.size()); }

bool SHA256::SetFromHex(const unistring& text) {
    std::string parsed;
    // Parsing goes into a separate string, so a bad digit or a wrong length leaves the old digest
    // untouched.
    if (!ConversionUtils::ConvertFromHex(text.ToUTF8(), parsed) || parsed.size() != bytes.size()) return false;
    std::ranges::copy(parsed, bytes.begin());
    return true;
}

void SHA256Context::Update(const unistring& text) { mDigest.Update(text.ToUTF8()); }

SHA256 SHA256Context::Finalize() {
    SHA256 digest;
    std::ranges::copy(mDigest.Finalize(), digest.bytes.begin());
    return digest;
}

}  // namespace Zelto
