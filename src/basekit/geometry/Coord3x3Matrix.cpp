/*
 * Builds affine transformations and composes, inverts and applies them. A matrix is two column
 * vectors and an offset; Combine does the linear part throughout, and the offset is dealt with
 * separately.
 */
#include "basekit/geometry/Coord3x3Matrix.h"

#include <cmath>
#include <numbers>

namespace Zelto {
namespace {

// Sums the columns x and y by weight: {2, 0} and {0, 3} with weights {4, 5} give {8, 15}.
CoordPoint Combine(CoordPoint x, CoordPoint y, CoordPoint weights) {
    return {x.x * weights.x + y.x * weights.y, x.y * weights.x + y.y * weights.y};
}

}  // namespace

Coord3x3Matrix Coord3x3Matrix::CreateAffineScale(Coord x, Coord y) {
    Coord3x3Matrix matrix;
    matrix.mX.x = x;
    matrix.mY.y = y;
    return matrix;
}

Coord3x3Matrix Coord3x3Matrix::CreateAffineTranslation(CoordPoint offset) {
    Coord3x3Matrix matrix;
    matrix.mOffset = offset;
    return matrix;
}

Coord3x3Matrix Coord3x3Matrix::CreateAffineRotation(Coord degrees) {
    const double radians = degrees.AsDouble() * std::numbers::pi / 180;
    Coord cosine = std::cos(radians);
    Coord sine = std::sin(radians);
    // The computed cosine of 90 degrees is a tiny number rather than 0, so quarter turns are
    // rounded to -1, 0 or 1.
    if (std::fmod(degrees.AsDouble(), 90) == 0) {
        cosine.RoundToInt();
        sine.RoundToInt();
    }
    Coord3x3Matrix matrix;
    matrix.mX = {cosine, sine};
    matrix.mY = {-sine, cosine};
    return matrix;
}

Coord3x3Matrix Coord3x3Matrix::Inverse() const {
    Coord3x3Matrix inverse;
    const Coord determinant = mX.x * mY.y - mY.x * mX.y;
    if (determinant.IsZero()) return inverse;
    inverse.mX = {mY.y / determinant, -mX.y / determinant};
    inverse.mY = {-mY.x / determinant, mX.x / determinant};
    // The offset has to be undone in the inverted scale: doubling and then moving by 6 is undone
    // by halving and moving by -3.
    inverse.mOffset = -Combine(inverse.mX, inverse.mY, mOffset);
    return inverse;
}

CoordPoint Coord3x3Matrix::Transform(CoordPoint point) const { return Combine(mX, mY, point) + mOffset; }

Coord3x3Matrix Coord3x3Matrix::operator*(const Coord3x3Matrix& other) const {
    Coord3x3Matrix product;
    // The columns are directions and must not pick up this matrix's offset; the other offset is a
    // point and does.
    product.mX = Combine(mX, mY, other.mX);
    product.mY = Combine(mX, mY, other.mY);
    product.mOffset = Transform(other.mOffset);
    return product;
}

}  // namespace Zelto
