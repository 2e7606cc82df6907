/*
 * Checks coordinates, rectangles, matrices and points against results worked out by hand, with
 * weight on the limits: overflow, empty sizes, shared edges and lines without length.
 */
#include <gtest/gtest.h>

#include "basekit/geometry/Coord3x3Matrix.h"
#include "basekit/geometry/CoordRect.h"

namespace Zelto {
namespace {

TEST(CoordTest, RoundsAnyValue) {
    // Halves go away from zero.
    EXPECT_EQ(Coord(-2.5).Rounded(), -3);
    EXPECT_EQ((Coord(3000) / 0.000001).RoundToInt().AsLongLong(), 3'000'000'000);
    EXPECT_EQ(Coord(12.50000004).RoundToMultiple(0.0000001), 12.5);
    EXPECT_EQ(Coord(17).RoundToMultiple(5), 15);
    // Values out of range stop at the type's limit; NaN and a division by zero give 0.
    EXPECT_EQ(Coord(INFINITY).AsShort(), INT16_MAX);
    EXPECT_EQ(Coord(-1e300).AsLongLong(), INT64_MIN);
    EXPECT_EQ(Coord(NAN).AsInt(), 0);
    EXPECT_EQ(Coord(1) / 0, 0);
}

TEST(CoordRectTest, InsetsUnitesAndIntersects) {
    EXPECT_EQ(CoordRect(0, 0, 100, 40).Inset(4, 8, 4, 6), CoordRect(4, 8, 92, 26));
    // The zero rectangle adds nothing, but one without height still counts: x runs from 3 to 12, y
    // from 4 to 12.
    EXPECT_EQ(CoordRect::kZero.Union({3, 4, 5, 0}).Union({10, 10, 2, 2}), CoordRect(3, 4, 9, 8));
    // A negative width reaches left, from 15 to 5.
    EXPECT_EQ(CoordRect(0, 0, 10, 10).Intersection({15, 5, -10, 20}), CoordRect(5, 5, 5, 5));
    EXPECT_FALSE(CoordRect(0, 0, 10, 10).Intersects({10, 0, 5, 5}));
}

TEST(CoordRectTest, RotatesAndTransforms) {
    const CoordRect rect(10, 20, 100, 40);
    EXPECT_EQ(rect.GetRotatedBounds(270, rect.Center()), CoordRect(40, -10, 40, 100));
    EXPECT_EQ(rect.GetRotatedBounds(90, {}), CoordRect(-60, 10, 40, 100));
    // The right factor acts first: (10 + 1) * 2 = 22.
    const auto matrix = Coord3x3Matrix::CreateAffineScale(2) * Coord3x3Matrix::CreateAffineTranslation({1, 2});
    const CoordRect moved = rect.BoundingRectUnderTransformation(matrix);
    EXPECT_EQ(moved, CoordRect(22, 44, 200, 80));
    EXPECT_EQ(moved.BoundingRectUnderTransformation(matrix.Inverse()), rect);
}

TEST(CoordRectTest, HitTests) {
    EXPECT_TRUE(CoordRect(0, 0, 100, 40).OvalContains({98, 20}));
    EXPECT_FALSE(CoordRect(0, 0, 100, 40).OvalContains({5, 5}));
    EXPECT_TRUE((CoordPoint{5, 7}).NearLine({0, 0}, {10, 10}, 2));
    // The point lies on the line's extension, about 4.2 beyond its end.
    EXPECT_FALSE((CoordPoint{13, 13}).NearLine({0, 0}, {10, 10}, 2));
    EXPECT_TRUE((CoordPoint{3, 4}).NearLine({}, {}, 5));
}

}  // namespace
}  // namespace Zelto
