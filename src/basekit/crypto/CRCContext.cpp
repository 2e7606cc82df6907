/*
 * Fits the running MD5 digest into a fixed 16-byte value and writes bytes as hexadecimal.
 */
#include "basekit/crypto/CRCContext.h"

#include <algorithm>
#include <bit>

#include "basekit/crypto/ConversionUtils.h"

namespace Zelto {

unistring CRC::ConvertDataToBase16String() const { return ConvertDataToBase16String(bytes.data(), bytes.size()); }

unistring CRC::ConvertDataToBase16String(const void* data, size_t length) {
    return unistring(ConversionUtils::ConvertToHex({static_cast<const char*>(data), length}));
}

void CRCContext::Update(const unistring& text) {
    // The code units are hashed as they lie in memory, so another byte order would give other
    // values for the same text.
    static_assert(std::endian::native == std::endian::little);
    Update(text.data(), text.size() * sizeof(char16_t));
}

CRC CRCContext::Finalize() {
    CRC value;
    std::ranges::copy(mDigest.Finalize(), value.bytes.begin());
    return value;
}

}  // namespace Zelto
