#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "engine/layout/attributes/DigitStyle.h"
#include "engine/layout/attributes/FixedText.h"

namespace Zelto {

/// How a layout object shows numbers. Stored in 58 bytes.
struct TNumericStyle {
    enum Flag : uint16_t {
        kAsEntered = 0x0001,
        kGrouped = 0x0002,
        kNotation = 0x0004,  ///< Currency, unless kPercent is set too.
        kFixedDigits = 0x0008,
        kPercent = 0x0010,
        kBoolean = 0x0020,
        kTenThousands = 0x0040,  ///< With kGrouped.
        kFullKanji = 0x0080,     ///< With kGrouped: ten thousands, and units within them.
        kGeneral = 0x0100,
        kSystemCurrencySeparators = 0x0200,  ///< With kSystemSeparators.
        kCurrencyOutside = 0x0400,           ///< Outside the mark of a negative number.
        kCurrencyLeads = 0x0800,
        kColorNegative = 0x1000,
        kHideZero = 0x2000,
        kSystemSeparators = 0x4000,
        kScientific = 0x8000,  ///< With kGeneral.
    };

    enum class NegativeStyle : uint8_t {
        kLeadingMinus = 0,
        kTrailingMinus = 1,
        kParentheses = 2,
        kAngleBrackets = 3,
        kCredit = 4,
        kTriangle = 5,
    };

    /// Whether all of these flags are set.
    bool Has(uint16_t wanted) const { return (flags & wanted) == wanted; }

    /// The colour as one number, its first byte the most significant.
    uint32_t GetNegativeColor() const;
    void SetNegativeColor(uint32_t color);

    /// The caller tests the stream.
    void Read(SwapIStream& in);
    void Write(SwapOStream& out) const;

    friend bool operator==(const TNumericStyle&, const TNumericStyle&) = default;
    friend std::strong_ordering operator<=>(const TNumericStyle& a, const TNumericStyle& b);

    uint16_t flags = 0;
    DigitStyle charStyle = DigitStyle::kASCII;
    NegativeStyle negativeStyle = NegativeStyle::kLeadingMinus;
    FixedText<6> currencySymbol;
    char16_t thousandsSep = 0;  ///< 0 for none.
    char16_t decimalPoint = 0;  ///< 0 for the locale's.
    std::array<uint8_t, 4> negativeColor{};
    int16_t decimalDigits = 0;
    FixedText<8> trueString;
    FixedText<8> falseString;
};

}  // namespace Zelto
