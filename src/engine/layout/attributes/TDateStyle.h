#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "basekit/locale/International.h"
#include "engine/layout/attributes/DigitStyle.h"
#include "engine/layout/attributes/FixedText.h"

namespace Zelto {

/// How a layout object shows dates. Stored in 90 bytes.
struct TDateStyle {
    enum class Format : uint8_t {
        kAsEntered = 0,
        kCustom = 1,
        kNumericShortYear = 2,
        // The locale's long date.
        kAbbreviated = 3,
        kLong = 4,
        kAbbreviatedWithWeekday = 5,
        kLongWithWeekday = 6,

        kNumeric = 7,
        kSystemShort = 8,
        kSystemLong = 9,
    };

    /// The caller tests the stream. Only the low byte of an element is stored.
    void Read(SwapIStream& in);
    void Write(SwapOStream& out) const;

    friend std::strong_ordering operator<=>(const TDateStyle&, const TDateStyle&) = default;

    Format format = Format::kAsEntered;
    DigitStyle charStyle = DigitStyle::kASCII;
    PadStyle monthStyle = PadStyle::kNone;
    PadStyle dayStyle = PadStyle::kNone;
    char16_t separator = 0;  ///< Of a numeric date; 0 for none.
    /// The custom format: separator 0, element 0, separator 1, ... element 3, separator 4.
    std::array<International::DateElement, 4> DateElement{};
    std::array<FixedText<8>, 5> DateElementSep;
};

}  // namespace Zelto
