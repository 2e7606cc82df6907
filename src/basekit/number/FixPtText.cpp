// Reading and writing a FixPt: as text, as a double, as stored bytes and as a sort key.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "basekit/number/FixPt.h"
#include "basekit/number/FixPtArithmetic.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

using DigitText = FixPtArithmetic::DigitText;

// Comes to 1200 digits, counted from the first nonzero digit on, whichever side of the decimal
// separator they stand.
constexpr size_t kMaxDigits = FixPt::kMaxIntegerDigits + FixPt::kMaxFractionDigits;
constexpr char16_t kMinusSign = u'\u2212';

// A negative result means "no digit", which is all that the callers test; digits outside ASCII
// count as well.
int DigitOf(char16_t unit) {
    if (unit < 0x80) return Unicode::IsASCIIDigit(unit) ? unit - u'0' : -1;
    return Unicode::DigitValue(unit);
}

/// Collects the significant digits of a number, on the stack while they fit 64 bits.
class DigitCollector {
public:
    // Leading zeros only mark that a digit was seen, so "0" still counts as a number. Later zeros
    // are held back until a nonzero digit proves them significant: "105" pushes 1, then the held 0
    // and 5, while "1200" ends as 12 with two zeros pending for the exponent.
    void Add(int digit) {
        mSeen = true;
        if (digit == 0) {
            if (mCount != 0) ++mPendingZeros;
        } else if (mCount + mPendingZeros >= kMaxDigits) {
            mTooLong = true;
        } else {
            for (; mPendingZeros != 0; --mPendingZeros) Push(0);
            Push(digit);
        }
    }

    bool SawDigit() const { return mSeen; }

    // Zeros still pending here are trailing ones and move into the exponent: "1.50" arrives with
    // exponent -2 and leaves as 15 with exponent -1.
    void Store(FixPt& number, bool negative, int64_t exponent) const {
        exponent += static_cast<int64_t>(mPendingZeros);
        if (!mSeen || mTooLong) {
            FixPtArithmetic::Fail(number, mSeen ? FixPt::State::kOverflow : FixPt::State::kNoNumber);
        } else if (mLarge.empty()) {
            // The sign is applied in 128 bits because nineteen digits can exceed the range of
            // int64_t.
            FixPtArithmetic::Assign(number, negative ? -__int128{mSmall} : __int128{mSmall}, exponent);
        } else {
            FixPtArithmetic::AssignDigitText(number, mLarge, negative, exponent);
        }
    }

private:
    // Nineteen digits are sure to fit mSmall. The twentieth copies them to mLarge, which holds the
    // whole number from then on; mSmall is no longer updated, so Store must look at mLarge first.
    void Push(int digit) {
        if (++mCount <= std::numeric_limits<uint64_t>::digits10) {
            mSmall = mSmall * 10 + digit;
            return;
        }
        if (mLarge.empty()) mLarge = std::to_string(mSmall);
        mLarge += static_cast<char>('0' + digit);
    }

    uint64_t mSmall = 0;
    std::string mLarge;
    size_t mCount = 0;
    size_t mPendingZeros = 0;
    bool mSeen = false;
    bool mTooLong = false;
};

/// The power of ten when `text` is nothing but an exponent such as "e-7".
std::optional<int64_t> ReadExponent(std::u16string_view text) {
    constexpr int64_t kBeyondEveryLimit = 1'000'000'000;
    // The text must not be empty; Set passes the rest of its text from the current character on.
    if (text[0] != u'e' && text[0] != u'E') return {};
    text.remove_prefix(1);
    const bool negative = text.starts_with(u'-');
    if (negative || text.starts_with(u'+')) text.remove_prefix(1);
    if (text.empty()) return {};
    int64_t power = 0;
    for (char16_t unit : text) {
        if (!Unicode::IsASCIIDigit(unit)) return {};
        // Holding the power at a billion keeps a long run of digits from overflowing, here and in
        // the sum that Set makes.
        power = std::min(power * 10 + (unit - u'0'), kBeyondEveryLimit);
    }
    return negative ? -power : power;
}

// Kept generic so that a float is printed with the digits a float needs: 0.1f becomes 0.1, not the
// longer expansion of its value as a double.
template <class Float>
void AssignFloat(FixPt& number, Float value) {
    if (!std::isfinite(value)) {
        return FixPtArithmetic::Fail(number, std::isnan(value) ? FixPt::State::kUndefined : FixPt::State::kOverflow);
    }
    char text[32];
    // Scientific form bounds the length, so 32 characters are enough even for the largest double;
    // Set reads the exponent back.
    char* end = std::to_chars(text, std::end(text), value, std::chars_format::scientific).ptr;
    char16_t wide[std::size(text)];
    number.Set({wide, std::copy(text, end, wide)}, Locale(Locale::Type::kCanonical));
}

/// Appends digits * 10^exponent with at least `places` fraction digits.
void AppendPlain(unistring& out, std::string_view digits, int exponent, int places, char16_t point) {
    // Walks the powers of ten from the highest to the lowest and writes 0 where there is no digit.
    // Starting no lower than power 0 gives 0.05 its leading zero, and ending no higher fills up
    // whole numbers with a positive exponent. For "125" with exponent -1 and two places the powers
    // run from 1 to -2, and the last one has index 3, past the digits: "12.50".
    const int count = static_cast<int>(digits.size());
    const int highest = std::max(count + exponent, 1) - 1;
    const int lowest = std::min({exponent, -places, 0});
    for (int power = highest; power >= lowest; --power) {
        if (power == -1) out += point;
        const int index = count - 1 - (power - exponent);
        out += index >= 0 && index < count ? static_cast<char16_t>(digits[index]) : u'0';
    }
}

// Zigzag puts the sign in the lowest bit, so small numbers of either sign stay short: -1 becomes 1
// and 1 becomes 2. Seven bits go into each byte, lowest first, and the high bit says that more
// follow: 125 becomes 250, stored as FA 01.
void AppendVarInt(std::string& bytes, int64_t value) {
    uint64_t rest = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    for (; rest >= 0x80; rest >>= 7) bytes += static_cast<char>(rest | 0x80);
    bytes += static_cast<char>(rest);
}

int64_t FromZigZag(uint64_t bits) { return static_cast<int64_t>((bits >> 1) ^ (0 - (bits & 1))); }

// Ten bytes of seven bits cover 64 bits. When no final byte turns up among them, the bytes looked
// at are still removed and `value` is left alone.
bool ReadVarInt(std::string_view& bytes, int64_t& value) {
    constexpr size_t kMaxBytes = 10;
    const size_t available = std::min(bytes.size(), kMaxBytes);
    uint64_t bits = 0;
    for (size_t at = 0; at < available; ++at) {
        const auto byte = static_cast<uint8_t>(bytes[at]);
        bits |= uint64_t{byte & 0x7Fu} << (7 * at);
        if (byte < 0x80) {
            bytes.remove_prefix(at + 1);
            value = FromZigZag(bits);
            return true;
        }
    }
    bytes.remove_prefix(available);
    return false;
}

/// A stored number is two integers: its exponent with this kind in the low bits, then what the kind says.
enum StoredKind { kStoredDigits, kStoredPositiveLength, kStoredNegativeLength, kStoredState, kStoredKindCount };

}  // namespace

FixPt::FixPt(double value) { AssignFloat(*this, value); }

FixPt::FixPt(float value) { AssignFloat(*this, value); }

double FixPt::AsFloat() const {
    if (IsSmallInteger()) return static_cast<double>(mDigits);
    // Going through text leaves the rounding to from_chars, which finds the nearest double;
    // scaling by a power of ten would add an error of its own.
    const std::string text = std::string(DigitText(*this).Get()) + 'e' + std::to_string(mExponent);
    double value = 0;
    // from_chars reports numbers too large and too small alike and leaves `value` at 0. Digits
    // left of the point tell them apart: 1e500 becomes infinite, 1e-390 stays 0.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() &&
        GetIntegerDigitCount() > 0) {
        value = std::numeric_limits<double>::infinity();
    }
    return IsNegative() ? -value : value;
}

bool FixPt::Set(std::u16string_view text, const Locale& locale) {
    text = Unicode::Trim(text);
    DigitCollector digits;
    int64_t exponent = 0;
    bool negative = false, inFraction = false, extracted = false, words = false;
    const auto isDigitAt = [text](size_t i) { return i < text.size() && DigitOf(text[i]) >= 0; };

    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (const int digit = DigitOf(unit); digit >= 0) {
            digits.Add(digit);
            // Each fraction digit lowers the exponent by one, so "1.25" is collected as 125 with
            // exponent -2.
            exponent -= inFraction;
            continue;
        }
        // At the first character the index wraps round to the largest size_t, which the bounds
        // check in isDigitAt turns down.
        const bool afterDigit = isDigitAt(i - 1);
        const bool groups = unit == locale->thousandsSeparator ||
                            (Unicode::IsSpace(unit) && Unicode::IsSpace(locale->thousandsSeparator));
        // One neighbouring digit is enough, so "5." and ".5" both count. A second decimal
        // separator falls through to the cases below.
        if (unit == locale->decimalSeparator && !inFraction && (afterDigit || isDigitAt(i + 1))) {
            inFraction = true;
        } else if ((unit == u'-' || unit == kMinusSign) && !digits.SawDigit() && !negative && !words) {
            // An exponent must directly follow a digit and take up the whole rest of the text,
            // hence the break. Otherwise the "e" is treated like any other letter.
            negative = true;
        } else if (const auto power = afterDigit ? ReadExponent(text.substr(i)) : std::nullopt) {
            exponent += *power;
            break;
        } else if (!(groups && afterDigit && !inFraction) && !(unit == u'+' && i == 0)) {
            extracted = true;
            // A hyphen that joins a word to a number ("A-12") is no minus.
            words = Unicode::IsLetter(unit);
        }
    }

    // Set before Store, so that a failure there can replace it.
    mState = extracted ? State::kExtracted : State::kValid;
    digits.Store(*this, negative, exponent);
    // Letters decide: "12 kg" is kept as it is, whereas "(12)" is extracted but may still be
    // formatted.
    mKeepAsIs = extracted && IsValid() && std::ranges::any_of(text, Unicode::IsLetter);
    return IsValid();
}

bool FixPt::IsWholeNumber(std::u16string_view text, const Locale& locale) {
    constexpr size_t kGroupDigits = 3;
    // Set has already ruled out stray characters and doubled separators by reporting kExtracted,
    // so the loop below checks only the group lengths. Its test for a separator has to match the
    // one in Set.
    if (FixPt number; !number.Set(text, locale) || number.GetState() != State::kValid) return false;
    // The whole part may still hold a separator after any digit, where it must part groups of three.
    size_t run = 0;
    bool grouped = false;
    for (const char16_t unit : Unicode::Trim(text)) {
        if (DigitOf(unit) >= 0) {
            ++run;
        } else if (run > 0) {
            const bool separates = unit == locale->thousandsSeparator ||
                                   (Unicode::IsSpace(unit) && Unicode::IsSpace(locale->thousandsSeparator));
            // The decimal separator or an exponent ends the whole part.
            if (!separates) break;
            // The first group may have one to three digits, each later one exactly three:
            // "1234,567" fails here, and "12,5" fails at the final return, where the comma parts
            // thousands.
            if (grouped ? run != kGroupDigits : run > kGroupDigits) return false;
            grouped = true;
            run = 0;
        }
    }
    return !grouped || run == kGroupDigits;
}

void FixPt::GetText(unistring& out, const Locale& locale) const { GetFormattedText(kFormatPlain, 0, locale, out); }

unistring FixPt::AsUnistring(const Locale& locale) const {
    unistring text;
    GetText(text, locale);
    return text;
}

void FixPt::GetFormattedText(uint32_t flags, int places, const Locale& locale, unistring& out) const {
    places = flags & kFormatNoFraction ? 0 : std::min(places, kMaxFractionDigits);
    const bool rounds = flags & (kFormatAtMostPlaces | kFormatExactPlaces | kFormatNoFraction);
    const bool scientific = flags & kFormatScientific;
    const auto leadingPower = [](const FixPt& number) {
        return number.IsZero() ? 0 : static_cast<int>(DigitText(number).Get().size()) + number.mExponent - 1;
    };

    FixPt number = *this;
    // In scientific form the places count from the leading digit: 12345 with two places is rounded
    // at 2 - 4 = -2, to 12300, and becomes 1.23E+04.
    if (rounds) number.Round(scientific ? std::max(places, 0) - leadingPower(number) : places);
    out.clear();
    if (!number.IsValid()) {
        out += u'?';
        return;
    }
    // Worked out again because rounding can carry into a new digit: 9996 with two places becomes
    // 10000, and the power goes from 3 to 4.
    const int power = scientific ? leadingPower(number) : 0;
    if (scientific) number.Div10(power);
    // Asks the rounded copy, so -0.4 without a fraction gives "0" and not "-0".
    if (number.IsNegative()) out += u'-';
    AppendPlain(out, DigitText(number).Get(), number.mExponent, flags & kFormatExactPlaces ? std::max(places, 0) : 0,
                locale->decimalSeparator);
    if (!scientific) return;
    out += power < 0 ? u"E-" : u"E+";
    if (std::abs(power) < 10) out += u'0';
    out.AppendNumber(std::abs(power));
}

// The precision, the keep-as-is flag and the kExtracted state are not stored; ReadFrom gives their
// defaults. 12.5 is written as header -1 * 4 + 0 = -4 and value 125, three bytes in all.
void FixPt::AppendTo(std::string& bytes) const {
    const auto append = [&](StoredKind kind, int64_t value) {
        AppendVarInt(bytes, int64_t{mExponent} * kStoredKindCount + kind);
        AppendVarInt(bytes, value);
    };
    if (!IsValid()) return append(kStoredState, static_cast<int64_t>(mState));
    if (!mBig) return append(kStoredDigits, mDigits);
    const DigitText digits(*this);
    append(IsNegative() ? kStoredNegativeLength : kStoredPositiveLength, std::ssize(digits.Get()));
    bytes += digits.Get();
}

bool FixPt::ReadFrom(std::string_view& bytes) {
    *this = FixPt();
    // The header, then what its kind says; read in one place, so that the reading is compiled in here.
    int64_t parts[2] = {};
    for (int64_t& part : parts) {
        if (!ReadVarInt(bytes, part)) return false;
    }
    const auto [header, value] = parts;
    // Digits with no exponent are a whole number within 64 bits, already in the form that it is kept in.
    if (header == kStoredDigits) {
        mDigits = value;
        return true;
    }
    // The mask needs the number of kinds to be a power of two, and it works for negative headers
    // too: -3 gives kind 1 and exponent (-3 - 1) / 4 = -1.
    const int64_t kind = header & (kStoredKindCount - 1);
    const int64_t exponent = (header - kind) / kStoredKindCount;
    if (kind == kStoredState) {
        *this = Invalid(static_cast<State>(value));
        // A stored invalid number is read successfully; true here does not mean that the number is
        // valid.
        return mState <= State::kUndefined;
    }
    if (kind == kStoredDigits) {
        FixPtArithmetic::Assign(*this, value, exponent);
        return IsValid();
    }
    // As an unsigned number a negative length is huge, so this one test also turns it down, before
    // anything is cut from `bytes`.
    if (static_cast<uint64_t>(value) > std::min(bytes.size(), kMaxDigits)) return false;
    const std::string_view digits = bytes.substr(0, value);
    bytes.remove_prefix(value);
    if (!std::ranges::all_of(digits, Unicode::IsASCIIDigit)) return false;
    FixPtArithmetic::AssignDigitText(*this, digits, kind == kStoredNegativeLength, exponent);
    return IsValid();
}

void FixPt::AppendSortKey(std::string& key) const {
    // The biased magnitude, then pairs of digits, then a terminator; all inverted for a negative number.
    constexpr int kZeroKey = 0x80;
    // Magnitudes run from -399 to 800, so the first byte lies between BE and C3, or 3C and 41 when
    // inverted. That keeps negative numbers below the zero key and positive ones above it.
    constexpr int kMagnitudeBias = 0xC000;
    const auto append = [&key, flip = IsNegative() ? 0xFF : 0](int byte) { key += static_cast<char>(byte ^ flip); };
    if (IsZero()) return append(kZeroKey);

    const DigitText text(*this);
    std::string_view digits = text.Get();
    const int magnitude = static_cast<int>(digits.size()) + mExponent + kMagnitudeBias;
    // Must follow the magnitude, which counts these zeros: 1200 keeps magnitude 4 and needs only
    // the pair 12.
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    append(magnitude >> 8);
    append(magnitude & 0xFF);
    for (size_t i = 0; i < digits.size(); i += 2) {
        // Adding one keeps each pair above the terminator, so 12 (C0 02 0D 00) sorts before 12.5
        // (C0 02 0D 33 00). A last single digit is filled up with a zero.
        append((digits[i] - '0') * 10 + (i + 1 < digits.size() ? digits[i + 1] - '0' : 0) + 1);
    }
    append(0);
}

}  // namespace Zelto
