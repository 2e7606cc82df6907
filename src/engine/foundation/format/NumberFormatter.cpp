/*
 * Turns the number of one value into the text its style asks for and writes that text back into
 * the value. Format picks one path: as entered, boolean, general or decimal. The decimal path
 * works on the absolute number, rounds it if the digits are fixed, has NumData group and convert
 * the digits, and then adds the negative marks and the currency or percent sign. The number is
 * read once, at construction, so its sign stays known after the rounding. An object is meant for
 * one call of Format, which may change its copy of the style and its colour flag.
 */
#include "engine/foundation/format/NumberFormatter.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/format/ShownText.h"
#include "engine/foundation/format/SystemFormats.h"
#include "strings/format.h"

namespace Zelto::ApplyFormat {
namespace {

using enum TNumericStyle::Flag;

/// The general form shows this many digits.
constexpr int kGeneralDigits = 9;
/// It writes a number whose first digit lies further right with an exponent.
constexpr int kSmallestPlainPower = -4;

/// A negative form: which characters of a text go before the number and which after it.
struct NegativeForm {
    ResourceId text;
    size_t before;
    // Counted from where `before` ends. npos takes the rest, so a mark of any length can follow
    // the number; 1 and 1 put a pair of brackets around it.
    size_t after;
};

// By TNumericStyle::NegativeStyle.
constexpr NegativeForm kNegativeForms[] = {
    {StringId::kMinusSign, 1, 0},
    {StringId::kMinusSign, 0, 1},
    {StringId::kNegativeParentheses, 1, 1},
    {StringId::kNegativeAngleBrackets, 1, 1},
    {StringId::kCreditMark, 0, unistring::npos},
    {StringId::kNegativeTriangle, 1, 0},
};

/// Rounds a mantissa and returns 1 when that carried it to ten, from where it is brought back.
int RoundMantissa(FixPt& mantissa, int places) {
    // 9.99996 to four places rounds to 10, which has two integer digits. It becomes 1, and the
    // caller adds the returned 1 to the exponent.
    if (mantissa.Round(places).GetIntegerDigitCount() < 2) return 0;
    mantissa.Div10();
    return 1;
}

unistring LargeNumberText(FixPt number, const Locale& locale) {
    // 12345678901 has eleven integer digits, so the exponent is 10 and the mantissa 1.2345678901,
    // which is shown as 1.2346E+10.
    int exponent = number.GetIntegerDigitCount() - 1;
    // An exponent that may need three digits takes one from the mantissa.
    const int places = exponent < 99 ? 4 : 3;
    number.Div10(exponent);
    exponent += RoundMantissa(number, places);
    unistring digits = unistring::NumToString(exponent);
    AddLeadingChar(PadStyle::kZero, digits, 2);
    return number.AsUnistring(locale) + u"E+" + digits;
}

// Needs a nonzero fraction digit, or the loop would not end; GeneralFormat calls this for more
// than nine fraction digits and no integer ones. 0.00001234567 has its first digit at -5 and
// becomes 1.234567E-5, while 0.0001234567891 starts at -4 and is rounded to 0.000123457.
unistring SmallNumberText(FixPt number, const Locale& locale) {
    int exponent = -1;
    while (number.GetDecimalDigit(exponent) == 0) --exponent;
    if (exponent >= kSmallestPlainPower) return number.Round(kGeneralDigits).AsUnistring(locale);
    number.Mult10(-exponent);
    exponent += RoundMantissa(number, kGeneralDigits);
    return (number.AsUnistring(locale) + u'E').AppendNumber(exponent);
}

unistring ScientificText(const FixPt& number, const TNumericStyle& style, const Locale& locale) {
    const int places = style.Has(kFixedDigits) ? style.decimalDigits : 0;
    uint32_t flags = FixPt::kFormatScientific;
    if (style.Has(kFixedDigits)) flags |= places != 0 ? FixPt::kFormatExactPlaces : FixPt::kFormatNoFraction;
    unistring text;
    number.GetFormattedText(flags, places, locale, text);
    return text;
}

}  // namespace

NumberFormatter::NumberFormatter(const DBFileUser& fileUser, DBData& value, const TNumericStyle& style,
                                 bool useSystemFormats, bool plain)
    : mFileUser(fileUser),
      mValue(value),
      mStyle(style),
      mUseSystemFormats(useSystemFormats),
      mPlain(plain),
      mNumber(value.GetAsNumber()) {}

bool NumberFormatter::Format(const unistring& localeName) {
    if (mStyle.Has(kAsEntered)) {
        FormatAsEntered();
        return false;
    }
    if (mValue.GetAsView().starts_with(kInvalidText) || mNumber.IsKeptAsIs()) return false;

    if (!mNumber.IsValid()) {
        // Without a valid number, the general format keeps the entered form and the other formats,
        // scientific included, empty the text.
        mStyle.Has(kGeneral) && !mStyle.Has(kScientific) ? FormatAsEntered() : Show({});
    } else if (mStyle.Has(kBoolean) && !mPlain) {
        BooleanFormat();
    } else if (mStyle.Has(kGeneral)) {
        GeneralFormat();
    } else if (mStyle.Has(kHideZero) && mNumber.IsZero()) {
        // The test is on the unrounded number: 0.004 with two fixed digits is not hidden. The
        // general format is chosen earlier and so ignores this flag.
        Show({});
    } else {
        DecimalFormat(localeName);
    }
    return mUseNegativeColor;
}

void NumberFormatter::Show(std::u16string_view text) {
    ShowText(mValue, text, mValue.GetLocale(), DBDataType::kNumber);
}

void NumberFormatter::FormatAsEntered() { ShowAsEntered(mFileUser, mValue, DBDataType::kNumber, mUseSystemFormats); }

void NumberFormatter::BooleanFormat() { Show(mNumber.IsZero() ? mStyle.falseString : mStyle.trueString); }

void NumberFormatter::GeneralFormat() {
    if (mStyle.Has(kScientific)) return Show(ScientificText(mNumber, mStyle, mValue.GetLocale()));

    const Locale locale = DisplayLocale(mFileUser, mUseSystemFormats);
    const int integerDigits = mNumber.GetIntegerDigitCount();
    const int fractionDigits = mNumber.GetFractionDigitCount();
    if (integerDigits + fractionDigits < kGeneralDigits) return FormatAsEntered();
    if (integerDigits == 0 && fractionDigits > kGeneralDigits) return Show(SmallNumberText(mNumber, locale));

    FixPt number = mNumber;
    // Nine digits are kept in all, so 123456.78901 becomes 123456.789. Rounding can add a digit:
    // 999999999.5 grows to ten integer digits, which is why they are counted again below.
    if (integerDigits <= kGeneralDigits) number.Round(kGeneralDigits - integerDigits);
    Show(number.GetIntegerDigitCount() > kGeneralDigits ? LargeNumberText(number, locale) : number.AsUnistring(locale));
}

void NumberFormatter::DecimalFormat(const unistring& localeName) {
    if (mStyle.Has(kSystemSeparators)) TakeSystemSeparators(localeName);

    FixPt number = mNumber.Abs();
    // Scaling comes before the places are counted, so these apply to the percentage: 0.1234 goes
    // on as 12.34 with two places.
    if (mStyle.Has(kNotation | kPercent) && !mPlain) number.Mult10(2);
    uint32_t flags = FixPt::kFormatPlain | FixPt::kFormatAtMostPlaces;
    int places = number.GetFractionDigitCount();
    if (mStyle.Has(kFixedDigits)) {
        if (places > mStyle.decimalDigits) number.Round(mStyle.decimalDigits);
        flags |= FixPt::kFormatExactPlaces;
        // Round gets a negative digit count as it is, but the text cannot have fewer than zero
        // places.
        places = std::max<int>(mStyle.decimalDigits, 0);
    }

    const Locale locale = mFileUser.GetLocale();
    const char16_t point = mStyle.decimalPoint != 0 ? mStyle.decimalPoint : locale->decimalSeparator;
    unistring text;
    number.GetFormattedText(flags, places, locale, text);
    // Must come before the grouping. If the locale's point is '.' and the style groups by '.' with
    // a decimal ',', 1234.5 becomes 1234,5 and then 1.234,5; replacing afterwards would change the
    // group separator too.
    text.ReplaceAll(locale->decimalSeparator, point);

    NumData digits(std::move(number), std::move(text), point);
    digits.Translate(GetGrouping(), mStyle.charStyle, mStyle.thousandsSep);
    text = digits.GetDataString();
    if (mPlain) return Show(text);

    // The order decides which mark is outermost: with a leading $ and parentheses, -5 becomes $(5)
    // here and ($5) in the other branch.
    if (mStyle.Has(kCurrencyOutside)) {
        ApplyNegative(text);
        ApplyNotation(text);
    } else {
        ApplyNotation(text);
        ApplyNegative(text);
    }
    Show(text);
}

// Changes only this object's copy of the style, and must run before the separators are read. An
// empty answer leaves the style's own character in place. A grouping character also turns grouping
// on, even if the style had it off.
void NumberFormatter::TakeSystemSeparators(const unistring& localeName) {
    unistring decimal;
    unistring grouping;
    if (mStyle.Has(kSystemCurrencySeparators)) {
        GetSystemCurrencySeparators(decimal, grouping, localeName);
    } else {
        GetSystemDecimalSeparators(decimal, grouping, localeName);
    }
    if (!decimal.empty()) mStyle.decimalPoint = decimal.front();
    if (!grouping.empty()) {
        mStyle.thousandsSep = grouping.front();
        mStyle.flags |= kGrouped;
    }
}

NumData::Grouping NumberFormatter::GetGrouping() const {
    if (!mStyle.Has(kGrouped) || mPlain) return NumData::Grouping::kNone;
    if (mStyle.Has(TNumericStyle::kTenThousands)) return NumData::Grouping::kTenThousands;
    return mStyle.Has(kFullKanji) ? NumData::Grouping::kTenThousandsWithSubUnits : NumData::Grouping::kThousands;
}

void NumberFormatter::ApplyNegative(unistring& text) {
    // The sign is that of the number before rounding, so a small debit stays a debit.
    if (!mNumber.IsNegative()) return;
    mUseNegativeColor = mStyle.Has(kColorNegative);
    const auto index = static_cast<size_t>(mStyle.negativeStyle);
    // The colour is already decided, so a style value outside the table can still colour the
    // number but adds no mark.
    if (index >= std::size(kNegativeForms)) return;
    const NegativeForm& form = kNegativeForms[index];
    const unistring& marks = Localized(form.text);
    text = marks.substr(0, form.before) + text + marks.substr(form.before, form.after);
}

void NumberFormatter::ApplyNotation(unistring& text) const {
    if (!mStyle.Has(kNotation)) return;
    if (mStyle.Has(kPercent)) {
        text += Localized(StringId::kPercentSign);
    } else {
        text.insert(mStyle.Has(kCurrencyLeads) ? 0 : text.size(), mStyle.currencySymbol);
    }
}

}  // namespace Zelto::ApplyFormat
