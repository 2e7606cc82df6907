/*
 * Moves, tests, combines and transforms rectangles held as an origin and a size. Intersection and
 * Union normalize both inputs first, so a negative size still counts as area there, while Contains
 * compares the edges as stored. Results worked out as edges go back through FromEdges.
 */
#include "basekit/geometry/CoordRect.h"

#include "basekit/geometry/Coord3x3Matrix.h"

#include <algorithm>
#include <ostream>

namespace Zelto {

CoordRect& CoordRect::Offset(Coord dx, Coord dy) {
    left += dx;
    top += dy;
    return *this;
}

CoordRect& CoordRect::Inset(Coord byLeft, Coord byTop, Coord byRight, Coord byBottom) {
    // Nothing stops the size from passing zero: a width of 10 inset by 6 on both sides becomes -2.
    width -= byLeft + byRight;
    height -= byTop + byBottom;
    return Offset(byLeft, byTop);
}

CoordRect CoordRect::Normalized() const {
    // With left 10 and width -4, Right() is 6, so the result starts at 6 and is 4 wide.
    return {std::min(left, Right()), std::min(top, Bottom()), width.Abs(), height.Abs()};
}

bool CoordRect::Contains(CoordPoint point) const {
    return point.x >= left && point.x < Right() && point.y >= top && point.y < Bottom();
}

bool CoordRect::Contains(const CoordRect& other) const {
    return other.left >= left && other.Right() <= Right() && other.top >= top && other.Bottom() <= Bottom();
}

bool CoordRect::OvalContains(CoordPoint point) const {
    if (width.IsZero() || height.IsZero()) return false;
    const CoordPoint offset = point - Center();
    // Scales the oval to the unit circle: at a width of 10, a point 5 to the right of the center
    // gives x = 1, on the rim, which counts as inside.
    const Coord x = 2 * offset.x / width;
    const Coord y = 2 * offset.y / height;
    return x * x + y * y <= 1;
}

bool CoordRect::Intersects(const CoordRect& other) const { return !Intersection(other).IsEmpty(); }

CoordRect CoordRect::Intersection(const CoordRect& other) const {
    const CoordRect a = Normalized();
    const CoordRect b = other.Normalized();
    // For rectangles that lie apart, the greater left or top edge is past the smaller right or
    // bottom one, which gives a negative size. Touching edges give 0, which is empty too.
    const CoordRect shared = FromEdges(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.Right(), b.Right()),
                                       std::min(a.Bottom(), b.Bottom()));
    return shared.IsEmpty() ? kZero : shared;
}

CoordRect CoordRect::Union(const CoordRect& other) const {
    const CoordRect a = Normalized();
    const CoordRect b = other.Normalized();
    // Only exact kZero is skipped; an empty rectangle elsewhere, such as {5, 5, 0, 0}, still
    // stretches the result.
    if (a == kZero) return b;
    if (b == kZero) return a;
    return FromEdges(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.Right(), b.Right()),
                     std::max(a.Bottom(), b.Bottom()));
}

CoordRect CoordRect::GetRotatedBounds(Coord degrees, CoordPoint center) const {
    // The matrix turns about the origin, so `center` is moved there first and back afterwards.
    const CoordRect centered(Origin() - center, Size());
    return centered.BoundingRectUnderTransformation(Coord3x3Matrix::CreateAffineRotation(degrees)).Offset(center);
}

CoordRect CoordRect::BoundingRectUnderTransformation(const Coord3x3Matrix& matrix) const {
    const CoordPoint a = matrix.Transform({left, top});
    const CoordPoint b = matrix.Transform({Right(), top});
    const CoordPoint c = matrix.Transform({left, Bottom()});
    const CoordPoint d = matrix.Transform({Right(), Bottom()});
    const auto [minX, maxX] = std::minmax({a.x, b.x, c.x, d.x});
    const auto [minY, maxY] = std::minmax({a.y, b.y, c.y, d.y});
    return FromEdges(minX, minY, maxX, maxY);
}

std::ostream& operator<<(std::ostream& out, const CoordRect& rect) {
    return out << rect.Origin() << ' ' << rect.Size();
}

}  // namespace Zelto
