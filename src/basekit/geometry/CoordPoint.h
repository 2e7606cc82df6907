#pragma once

#include "basekit/geometry/Coord.h"

namespace Zelto {

/// A point or an offset. The vertical axis grows downwards.
struct CoordPoint {
    Coord x;
    Coord y;

    /// Rise over run of the line through both points; 0 for a vertical line.
    constexpr Coord Slope(CoordPoint other) const { return (other.y - y) / (other.x - x); }
    Coord Distance(CoordPoint other) const;
    /// Whether the point is at most `tolerance` away from the segment.
    bool NearLine(CoordPoint from, CoordPoint to, Coord tolerance) const;

    constexpr CoordPoint operator-() const { return {-x, -y}; }
    friend constexpr CoordPoint operator+(CoordPoint a, CoordPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr CoordPoint operator-(CoordPoint a, CoordPoint b) { return {a.x - b.x, a.y - b.y}; }
    constexpr CoordPoint& operator+=(CoordPoint other) { return *this = *this + other; }
    constexpr CoordPoint& operator-=(CoordPoint other) { return *this = *this - other; }
    friend constexpr bool operator==(CoordPoint, CoordPoint) = default;
};

std::ostream& operator<<(std::ostream& out, CoordPoint point);

}  // namespace Zelto
