#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// An exact decimal number. Sums, differences and products are exact within the limits below; a quotient or a root is
/// rounded to the precision. Rounding goes half away from zero. A number whose digits fit 64 bits uses no heap.
///
/// An operation without a result (no digits in a text, overflow, division by zero) gives an invalid number, which
/// reads as zero and makes everything computed from it invalid.
class FixPt {
public:
    enum class State : uint8_t {
        kValid = 0,
        kExtracted = 1,  ///< Valid, but picked out of a text that held more than a number.
        kNoNumber = 3,
        kOverflow = 4,
        kUndefined = 5,
    };

    /// Flags of `GetFormattedText`. The numbers are stored in formulas.
    enum Format : uint16_t {
        kFormatAtMostPlaces = 0x04,
        kFormatExactPlaces = 0x08,
        kFormatNoFraction = 0x10,
        kFormatPlain = 0x20,
        kFormatScientific = 0x40,
    };

    static constexpr int kDefaultPrecision = 16;
    static constexpr int kMaxIntegerDigits = 800;
    static constexpr int kMaxFractionDigits = 400;

    static const FixPt kZero;
    static const FixPt kOne;

    /// Zero, with the default precision.
    constexpr FixPt() = default;
    /// The integer `value` (not a precision: see `Initialize`).
    template <std::integral T>
    constexpr FixPt(T value) : mDigits(static_cast<int64_t>(value)) {
        if constexpr (std::unsigned_integral<T> && sizeof(T) == sizeof(int64_t)) {
            if (mDigits < 0) SetLargeUnsigned(value);
        }
    }
    /// The shortest decimal that reads back as `value`.
    explicit FixPt(double value);
    explicit FixPt(float value);
    /// As `Set`.
    FixPt(std::u16string_view text, const Locale& locale) { Set(text, locale); }

    /// `digits` times ten to the power `exponent`.
    static FixPt FromScaled(int64_t digits, int exponent);
    static FixPt Invalid(State state = State::kUndefined);

    /// Makes the number zero and sets how many fraction digits its quotients keep; those below one keep that many
    /// significant digits.
    void Initialize(int precision = kDefaultPrecision);
    int GetPrecision() const { return mPrecision; }

    /// Reads the digits, the first decimal separator and a minus before the digits, skipping everything else; a final
    /// exponent ("1.5e-7") counts. Answers `IsValid()`.
    bool Set(std::u16string_view text, const Locale& locale);
    /// Whether `text` is a number and nothing else, which `Set` reads without passing over any of its characters and
    /// whose thousands separators stand between groups of three digits: blanks around it, a sign, the digits, a
    /// decimal separator and an exponent ("-1,234.5e3" where the separators are "," and "."). "1.234,50" and "12,5"
    /// are not, there.
    static bool IsWholeNumber(std::u16string_view text, const Locale& locale);

    State GetState() const { return mState; }
    bool IsValid() const { return mState < State::kNoNumber; }
    /// Set when the number was picked out of words ("12 kg"), which display formats leave alone.
    bool IsKeptAsIs() const { return mKeepAsIs; }
    void SetKeepAsIs(bool keep) { mKeepAsIs = keep; }

    bool IsZero() const { return mDigits == 0; }
    bool IsNegative() const { return mDigits < 0; }
    bool IsPositive() const { return mDigits > 0; }
    bool IsInteger() const { return mExponent >= 0; }

    /// The integer part, held to the range of the result.
    int64_t AsLongLong() const { return IsSmallInteger() ? mDigits : TruncatedToInt64(); }
    int32_t AsLong() const;
    /// The nearest double; infinite beyond its range.
    double AsFloat() const;

    /// Digits left of the point (none for 0.5 and for 0) and right of it (trailing zeros do not count).
    int GetIntegerDigitCount() const;
    int GetFractionDigitCount() const { return mExponent < 0 ? -mExponent : 0; }
    /// The digit that stands for ten to the `power`; the first fraction digit is -1.
    int GetDecimalDigit(int power) const;

    /// These change the number in place. `places` below zero count left of the point.
    FixPt& Round(int places = 0);
    FixPt& Truncate(int places = 0);
    /// Rounds down to a whole number, or to whole millionths.
    FixPt& Floor(bool keepMillionths = false);
    FixPt& Mult10(int power = 1);
    FixPt& Div10(int power = 1);
    FixPt& Negate();

    FixPt Abs() const { return IsNegative() ? -*this : *this; }
    FixPt Sqrt() const;
    /// Exact for whole exponents from zero up; good to 15 digits for fractional ones.
    FixPt Power(const FixPt& exponent) const;

    FixPt& operator+=(const FixPt& other) {
        if (int64_t sum; BothSmallIntegers(other) && !__builtin_add_overflow(mDigits, other.mDigits, &sum)) {
            return TakeSmallResult(sum, other);
        }
        return AddWide(other);
    }
    FixPt& operator-=(const FixPt& other) {
        if (int64_t difference;
            BothSmallIntegers(other) && !__builtin_sub_overflow(mDigits, other.mDigits, &difference)) {
            return TakeSmallResult(difference, other);
        }
        return *this += -other;
    }
    FixPt& operator*=(const FixPt& other);
    FixPt& operator/=(const FixPt& other);
    /// The remainder has the sign of the divisor.
    FixPt& operator%=(const FixPt& other);

    friend FixPt operator-(FixPt value) { return std::move(value.Negate()); }
    friend FixPt operator+(FixPt left, const FixPt& right) { return std::move(left += right); }
    friend FixPt operator-(FixPt left, const FixPt& right) { return std::move(left -= right); }
    friend FixPt operator*(FixPt left, const FixPt& right) { return std::move(left *= right); }
    friend FixPt operator/(FixPt left, const FixPt& right) { return std::move(left /= right); }
    friend FixPt operator%(FixPt left, const FixPt& right) { return std::move(left %= right); }

    /// Negative, zero or positive. Only values count: an invalid number compares as zero.
    int Compare(const FixPt& other) const {
        if (mExponent == other.mExponent && !mBig && !other.mBig)
            return (mDigits > other.mDigits) - (mDigits < other.mDigits);
        return CompareWide(other);
    }
    friend bool operator==(const FixPt& left, const FixPt& right) { return left.Compare(right) == 0; }
    friend std::strong_ordering operator<=>(const FixPt& left, const FixPt& right) { return left.Compare(right) <=> 0; }

    /// An optional minus, ungrouped digits (at least one) and, when there is a fraction, the locale's decimal separator
    /// and its digits. An invalid number is "?". `out` is replaced.
    void GetText(unistring& out, const Locale& locale) const;
    unistring AsUnistring(const Locale& locale) const;
    /// The same under `Format` flags; the scientific form is "1.25E+07".
    void GetFormattedText(uint32_t flags, int places, const Locale& locale, unistring& out) const;

    /// Appends a compact form that `ReadFrom` takes off the front of `bytes`; false when that is damaged.
    void AppendTo(std::string& bytes) const;
    bool ReadFrom(std::string_view& bytes);
    /// Appends bytes that compare as the numbers do; no key is the prefix of another.
    void AppendSortKey(std::string& key) const;

private:
    struct Big;
    friend struct FixPtArithmetic;

    bool IsSmallInteger() const { return mExponent == 0 && !mBig; }
    // Sums, differences and comparisons of whole numbers within 64 bits, the operands of every counter, are worked
    // out inline; the rest goes to the wide path of FixPt.cpp, which gives the same result for these too.
    bool BothSmallIntegers(const FixPt& other) const {
        return IsSmallInteger() && other.IsSmallInteger() && IsValid() && other.IsValid();
    }
    /// Leaves what an operation of two such numbers leaves, as the wide path does.
    FixPt& TakeSmallResult(int64_t digits, const FixPt& other) {
        mDigits = digits;
        mState = State::kValid;
        mKeepAsIs = false;
        mPrecision = std::max(mPrecision, other.mPrecision);
        return *this;
    }
    FixPt& AddWide(const FixPt& other);
    int CompareWide(const FixPt& other) const;
    int64_t TruncatedToInt64() const;
    void SetLargeUnsigned(uint64_t value);

    // The value is digits * 10^exponent. An integer within 64 bits has exponent 0; any other number has no trailing
    // zero in its digits. When they do not fit, mBig holds them and mDigits only their sign.
    int64_t mDigits = 0;
    std::shared_ptr<const Big> mBig;
    int32_t mExponent = 0;
    int16_t mPrecision = kDefaultPrecision;
    State mState = State::kValid;
    bool mKeepAsIs = false;
};

}  // namespace Zelto
