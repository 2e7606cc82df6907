/*
 * Groups and rewrites the digits of numbers that are already text. A grouping splits the text at
 * the decimal character, works on the integer part alone and joins the halves again; the groupings
 * by ten thousand hand groups of up to four digits on to the sub-number step. The digits stay
 * ASCII until the grouping is finished, because its steps compare with ASCII signs, zeros and
 * ones. ConvertToAsianString reuses the same steps for a part of a date or a time.
 */
#include "engine/foundation/format/NumData.h"

#include <algorithm>

#include "basekit/text/Unicode.h"
#include "datacore/resource/DBResource.h"
#include "strings/format.h"

namespace Zelto {
namespace {

constexpr size_t kThousandDigits = 3;
constexpr size_t kTenThousandDigits = 4;
// ASCII zero, U+0030, plus this is U+FF10, the full-width zero; the other digits follow in the
// same order.
constexpr char16_t kFullWidthOffset = 0xFEE0;

bool IsSign(char16_t unit) { return unit == u'-' || unit == u'+'; }

}  // namespace

NumData::NumData(FixPt number, unistring text, char16_t decimal)
    : mNumber(std::move(number)),
      mText(std::move(text)),
      mDecimal(decimal != 0 ? decimal : Locale()->decimalSeparator) {}

bool NumData::SplitString(unistring& integerPart, unistring& fractionPart) const {
    const size_t point = mText.find(mDecimal);
    integerPart = mText.substr(0, point);
    fractionPart = mText.substr(point);
    fractionPart.DeleteChar(mDecimal);
    return point != unistring::npos;
}

void NumData::InsertThousandSep(Grouping kind, DigitStyle charStyle, char16_t separator) {
    if (kind == Grouping::kNone) return;
    unistring integerPart;
    unistring fractionPart;
    const bool hasPoint = SplitString(integerPart, fractionPart);
    if (kind == Grouping::kThousands) {
        DoSeparator(integerPart, separator);
    } else {
        DoTenThouSeparator(integerPart, charStyle == DigitStyle::kFormalKanji, kind != Grouping::kTenThousands);
    }
    mText = std::move(integerPart);
    // The point returns even when no digits follow it, so a text that ends in its point keeps it.
    if (hasPoint) (mText += mDecimal) += fractionPart;
}

void NumData::Translate(Grouping kind, DigitStyle charStyle, char16_t separator) {
    InsertThousandSep(kind, charStyle, separator);
    TempNumTo2BText(mText, charStyle);
}

void NumData::DoSeparator(unistring& text, char16_t separator) {
    if (!IsValidSeparator(separator)) return;
    // Going from the right keeps the earlier positions valid after an insertion. 1234567 gets
    // separators at 4 and 1; -123456 gets one at 4, and the sign at 0 prevents another at 1.
    for (size_t position = text.size(); position > kThousandDigits;) {
        position -= kThousandDigits;
        if (!IsSign(text[position - 1])) text.insert(position, 1, separator);
    }
}

// Units are taken from the front of their string, the smallest first. With units A and B,
// 123456789 without sub-units gives 6789, then 2345A, then 1B, joined as 1B2345A6789.
void NumData::DoTenThouSeparator(unistring& text, bool formal, bool withSubUnits) {
    std::u16string_view units = Localized(formal ? StringId::kFormalTenThousandUnits : StringId::kTenThousandUnits);
    if (text.empty() || units.empty()) return;
    if (text.size() <= kTenThousandDigits) return HandleSubNumber(text, formal, withSubUnits, true);
    if (units.size() < 2) return;

    // `text` shrinks to the leading part, for which the last unit is kept back.
    const auto takeGroup = [&] {
        unistring group = text.substr(text.size() - kTenThousandDigits);
        text.resize(text.size() - kTenThousandDigits);
        HandleSubNumber(group, formal, withSubUnits, false);
        return group;
    };
    unistring grouped = takeGroup();
    for (; text.size() > kTenThousandDigits && units.size() > 1; units.remove_prefix(1)) {
        // A group of four zeros comes back empty and loses its unit too, but its place is still
        // used up: 100000000 becomes 1 and the second unit.
        if (const unistring group = takeGroup(); !group.empty()) grouped.insert(0, group + units.front());
    }
    // A sign alone is left when the digits fill whole groups, as in -1234, and it must get no
    // unit. takeGroup runs only on more than four characters, so there is a last one to read.
    if (!IsSign(text.back())) {
        if (text.size() <= kTenThousandDigits) HandleSubNumber(text, formal, withSubUnits, true);
        text += units.front();
    }
    text += grouped;
}

void NumData::DoSubNumber(unistring& text, bool formal, bool keepZero) {
    const unistring& units = Localized(formal ? StringId::kFormalSubUnits : StringId::kSubUnits);
    text.RemoveLeadingSpaces();
    if (text == u"0") return;
    const size_t firstDigit = !text.empty() && IsSign(text.front());
    unistring written = text.substr(0, firstDigit);
    // Powers count from the right, so units[0] belongs to the tens. 1203 gives units[2], 2,
    // units[1], 3; the formal style also writes the leading 1. Zeros leave no trace.
    for (size_t i = firstDigit; i < text.size(); ++i) {
        if (text[i] == u'0') continue;
        const size_t power = text.size() - 1 - i;
        const bool hasUnit = power > 0 && power <= units.size();
        if (formal || !hasUnit || text[i] != u'1') written += text[i];
        if (hasUnit) written += units[power - 1];
    }
    text = written.empty() && keepZero ? u"0" : written;
}

void NumData::HandleSubNumber(unistring& text, bool formal, bool withSubUnits, bool keepZero) {
    if (withSubUnits) return DoSubNumber(text, formal, keepZero);
    if (EraseLeadingZeros(text) && keepZero) text = u"0";
}

bool NumData::EraseLeadingZeros(unistring& text) { return text.erase(0, text.find_first_not_of(u"0")).empty(); }

void TempNumTo2BText(unistring& text, DigitStyle charStyle) {
    for (char16_t& unit : text) {
        if (!Unicode::IsASCIIDigit(unit)) continue;
        if (charStyle == DigitStyle::kFullWidth) unit += kFullWidthOffset;
        if (charStyle == DigitStyle::kKanji) unit = Unicode::GetAsKanjiNumeral(unit);
        if (charStyle == DigitStyle::kFormalKanji) unit = Unicode::GetAsOldKanjiNumeral(unit);
    }
}

void ApplyFormat::ConvertToAsianString(unistring& text, DigitStyle charStyle) {
    if (charStyle != DigitStyle::kKanjiWithUnits) return TempNumTo2BText(text, charStyle);
    // Units go into the whole number only: seconds may have a fraction.
    const size_t end = text.find_first_not_of(u" 0123456789");
    // The set above includes the space because the text may be padded. Padding goes when the units
    // are written: 05.5 becomes 5.5 before its digits turn to Kanji.
    unistring whole = text.substr(0, end);
    NumData::DoTenThouSeparator(whole, false, true);
    TempNumTo2BText(text.replace(0, end, whole), DigitStyle::kKanji);
}

void ApplyFormat::AddLeadingChar(PadStyle padStyle, unistring& text, size_t width) {
    // This also keeps the unsigned subtractions below from wrapping round.
    if (text.size() >= width) return;
    if (padStyle == PadStyle::kZero) text.insert(0, width - text.size(), u'0');
    if (padStyle == PadStyle::kSpace) text.insert(0, width - text.size(), u' ');
}

}  // namespace Zelto
