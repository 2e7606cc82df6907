#pragma once

#include "basekit/geometry/Coord.h"
#include "basekit/geometry/CoordPoint.h"

namespace Zelto {

/// An affine transformation of the plane; the identity by default. Points are column vectors, so `a * b` applies `b`
/// first.
class Coord3x3Matrix {
public:
    static Coord3x3Matrix CreateAffineScale(Coord scale) { return CreateAffineScale(scale, scale); }
    static Coord3x3Matrix CreateAffineScale(Coord x, Coord y);
    static Coord3x3Matrix CreateAffineTranslation(CoordPoint offset);
    /// Clockwise on the screen, about the origin; exact for quarter turns.
    static Coord3x3Matrix CreateAffineRotation(Coord degrees);

    /// A transformation that flattens the plane has none, and gives the identity.
    [[nodiscard]] Coord3x3Matrix Inverse() const;
    CoordPoint Transform(CoordPoint point) const;

    Coord3x3Matrix operator*(const Coord3x3Matrix& other) const;
    friend bool operator==(const Coord3x3Matrix&, const Coord3x3Matrix&) = default;

private:
    // The images of the two unit vectors and of the origin. The third row is always 0 0 1.
    CoordPoint mX{1, 0};
    CoordPoint mY{0, 1};
    CoordPoint mOffset;
};

}  // namespace Zelto
