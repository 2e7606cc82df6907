#pragma once

#include "basekit/geometry/Coord.h"

namespace Zelto {

/// A width and a height.
struct CoordSize {
    Coord width;
    Coord height;

    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    friend constexpr bool operator==(CoordSize, CoordSize) = default;
};

std::ostream& operator<<(std::ostream& out, CoordSize size);

}  // namespace Zelto
