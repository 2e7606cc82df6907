// The angle of a linear gradient, and where its points lie on the gradient line.

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/style/values/background/Gradient.h"

namespace TFStyle {
namespace {

using Zelto::Coord;
using Zelto::CoordPoint;

// The box counts as a square of 100 by 100, so coordinates are percentages, with y growing
// downwards.
constexpr double kSide = 100;
constexpr double kHalf = kSide / 2;
constexpr CoordPoint kCenter{kHalf, kHalf};

/// How far from the top or left edge a horizontal or vertical gradient runs.
constexpr double kAxisOffset = 25;
constexpr double kTolerance = 0.0001;

struct Segment {
    CoordPoint start;
    CoordPoint end;
};

CoordPoint PointOf(const Coordinate& coordinate) { return {coordinate.x.value, coordinate.y.value}; }
CoordPoint Scaled(CoordPoint point, Coord factor) { return {point.x * factor, point.y * factor}; }

BackgroundPosition PositionOf(CoordPoint point) {
    return BackgroundPosition::At(Coordinate::Percent(point.x.AsDouble(), point.y.AsDouble()));
}

/// Changes the numbers and keeps the units.
void MoveTo(BackgroundPosition& position, CoordPoint point) {
    position.coord.x.value = point.x.AsDouble();
    position.coord.y.value = point.y.AsDouble();
}

bool Near(CoordPoint a, CoordPoint b) { return (a.x - b.x).Abs() < kTolerance && (a.y - b.y).Abs() < kTolerance; }

/// The segment through the box at `angle` whose ends are level with two opposite corners.
Segment SpanOfBox(double angle) {
    // Taking off one turn is enough for `GetAngle`, whose results run from 0 to 360.
    if (angle >= 360) angle -= 360;
    double slope = std::tan(angle * std::numbers::pi / 180);
    if (slope == 0) return {{0, kAxisOffset}, {kSide, kAxisOffset}};
    // The tangent of 180 degrees comes out as a tiny number rather than 0, and that of 90 or 270
    // as a huge one, so these angles are compared directly.
    if (angle == 180) return {{kSide, kAxisOffset}, {0, kAxisOffset}};
    if (angle == 270) return {{kAxisOffset, 0}, {kAxisOffset, kSide}};
    if (angle == 90) return {{kAxisOffset, kSide}, {kAxisOffset, 0}};

    // The tangent of a diagonal comes out a little low.
    for (double diagonal : {1.0, -1.0}) {
        if (slope > diagonal - kTolerance && slope < diagonal) slope = diagonal;
    }
    const bool rising = (angle >= 0 && angle <= 90) || (angle >= 180 && angle <= 270);
    // The horizontal distance from the centre to where the gradient line meets the perpendicular
    // from a corner. At 45 degrees the slope is 1 and the reach (50 + 50) / 2 = 50, giving (0,
    // 100) to (100, 0). At 30 degrees it is about 59.15, so the ends lie outside the box.
    const double reach = (kHalf / slope + (rising ? kHalf : -kHalf)) / (1 / slope + slope);
    const CoordPoint offset{reach, -slope * reach};
    // `reach` is positive for rising and falling lines alike, so the direction has to come from
    // the angle.
    const bool leftwards = angle > 90 && angle <= 270;
    return leftwards ? Segment{kCenter + offset, kCenter - offset} : Segment{kCenter - offset, kCenter + offset};
}

/// The corner of the box from which a slanted gradient comes.
CoordPoint CornerBehind(CoordPoint direction) {
    if (direction.x > 0 && direction.y > 0) return {0, 0};
    if (direction.x > 0 && direction.y < 0) return {0, kSide};
    if (direction.x < 0 && direction.y > 0) return {kSide, 0};
    return {kSide, kSide};
}

bool HasNoNumbers(const Coordinate& point) {
    const auto blank = [](const Length& length) { return length.value == 0 && length.unit == UnitValue::kNone; };
    return blank(point.x) && blank(point.y);
}

}  // namespace

double Gradient::GetAngle() const {
    if (type != GradientType::kLinear) return 0;
    const CoordPoint back = PointOf(startPos) - PointOf(endPos);
    // Subtracting the angle of the backward vector from 180 allows for the downward y axis: (0,
    // 100) to (100, 0) gives the vector (-100, 100), 135 degrees, and so 45. Two equal points give
    // 180.
    return 180 - std::atan2(back.y.AsDouble(), back.x.AsDouble()) * 180 / std::numbers::pi;
}

void Gradient::GetNormalizedAnglePositions(double angle, BackgroundPosition& start, BackgroundPosition& end) const {
    if (type != GradientType::kLinear) return;
    const Segment span = SpanOfBox(angle);
    start = PositionOf(span.start);
    end = PositionOf(span.end);
}

bool Gradient::IsDefaultNormalizedAnglePositions(double angle, const Coordinate& start, const Coordinate& end) const {
    const Segment span = type == GradientType::kLinear ? SpanOfBox(angle) : Segment{};
    return Near(span.start, PointOf(start)) && Near(span.end, PointOf(end));
}

void Gradient::SetAngle(double angle) {
    // The old points and whether they spanned the box have to be noted before the normalizing call
    // overwrites both positions.
    const Segment old{PointOf(startPos), PointOf(endPos)};
    const bool spannedBox = IsDefaultNormalizedAnglePositions(GetAngle(), startPos, endPos);
    GetNormalizedAnglePositions(angle, startPos, endPos);
    if (spannedBox) return;

    const CoordPoint middle = old.start + Scaled(old.end - old.start, 0.5);
    const Coord half = old.start.Distance(old.end) / 2;
    // The spans for these four angles run beside the centre, at `kAxisOffset`, so scaling them
    // around `kCenter` would shift the gradient. One from (20, 50) to (60, 50), turned to 90,
    // becomes (40, 70) to (40, 30).
    const std::pair<double, CoordPoint> axes[] = {
        {0, {half, 0}}, {90, {0, -half}}, {180, {-half, 0}}, {270, {0, half}}};
    for (const auto& [axisAngle, offset] : axes) {
        if (angle != axisAngle) continue;
        MoveTo(startPos, middle - offset);
        MoveTo(endPos, middle + offset);
        return;
    }
    const Segment span{PointOf(startPos), PointOf(endPos)};
    // Brings the span to the old length: a half of 20 against one of about 70.71 at 45 degrees
    // gives a scale of about 0.283.
    const Coord scale = half / (span.start.Distance(span.end) / 2);
    MoveTo(startPos, middle + Scaled(span.start - kCenter, scale));
    MoveTo(endPos, middle + Scaled(span.end - kCenter, scale));
}

double Gradient::CalculateStartAndEndPoints(double& start, double& end) {
    // Only `coord` is looked at, not the percentages a keyword stands for. Stops at 0 and 1 then
    // give a line from (0, 0) to (0, 100).
    if (HasNoNumbers(startPos.coord) && HasNoNumbers(endPos.coord) && !colorStops.empty()) {
        startPos = PositionOf({0, colorStops.front().position * kSide});
        endPos = PositionOf({0, colorStops.back().position * kSide});
    }
    CoordPoint from = PointOf(startPos.coord);
    CoordPoint to = PointOf(endPos.coord);

    // Vertical and horizontal gradients are measured along one side of the box; a vertical one has
    // no finite slope for the projection below.
    if (startPos.coord.x == endPos.coord.x) {
        start = from.y.AsDouble() / kSide;
        end = to.y.AsDouble() / kSide;
    } else if (startPos.coord.y == endPos.coord.y) {
        start = from.x.AsDouble() / kSide;
        end = to.x.AsDouble() / kSide;
    } else {
        const Coord slope = from.Slope(to);
        const auto project = [slope](CoordPoint point) {
            return FindNearestPointAlongALineClosetToPoint(slope, kHalf - kHalf * slope, point);
        };
        // The gradient line runs through the centre, from the projection of the corner behind it
        // to that of the opposite corner. For points (25, 25) and (75, 75) it goes from (0, 0) to
        // (100, 100), so the fractions are 0.25 and 0.75.
        const CoordPoint corner = CornerBehind(to - from);
        const CoordPoint lineStart = project(corner);
        const Coord lineLength = lineStart.Distance(project(CoordPoint{kSide, kSide} - corner));
        from = project(from);
        to = project(to);
        start = (lineStart.Distance(from) / lineLength).AsDouble();
        end = (lineStart.Distance(to) / lineLength).AsDouble();
    }
    return from.Distance(to).AsDouble() / kSide;
}

CoordPoint Gradient::FindNearestPointAlongALineClosetToPoint(Coord slope, Coord intercept, CoordPoint point) {
    // At least 1, so the divisions below never meet a zero. With slope 1 and intercept 0, (100, 0)
    // is projected to (50, 50).
    const Coord divisor = slope * slope + 1;
    return {(point.x + slope * point.y - slope * intercept) / divisor,
            (slope * point.x + slope * slope * point.y + intercept) / divisor};
}

}  // namespace TFStyle
