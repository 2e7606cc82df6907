/*
 * Does decimal arithmetic on numbers held as digits times a power of ten, so that 1.25 is 125 with
 * exponent -2. Digits that fit 64 bits lie in mDigits; larger ones lie in a shared BigInt, and
 * mDigits then holds just their sign. The arithmetic operators settle invalid operands in Begin,
 * compute in 128 bits where the sizes show that to be enough and in BigInt otherwise, and hand the
 * result to the two Assign functions. These round off excess fraction digits, bring the number to
 * its normal form and fail it on overflow. A failed number has zero digits and carries its state
 * through later arithmetic.
 */
#include "basekit/number/FixPt.h"

#include <algorithm>
#include <array>
#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "basekit/number/FixPtArithmetic.h"

namespace Zelto {

namespace {

using BigInt = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<>, boost::multiprecision::et_off>;
using Int128 = __int128;

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

/// 64-bit digits can be scaled by this many powers of ten within 128 bits.
constexpr int kMaxSmallShift = 18;
// 10^38 is the largest power of ten below 2^127, so it is the last that the table can hold.
constexpr int kInt128Digits = 38;
constexpr int kDoubleDigits = 15;
constexpr int kMillionthPlaces = 6;

// Entry i is 10^i. The index is not checked, so callers compare their shift with kMaxSmallShift or
// kInt128Digits first.
constexpr auto kPowersOfTen = [] {
    std::array<Int128, kInt128Digits + 1> powers{1};
    for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

// The power must not be negative: the cast would turn it into a huge one.
BigInt BigPowerOfTen(int64_t power) { return pow(BigInt(10), static_cast<unsigned>(power)); }

/// The decimal digits of a number that is not negative. Boost's own `str()` groups them as the process's C++ locale
/// does, which is the host's.
std::string DecimalDigits(BigInt value) {
    const auto chunk = static_cast<uint64_t>(kPowersOfTen[kMaxSmallShift]);
    std::vector<uint64_t> chunks;
    BigInt quotient;
    BigInt rest;
    // Cuts 18 digits at a time off the low end, until the leading part fits 64 bits.
    while (value >= chunk) {
        divide_qr(value, BigInt(chunk), quotient, rest);
        chunks.push_back(rest.convert_to<uint64_t>());
        value = std::move(quotient);
    }
    std::string text = std::to_string(value.convert_to<uint64_t>());
    for (auto part = chunks.rbegin(); part != chunks.rend(); ++part) {
        const std::string digits = std::to_string(*part);
        // Each chunk but the leading one gets its zeros back: 10^18 + 5 is split into 1 and 5 and
        // must read 1000000000000000005.
        text.append(kMaxSmallShift - digits.size(), '0').append(digits);
    }
    return text;
}

template <class Integer>
bool FitsInt64(const Integer& value) {
    return value >= kInt64Min && value <= kInt64Max;
}

// For -2.5 these give -3, -2 and -3, for -2.4 they give -2, -2 and -3.
enum class Rounding { kHalfAway, kTowardZero, kDown };

template <class Integer>
Integer Divide(const Integer& dividend, const Integer& divisor, Rounding rounding) {
    const Integer quotient = dividend / divisor;
    const Integer rest = dividend - quotient * divisor;
    if (rest == 0 || rounding == Rounding::kTowardZero) return quotient;
    // The sign comes from the operands, since a quotient of 0 has lost it: -1 / 4 rounded down has
    // quotient 0 and must give -1.
    const bool negative = (dividend < 0) != (divisor < 0);
    if (rounding == Rounding::kDown) return negative ? quotient - 1 : quotient;
    // Doubling the rest compares it with half the divisor without a fraction. A tie fails the test
    // and so moves away from zero.
    if ((rest < 0 ? -rest : rest) * 2 < (divisor < 0 ? -divisor : divisor)) return quotient;
    return negative ? quotient - 1 : quotient + 1;
}

// The remainder takes the divisor's sign, where % takes the dividend's: -7 and 3 give 2, 7 and -3
// give -2.
template <class Integer>
Integer FloorRemainder(const Integer& dividend, const Integer& divisor) {
    const Integer rest = dividend % divisor;
    return rest != 0 && (rest < 0) != (divisor < 0) ? rest + divisor : rest;
}

}  // namespace

// Copies of a number share this through a pointer to const, so an operation stores a new one
// instead of changing the digits in place.
struct FixPt::Big {
    BigInt digits;
};

// Constant initialization makes both usable from the initializers of other static objects,
// whatever their order.
constinit const FixPt FixPt::kZero;
constinit const FixPt FixPt::kOne(1);

/// The operations that may leave 64 bits.
struct FixPtArithmetic::Wide {
    static BigInt Digits(const FixPt& number) { return number.mBig ? number.mBig->digits : BigInt(number.mDigits); }

    static int DigitCount(const FixPt& number) { return static_cast<int>(DigitText(number).Get().size()); }

    /// The number lies below ten to this power, and not below a tenth of that.
    static int Magnitude(const FixPt& number) { return DigitCount(number) + number.mExponent; }

    static void Assign(FixPt& number, BigInt digits, int64_t exponent) {
        if (exponent < -FixPt::kMaxFractionDigits) {
            const int64_t dropped = -FixPt::kMaxFractionDigits - exponent;
            // A number has fewer decimal digits than bits.
            const bool vanishes = digits == 0 || dropped > static_cast<int64_t>(msb(abs(digits))) + 1;
            // When more digits are dropped than the number has bits, the result is below one half
            // and becomes 0 without building a huge power of ten. Zero is tested first because msb
            // is not defined for it.
            digits = vanishes ? BigInt(0) : Divide(digits, BigPowerOfTen(dropped), Rounding::kHalfAway);
            exponent = -FixPt::kMaxFractionDigits;
        }
        // Trailing zeros move into the exponent, which may bring the digits back into 64 bits;
        // digits that stay large end without a trailing zero.
        for (; !FitsInt64(digits) && digits % 10 == 0; ++exponent) digits /= 10;
        if (FitsInt64(digits)) return FixPtArithmetic::Assign(number, digits.convert_to<int64_t>(), exponent);

        // Counting digits is slow, so the bits are asked first: each adds less than a third of a digit.
        const int64_t room = FixPt::kMaxIntegerDigits - exponent;
        // The estimate is never below the true digit count, so the exact comparison with a power
        // of ten runs just for numbers near or past the limit.
        if (static_cast<int64_t>(msb(abs(digits))) / 3 + 1 > room &&
            (room <= 0 || abs(digits) >= BigPowerOfTen(room))) {
            return Fail(number, FixPt::State::kOverflow);
        }
        // The sign stays here so that CompareWide can tell signs apart without looking at the
        // large digits.
        number.mDigits = digits.sign();
        number.mExponent = static_cast<int32_t>(exponent);
        number.mBig = std::make_shared<const FixPt::Big>(FixPt::Big{std::move(digits)});
    }

    /// Readies `left` to receive a result; false when an invalid operand has settled that already.
    static bool Begin(FixPt& left, const FixPt& right) {
        left.mKeepAsIs = false;
        // The left operand's failure wins when both are invalid.
        if (!left.IsValid()) return false;
        left.mState = FixPt::State::kValid;
        left.mPrecision = std::max(left.mPrecision, right.mPrecision);
        if (!right.IsValid()) Fail(left, right.mState);
        return left.IsValid();
    }

    /// Calls `operation(left digits, right digits, exponent)` with both numbers scaled to one exponent.
    template <class Operation>
    static auto Aligned(const FixPt& left, const FixPt& right, Operation operation) {
        // The lower exponent serves both, so one of the shifts is 0: 1.5 and 2 become 15 and 20
        // with exponent -1. With a shift of at most 18, each side stays below 10^37, and their sum
        // fits 128 bits as well.
        const int exponent = std::min(left.mExponent, right.mExponent);
        const int leftShift = left.mExponent - exponent;
        const int rightShift = right.mExponent - exponent;
        if (!left.mBig && !right.mBig && leftShift + rightShift <= kMaxSmallShift) {
            return operation(left.mDigits * kPowersOfTen[leftShift], right.mDigits * kPowersOfTen[rightShift],
                             exponent);
        }
        return operation(Digits(left) * BigPowerOfTen(leftShift), Digits(right) * BigPowerOfTen(rightShift), exponent);
    }

    // The two overloads let one generic lambda store whichever type Aligned computed in.
    static void Store(FixPt& number, Int128 digits, int64_t exponent) {
        FixPtArithmetic::Assign(number, digits, exponent);
    }
    static void Store(FixPt& number, BigInt digits, int64_t exponent) { Assign(number, std::move(digits), exponent); }

    static FixPt& RoundTo(FixPt& number, int places, Rounding rounding) {
        // A number that passed Assign lies below ten to kMaxIntegerDigits, so coarser units than
        // this would change nothing but the size of the power.
        places = std::max(places, -FixPt::kMaxIntegerDigits - 1);
        // How many low digits go. Rounding 2.345 to 2 places drops 1: 2345 / 10 gives 235 with
        // exponent -2. With none to drop, the number stays as it is.
        const int64_t dropped = -int64_t{places} - number.mExponent;
        if (dropped <= 0 || !number.IsValid()) return number;
        if (!number.mBig && dropped < kInt128Digits) {
            Store(number, Divide<Int128>(number.mDigits, kPowersOfTen[dropped], rounding), -places);
        } else {
            Store(number, Divide(Digits(number), BigPowerOfTen(dropped), rounding), -places);
        }
        return number;
    }

    /// How many zeros stand between the point and the first digit of a quotient.
    static int LeadingZerosOfQuotient(const FixPt& dividend, const FixPt& divisor) {
        const int gap = Magnitude(divisor) - Magnitude(dividend);
        if (gap <= 0) return 0;
        // 1 / 300 has gap 2, and 100 is below 300, so two zeros follow the point (0.0033). For 5 /
        // 300, 500 reaches 300 and one zero is left (0.016). Neither operand may be zero.
        return dividend.Abs().Mult10(gap) >= divisor.Abs() ? gap - 1 : gap;
    }

    // Squares the base for each bit of the exponent and multiplies in those that are set: the
    // power 5 is base times base^4. A square that fails still reaches the result, since the
    // highest bit is always set. Exponent 0 gives one for any base.
    static FixPt WholePower(FixPt base, uint64_t exponent) {
        FixPt result = FixPt::kOne;
        for (; exponent != 0 && result.IsValid(); exponent >>= 1) {
            if (exponent & 1) result *= base;
            if (exponent > 1) base *= base;
        }
        return result;
    }
};

using Wide = FixPtArithmetic::Wide;

FixPtArithmetic::DigitText::DigitText(const FixPt& number) {
    if (number.mBig) {
        mLarge = DecimalDigits(abs(number.mBig->digits));
        mView = mLarge;
    } else if (number.mDigits != 0) {
        const auto bits = static_cast<uint64_t>(number.mDigits);
        // Negating as unsigned also works for the lowest int64, whose absolute value does not fit
        // the signed type.
        mView = {mSmall, std::to_chars(mSmall, std::end(mSmall), number.mDigits < 0 ? 0 - bits : bits).ptr};
    }
}

void FixPtArithmetic::Assign(FixPt& number, Int128 wide, int64_t exponent) {
    for (; !FitsInt64(wide) && wide % 10 == 0; ++exponent) wide /= 10;
    // The wide version hands back what fits after rounding, with an exponent inside the limit, so
    // the two do not call each other endlessly.
    if (!FitsInt64(wide) || exponent < -FixPt::kMaxFractionDigits) return Wide::Assign(number, BigInt(wide), exponent);

    auto digits = static_cast<int64_t>(wide);
    // Without this the loop below would not end, as 0 is divisible by 10 forever.
    if (digits == 0) exponent = 0;
    if (exponent != 0) {
        for (; digits % 10 == 0; ++exponent) digits /= 10;
    }
    // Whole numbers that fit 64 bits end with exponent 0: 15 with exponent 1 becomes 150.
    // TruncatedToInt64 and Power read mDigits as the value on the strength of this.
    if (exponent > 0 && exponent <= kMaxSmallShift && FitsInt64(digits * kPowersOfTen[exponent])) {
        digits *= static_cast<int64_t>(kPowersOfTen[exponent]);
        exponent = 0;
    }
    // Tested before the narrowing to 32 bits, which could otherwise wrap a large exponent.
    if (exponent > FixPt::kMaxIntegerDigits) return Fail(number, FixPt::State::kOverflow);
    number.mBig.reset();
    number.mDigits = digits;
    number.mExponent = static_cast<int32_t>(exponent);
    if (exponent > 0 && Wide::Magnitude(number) > FixPt::kMaxIntegerDigits) Fail(number, FixPt::State::kOverflow);
}

void FixPtArithmetic::AssignDigitText(FixPt& number, std::string_view digits, bool negative, int64_t exponent) {
    BigInt value;
    // Takes up to 18 digits at a time from the front; for 20 digits, the first 18 are multiplied
    // by 100 and the last two added. Empty text gives zero. The text must hold digits alone, since
    // from_chars stops at anything else.
    for (; !digits.empty(); digits.remove_prefix(std::min<size_t>(digits.size(), kMaxSmallShift))) {
        const std::string_view chunk = digits.substr(0, kMaxSmallShift);
        uint64_t part = 0;
        std::from_chars(chunk.data(), chunk.data() + chunk.size(), part);
        value = value * static_cast<uint64_t>(kPowersOfTen[chunk.size()]) + part;
    }
    Wide::Assign(number, negative ? -value : value, exponent);
}

void FixPtArithmetic::Fail(FixPt& number, FixPt::State state) {
    number.mBig.reset();
    number.mDigits = 0;
    number.mExponent = 0;
    number.mState = state;
}

FixPt FixPt::FromScaled(int64_t digits, int exponent) {
    FixPt number;
    FixPtArithmetic::Assign(number, digits, exponent);
    return number;
}

FixPt FixPt::Invalid(State state) {
    FixPt number;
    // The lower bound keeps a caller from getting a state that ranks below kNoNumber.
    number.mState = std::max(state, State::kNoNumber);
    return number;
}

void FixPt::Initialize(int precision) {
    *this = FixPt();
    mPrecision = static_cast<int16_t>(std::clamp(precision, 0, kMaxFractionDigits));
}

// Going through 128 bits keeps values above the int64 maximum from turning negative.
void FixPt::SetLargeUnsigned(uint64_t value) { FixPtArithmetic::Assign(*this, value, 0); }

int64_t FixPt::TruncatedToInt64() const {
    FixPt whole = *this;
    // Works on a copy; a whole part beyond 64 bits yields the nearest end of the range.
    if (whole.Truncate().IsSmallInteger()) return whole.mDigits;
    return IsNegative() ? kInt64Min : kInt64Max;
}

int32_t FixPt::AsLong() const {
    using Limits = std::numeric_limits<int32_t>;
    return static_cast<int32_t>(std::clamp<int64_t>(AsLongLong(), Limits::min(), Limits::max()));
}

int FixPt::GetIntegerDigitCount() const { return std::max(Wide::Magnitude(*this), 0); }

int FixPt::GetDecimalDigit(int power) const {
    const FixPtArithmetic::DigitText text(*this);
    const std::string_view digits = text.Get();
    // For 12.34, digits 1234 with exponent -2, power 0 is 2 from the right and gives 2. Places
    // outside the digits give 0.
    const int64_t fromRight = int64_t{power} - mExponent;
    if (fromRight < 0 || fromRight >= std::ssize(digits)) return 0;
    return digits[digits.size() - 1 - fromRight] - '0';
}

FixPt& FixPt::Round(int places) { return Wide::RoundTo(*this, places, Rounding::kHalfAway); }

FixPt& FixPt::Truncate(int places) { return Wide::RoundTo(*this, places, Rounding::kTowardZero); }

FixPt& FixPt::Floor(bool keepMillionths) {
    return Wide::RoundTo(*this, keepMillionths ? kMillionthPlaces : 0, Rounding::kDown);
}

FixPt& FixPt::Mult10(int power) {
    if (mBig) {
        // Only the exponent moves, but Assign must still run to round, normalize or detect
        // overflow.
        Wide::Assign(*this, mBig->digits, int64_t{mExponent} + power);
    } else {
        FixPtArithmetic::Assign(*this, mDigits, int64_t{mExponent} + power);
    }
    return *this;
}

// The lowest int has no positive counterpart, so it is raised by one before the negation.
FixPt& FixPt::Div10(int power) { return Mult10(-std::max(power, -std::numeric_limits<int>::max())); }

FixPt& FixPt::Negate() {
    // The negative of the lowest int64 needs the large form; the other branch also brings that
    // number back into 64 bits when it is negated again.
    if (!mBig && mDigits != kInt64Min) {
        mDigits = -mDigits;
    } else {
        Wide::Assign(*this, -Wide::Digits(*this), mExponent);
    }
    return *this;
}

FixPt& FixPt::AddWide(const FixPt& other) {
    if (!Wide::Begin(*this, other)) return *this;
    Wide::Aligned(*this, other, [this](auto a, auto b, int exponent) { Wide::Store(*this, a + b, exponent); });
    return *this;
}

FixPt& FixPt::operator*=(const FixPt& other) {
    if (!Wide::Begin(*this, other)) return *this;
    if (mBig || other.mBig) {
        Wide::Store(*this, Wide::Digits(*this) * Wide::Digits(other), mExponent + other.mExponent);
    } else {
        // Two 64-bit factors give at most 2^126, which fits.
        Wide::Store(*this, Int128{mDigits} * other.mDigits, mExponent + other.mExponent);
    }
    return *this;
}

FixPt& FixPt::operator/=(const FixPt& other) {
    if (!Wide::Begin(*this, other)) return *this;
    if (other.IsZero()) FixPtArithmetic::Fail(*this, State::kUndefined);
    // Also leaves after a division by zero, as Fail has just cleared the digits; 0 / 0 is thus
    // undefined too.
    if (IsZero()) return *this;

    // Leading zeros do not use up precision: 1 / 300 at precision 4 gets 6 places, 0.003333. The
    // result also keeps at least as many places as the dividend has.
    const int wanted = std::max(mPrecision + Wide::LeadingZerosOfQuotient(*this, other), GetFractionDigitCount());
    const int places = std::min(wanted, kMaxFractionDigits);
    const int shift = places + mExponent - other.mExponent;
    // The scaled dividend stays below 10^37 here. A negative shift goes to the other branch, which
    // scales the divisor instead.
    if (!mBig && !other.mBig && shift >= 0 && Wide::DigitCount(*this) + shift < kInt128Digits) {
        Wide::Store(*this, Divide<Int128>(mDigits * kPowersOfTen[shift], other.mDigits, Rounding::kHalfAway), -places);
    } else {
        const BigInt dividend = Wide::Digits(*this) * BigPowerOfTen(std::max(shift, 0));
        const BigInt divisor = Wide::Digits(other) * BigPowerOfTen(std::max(-shift, 0));
        Wide::Store(*this, Divide(dividend, divisor, Rounding::kHalfAway), -places);
    }
    return *this;
}

FixPt& FixPt::operator%=(const FixPt& other) {
    if (!Wide::Begin(*this, other)) return *this;
    if (other.IsZero()) {
        FixPtArithmetic::Fail(*this, State::kUndefined);
        return *this;
    }
    Wide::Aligned(*this, other,
                  [this](auto a, auto b, int exponent) { Wide::Store(*this, FloorRemainder(a, b), exponent); });
    return *this;
}

int FixPt::CompareWide(const FixPt& other) const {
    // The ignored third parameter takes the exponent from Aligned, and the fixed return type makes
    // both of its branches agree.
    const auto order = [](auto a, auto b, int = 0) -> int { return (a > b) - (a < b); };
    if (const int bySign = order(order(mDigits, 0), order(other.mDigits, 0))) return bySign;
    return Wide::Aligned(*this, other, order);
}

FixPt FixPt::Sqrt() const {
    if (IsNegative()) return Invalid();
    if (IsZero()) return *this;
    const int leadingZeros = std::max(-Wide::Magnitude(*this), 0) / 2;
    // At least half of the fraction digits are kept so that the power of ten under the root stays
    // positive: with 3 fraction digits, places is at least 1 and the power is -3 + 4 = 1.
    const int places = std::max(mPrecision + leadingZeros, GetFractionDigitCount() / 2);
    // One digit more than is kept, cut off, decides the rounding.
    const BigInt root = sqrt(Wide::Digits(*this) * BigPowerOfTen(mExponent + 2 * (places + 1)));
    FixPt result;
    // For the root of 2 at 2 places, 2000000 gives 1414, which becomes 141 with exponent -2.
    Wide::Store(result, Divide(root, BigInt(10), Rounding::kHalfAway), -places);
    return result;
}

FixPt FixPt::Power(const FixPt& exponent) const {
    if (!IsValid()) return *this;
    if (!exponent.IsValid()) return exponent;
    if (const FixPt times = exponent.Abs(); times.IsSmallInteger()) {
        const FixPt power = Wide::WholePower(*this, static_cast<uint64_t>(times.mDigits));
        // A negative exponent takes the reciprocal at the end, so zero to a negative power is
        // undefined through the division.
        return exponent.IsNegative() ? kOne / power : power;
    }
    if (exponent == FromScaled(5, -1)) return Sqrt();
    FixPt result(std::pow(AsFloat(), exponent.AsFloat()));
    // Keeps 15 significant digits, as many as a double holds reliably: a result of 123.4 is
    // rounded to 12 places.
    return result.Round(kDoubleDigits - Wide::Magnitude(result));
}

}  // namespace Zelto
