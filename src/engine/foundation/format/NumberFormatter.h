/*
 * Holds the state for formatting one number: references to the value and its file, which must
 * outlive the object, and copies of the style and the number that the private steps share.
 */
#pragma once

#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"
#include "engine/foundation/format/NumData.h"
#include "engine/layout/attributes/TNumericStyle.h"

namespace Zelto {

class DBData;
class DBFileUser;

namespace ApplyFormat {

/// Formats one number: see ApplyNumFormat.
class NumberFormatter {
public:
    NumberFormatter(const DBFileUser& fileUser, DBData& value, const TNumericStyle& style, bool useSystemFormats,
                    bool plain);

    /// Returns whether the number is to be drawn in the negative colour.
    bool Format(const unistring& localeName);

private:
    void FormatAsEntered();
    void BooleanFormat();
    void GeneralFormat();
    void DecimalFormat(const unistring& localeName);

    void TakeSystemSeparators(const unistring& localeName);
    NumData::Grouping GetGrouping() const;
    void ApplyNegative(unistring& text);
    void ApplyNotation(unistring& text) const;
    void Show(std::u16string_view text);

    const DBFileUser& mFileUser;
    DBData& mValue;
    // A copy, because TakeSystemSeparators overwrites its separators and flags.
    TNumericStyle mStyle;
    bool mUseSystemFormats;
    bool mPlain;
    // As read from the value, with its sign and unrounded.
    FixPt mNumber;
    // Set by ApplyNegative alone, so the paths that do not reach it return false.
    bool mUseNegativeColor = false;
};

}  // namespace ApplyFormat
}  // namespace Zelto
