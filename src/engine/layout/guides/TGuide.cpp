/*
 * Stores a guide as its kind byte, flags and position.
 */
#include "engine/layout/guides/TGuide.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

bool TGuide::Read(SwapIStream& in) {
    // Braced initialisers are evaluated from left to right, which keeps the reads in stored order.
    const TGuide stored{in.Read<uint8_t>(), in.Read<TGuideFlags>(), in.Read<uint64_t>()};
    if (in) *this = stored;
    return in.IsGood();
}

bool TGuide::Write(SwapOStream& out) const { return (out << static_cast<uint8_t>(kind) << flags << position).IsGood(); }

}  // namespace Zelto
