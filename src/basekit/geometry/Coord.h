#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

namespace Zelto {

/// A position or a distance in points. Any number converts to it.
class Coord {
public:
    constexpr Coord() = default;
    constexpr Coord(double points) : mValue(points) {}

    constexpr double AsDouble() const { return mValue; }
    constexpr float AsFloat() const { return static_cast<float>(mValue); }
    // The nearest whole number, halves away from zero, held within the type's range; 0 for not-a-number.
    int16_t AsShort() const;
    int32_t AsInt() const;
    int32_t AsLong() const { return AsInt(); }
    int64_t AsLongLong() const;

    /// Rounds in place to the nearest whole number, halves away from zero.
    Coord& RoundToInt() { return *this = Rounded(); }
    /// Rounds in place to the nearest multiple of `step`; a step of 0 changes nothing.
    Coord& RoundToMultiple(Coord step);
    Coord Rounded() const;
    Coord Floor() const;
    Coord Ceiling() const;
    constexpr Coord Abs() const { return mValue < 0 ? -mValue : mValue; }
    constexpr bool IsZero() const { return mValue == 0; }

    constexpr Coord operator-() const { return -mValue; }
    friend constexpr Coord operator+(Coord a, Coord b) { return a.mValue + b.mValue; }
    friend constexpr Coord operator-(Coord a, Coord b) { return a.mValue - b.mValue; }
    friend constexpr Coord operator*(Coord a, Coord b) { return a.mValue * b.mValue; }
    /// Dividing by zero gives zero, so that an empty size never spreads infinities through a layout.
    friend constexpr Coord operator/(Coord a, Coord b) { return b.mValue == 0 ? 0 : a.mValue / b.mValue; }
    constexpr Coord& operator+=(Coord other) { return *this = *this + other; }
    constexpr Coord& operator-=(Coord other) { return *this = *this - other; }
    constexpr Coord& operator*=(Coord other) { return *this = *this * other; }
    constexpr Coord& operator/=(Coord other) { return *this = *this / other; }
    friend constexpr bool operator==(Coord, Coord) = default;
    friend constexpr std::partial_ordering operator<=>(Coord, Coord) = default;

    static const Coord kZero;
    static const Coord kOne;
    static const Coord kNegativeOne;
    static const Coord kSquareRootOfTwo;
    static const Coord kPointsPerInch;
    static const Coord kPointsPerCM;

private:
    double mValue = 0;
};

inline constexpr Coord Coord::kZero{0};
inline constexpr Coord Coord::kOne{1};
inline constexpr Coord Coord::kNegativeOne{-1};
inline constexpr Coord Coord::kSquareRootOfTwo{1.4142135623730951};
inline constexpr Coord Coord::kPointsPerInch{72};
inline constexpr Coord Coord::kPointsPerCM{72 / 2.54};

std::ostream& operator<<(std::ostream& out, Coord coord);

}  // namespace Zelto
