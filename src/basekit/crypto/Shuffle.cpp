/*
 * Splits each byte into two halves, masked by output position: the low halves fill the first half
 * of the output, the high halves the second.
 */
#include "basekit/crypto/Shuffle.h"

#include <cstdint>

namespace Zelto {
namespace {

/// The mask of the output byte at a position. Documents hold the result, so it never changes.
uint8_t MaskAt(size_t position) { return static_cast<uint8_t>(position * 167 + 91); }

}  // namespace

size_t Encrypt_ShuffleExpand(void* out, size_t outSize, const void* in, size_t inSize) {
    // Halving outSize avoids the overflow that doubling inSize could cause.
    if (inSize > outSize / 2) return 0;
    const auto* plain = static_cast<const uint8_t*>(in);
    auto* scrambled = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < inSize; ++i) {
        // The single byte 0x41 gives 1 ^ 91 = 90, then 4 ^ 2 = 6.
        scrambled[i] = (plain[i] & 15) ^ MaskAt(i);
        scrambled[inSize + i] = (plain[i] >> 4) ^ MaskAt(inSize + i);
    }
    return 2 * inSize;
}

size_t Encrypt_ShuffleCondense(void* out, size_t outSize, const void* in, size_t inSize) {
    const size_t length = inSize / 2;
    if (inSize % 2 != 0 || length > outSize) return 0;
    const auto* scrambled = static_cast<const uint8_t*>(in);
    auto* plain = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t low = scrambled[i] ^ MaskAt(i);
        const uint8_t high = scrambled[length + i] ^ MaskAt(length + i);
        // An unmasked half must fit in four bits. Bytes before the bad one are already in the
        // output by then.
        if ((low | high) > 15) return 0;
        plain[i] = high << 4 | low;
    }
    return length;
}

}  // namespace Zelto
