#pragma once

#include <cstddef>
#include <cstdint>

#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"
#include "engine/layout/attributes/DigitStyle.h"

namespace Zelto {

/// A number and its digit text, which it can group and write in other digits.
class NumData {
public:
    enum class Grouping : int16_t {
        kNone = 0,
        kThousands = 1,
        kTenThousands = 2,
        kTenThousandsWithSubUnits = 3,
    };

    /// `decimal` stands before the fraction in `text`; 0 means the system locale's separator.
    NumData(FixPt number, unistring text, char16_t decimal);

    const FixPt& GetFixed() const { return mNumber; }
    const unistring& GetDataString() const { return mText; }

    /// Groups the digits of the integer part. `separator` serves kThousands, and `charStyle` chooses the units of the
    /// other kinds.
    void InsertThousandSep(Grouping kind, DigitStyle charStyle, char16_t separator);
    /// Groups, and then converts the digits.
    void Translate(Grouping kind, DigitStyle charStyle, char16_t separator);
    /// Returns whether the text has a decimal character.
    bool SplitString(unistring& integerPart, unistring& fractionPart) const;

    // These work on an integer with an optional sign.

    static bool IsValidSeparator(char16_t separator) { return separator != 0; }
    static void DoSeparator(unistring& text, char16_t separator);
    static void DoTenThouSeparator(unistring& text, bool formal, bool withSubUnits);
    /// Writes up to four digits with the characters for ten, hundred and thousand. Zero vanishes unless `keepZero`.
    static void DoSubNumber(unistring& text, bool formal, bool keepZero);
    /// The same or, without sub-units, drops the leading zeros.
    static void HandleSubNumber(unistring& text, bool formal, bool withSubUnits, bool keepZero);
    /// Returns whether nothing is left.
    static bool EraseLeadingZeros(unistring& text);

private:
    FixPt mNumber;
    unistring mText;
    char16_t mDecimal;
};

/// Replaces ASCII digits by full-width, Kanji or formal Kanji ones; other styles change nothing.
void TempNumTo2BText(unistring& text, DigitStyle charStyle);

namespace ApplyFormat {

/// The digits of a part of a date or a time, which may also be written with units.
void ConvertToAsianString(unistring& text, DigitStyle charStyle);

/// Pads the text in front until it is `width` long.
void AddLeadingChar(PadStyle padStyle, unistring& text, size_t width);

}  // namespace ApplyFormat
}  // namespace Zelto
