/*
 * Rounds coordinates and converts them to whole numbers, with one clamping template behind the
 * integer conversions.
 */
#include "basekit/geometry/Coord.h"

#include "basekit/text/unistring.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace Zelto {
namespace {

template <class Integer>
Integer Nearest(double value) {
    using Limits = std::numeric_limits<Integer>;
    // Casting a double outside the integer's range is undefined, so these cases return first. The
    // largest int64_t becomes 2^63 as a double, hence >= and not >.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<Integer>(std::round(value));
}

}  // namespace

int16_t Coord::AsShort() const { return Nearest<int16_t>(mValue); }

int32_t Coord::AsInt() const { return Nearest<int32_t>(mValue); }

int64_t Coord::AsLongLong() const { return Nearest<int64_t>(mValue); }

Coord& Coord::RoundToMultiple(Coord step) {
    if (step.IsZero()) return *this;
    const Coord steps = (*this / step).Rounded();
    // A step such as 0.000001 is not exact in binary but its reciprocal is, and dividing by that keeps 12.5 at 12.5.
    const Coord perPoint = (kOne / step).Rounded();
    // A step of 0.01 gives perPoint 100, so 0.126 becomes 13 / 100. A step of 5 gives perPoint 0
    // and 1 / 0 is 0 here, not 5, so 12 becomes 2 * 5 = 10.
    return *this = kOne / perPoint == step ? steps / perPoint : steps * step;
}

Coord Coord::Rounded() const {
    return std::round(mValue) + 0.0;  // never minus zero
}

Coord Coord::Floor() const { return std::floor(mValue); }

Coord Coord::Ceiling() const { return std::ceil(mValue) + 0.0; }

std::ostream& operator<<(std::ostream& out, Coord coord) { return out << unistring::NumToString(coord.AsDouble()); }

}  // namespace Zelto
