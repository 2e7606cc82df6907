#pragma once

#include "basekit/geometry/CoordRect.h"
#include "engine/layout/guides/GuideList.h"
#include "engine/session/WindowTypes.h"

namespace Zelto {

class HBAbstractKey;
class HBPosition;
class SwapIStream;
class SwapOStream;

// The layout editor gives these their meanings.
using GridFlags = uint32_t;
using GuideFlags = uint32_t;
using TRulerUnits = uint8_t;

/// The grid of layout mode.
struct GridState {
    GridFlags flags;
    /// In points.
    float majorSpacing;
    uint16_t minorSteps;
    TRulerUnits units;

    GridState() { Initialize(); }
    /// A centimetre or an inch, as the system measures.
    void Initialize();
    /// False, with nothing changed, on a stream that has failed. Spacing and steps are raised to at least 1.
    bool Read(SwapIStream& in);
    void Write(SwapOStream& out) const;
    void SetFlag(GridFlags mask, bool on) { flags = on ? flags | mask : flags & ~mask; }
};

struct GuideState {
    static constexpr GuideFlags kDefaultFlags = 0xF;

    GuideFlags flags = kDefaultFlags;

    void Initialize() { *this = {}; }
    bool Read(SwapIStream& in);
    void Write(SwapOStream& out) const;
    void SetFlag(GuideFlags mask, bool on) { flags = on ? flags | mask : flags & ~mask; }
};

/// What a file remembers of its last window. The rectangles and `hostByte` are the application's.
struct WindowState {
    CoordRect firstRect;
    CoordRect secondRect;
    TStateFlags flags = WindowFlag::kDefault;
    uint8_t hostByte = 2;
    GridState grid;
    GuideState guideState;
    GuideList guides;
    TExtendedStateFlags extendedFlags = WindowExtendedFlag::kMenubarVisible;

    void Initialize() { *this = {}; }
    void InitalizeExtendedFlags() { extendedFlags = WindowExtendedFlag::kMenubarVisible; }
    /// A missing or short record gives the defaults and false. Only the extended flags may be absent.
    bool Read(const HBPosition& position, const HBAbstractKey& key);
    void Write(HBPosition& position, const HBAbstractKey& key) const;
    void SetFlag(TStateFlags mask, bool on) { flags = on ? flags | mask : flags & ~mask; }
    void SetExtendedFlag(TExtendedStateFlags mask, bool on) {
        extendedFlags = on ? extendedFlags | mask : extendedFlags & ~mask;
    }
};

}  // namespace Zelto
