#pragma once

#include "basekit/geometry/Coord.h"
#include "basekit/geometry/CoordPoint.h"
#include "basekit/geometry/CoordSize.h"

namespace Zelto {

class Coord3x3Matrix;

/// A rectangle as its origin and size. A negative size is kept as given; equality is exact.
struct CoordRect {
    Coord left;
    Coord top;
    Coord width;
    Coord height;

    constexpr CoordRect() = default;
    constexpr CoordRect(Coord x, Coord y, Coord w, Coord h) : left(x), top(y), width(w), height(h) {}
    constexpr CoordRect(CoordPoint origin, CoordSize size) : CoordRect(origin.x, origin.y, size.width, size.height) {}
    static constexpr CoordRect FromEdges(Coord left, Coord top, Coord right, Coord bottom) {
        return {left, top, right - left, bottom - top};
    }

    constexpr Coord Right() const { return left + width; }
    constexpr Coord Bottom() const { return top + height; }
    constexpr CoordPoint Origin() const { return {left, top}; }
    constexpr CoordSize Size() const { return {width, height}; }
    constexpr CoordPoint Center() const { return {left + width / 2, top + height / 2}; }
    /// Whether it has no area.
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Each moves one edge and leaves the opposite one where it is.
    void SetLeftEdge(Coord edge) { *this = FromEdges(edge, top, Right(), Bottom()); }
    void SetTopEdge(Coord edge) { *this = FromEdges(left, edge, Right(), Bottom()); }
    void SetRight(Coord edge) { width = edge - left; }
    void SetBottom(Coord edge) { height = edge - top; }

    CoordRect& Offset(Coord dx, Coord dy);
    CoordRect& Offset(CoordPoint by) { return Offset(by.x, by.y); }
    /// Moves each edge inward; negative amounts move it outward.
    CoordRect& Inset(Coord byLeft, Coord byTop, Coord byRight, Coord byBottom);
    CoordRect& Inset(Coord dx, Coord dy) { return Inset(dx, dy, dx, dy); }
    /// The same area with a size that is not negative.
    CoordRect Normalized() const;

    /// The left and top edges are inside, the right and bottom edges are not.
    bool Contains(CoordPoint point) const;
    bool Contains(const CoordRect& other) const;
    /// Whether the point is inside the inscribed oval.
    bool OvalContains(CoordPoint point) const;
    /// Whether the two share some area.
    bool Intersects(const CoordRect& other) const;
    /// The shared area, or kZero.
    [[nodiscard]] CoordRect Intersection(const CoordRect& other) const;
    /// The smallest rectangle around both. kZero adds nothing, so a union of many can start from it.
    [[nodiscard]] CoordRect Union(const CoordRect& other) const;

    /// The bounds of the rectangle turned clockwise about `center`; exact for quarter turns.
    [[nodiscard]] CoordRect GetRotatedBounds(Coord degrees, CoordPoint center) const;
    [[nodiscard]] CoordRect BoundingRectUnderTransformation(const Coord3x3Matrix& matrix) const;

    friend constexpr bool operator==(const CoordRect&, const CoordRect&) = default;

    static const CoordRect kZero;
};

inline constexpr CoordRect CoordRect::kZero{};

std::ostream& operator<<(std::ostream& out, const CoordRect& rect);

}  // namespace Zelto
