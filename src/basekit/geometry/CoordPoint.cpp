/*
 * Measures how far a point is from another point or from a segment, and prints points.
 */
#include "basekit/geometry/CoordPoint.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Zelto {

Coord CoordPoint::Distance(CoordPoint other) const {
    return std::hypot((other.x - x).AsDouble(), (other.y - y).AsDouble());
}

bool CoordPoint::NearLine(CoordPoint from, CoordPoint to, Coord tolerance) const {
    const CoordPoint line = to - from;
    const CoordPoint offset = *this - from;
    // The fraction of the way along the segment, clamped below to its ends. If both ends coincide,
    // 0 / 0 gives 0 and the distance to `from` counts.
    const Coord projected = (offset.x * line.x + offset.y * line.y) / (line.x * line.x + line.y * line.y);
    const Coord along = std::clamp(projected, Coord::kZero, Coord::kOne);
    return offset.Distance({line.x * along, line.y * along}) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, CoordPoint point) {
    return out << '(' << point.x << ", " << point.y << ')';
}

}  // namespace Zelto
