#pragma once

#include <compare>
#include <cstdint>

#include "engine/layout/attributes/DigitStyle.h"
#include "engine/layout/attributes/FixedText.h"

namespace Zelto {

/// How a layout object shows times. Stored in 60 bytes.
struct TTimeStyle {
    enum Flag : uint16_t {
        kHours = 0x0001,
        kMinutes = 0x0002,
        kSeconds = 0x0004,
        kAsEntered = 0x0008,
        kTwentyFourHour = 0x0010,
        kTwentyFourHourTextLeads = 0x0020,
        kTwelveHourTextLeads = 0x0040,
        kSeparated = 0x0080,  ///< When clear, each part is followed by its unit.
        kSystemShort = 0x0200,
        kSystemLong = 0x0400,
    };

    bool Has(Flag flag) const { return (flags & flag) != 0; }

    /// The caller tests the stream.
    void Read(SwapIStream& in);
    void Write(SwapOStream& out) const;

    friend std::strong_ordering operator<=>(const TTimeStyle& a, const TTimeStyle& b);
    friend bool operator==(const TTimeStyle& a, const TTimeStyle& b) { return (a <=> b) == 0; }

    uint16_t flags = 0;
    DigitStyle charStyle = DigitStyle::kASCII;
    PadStyle hourStyle = PadStyle::kNone;
    PadStyle minsecStyle = PadStyle::kNone;
    uint8_t reserved = 0;    ///< Stored, but never compared.
    char16_t separator = 0;  ///< 0 for none.
    FixedText<8> amString;
    FixedText<8> pmString;
    FixedText<10> ampmString;  ///< Goes with the 24-hour clock.
};

}  // namespace Zelto
