#pragma once

#include <cstdint>

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// An alignment line of layout design. What its values mean is up to the host.
struct TGuide {
    using TGuideFlags = uint32_t;

    /// Only the low byte is stored.
    int32_t kind = 1;
    TGuideFlags flags = 0;
    uint64_t position = 0;

    bool HasFlag(TGuideFlags mask) const { return (flags & mask) != 0; }
    void SetFlag(TGuideFlags flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

    /// Each tells whether the stream is still good. A failed read leaves the guide as it was.
    bool Read(SwapIStream& in);
    bool Write(SwapOStream& out) const;

    bool operator==(const TGuide&) const = default;
};

}  // namespace Zelto
