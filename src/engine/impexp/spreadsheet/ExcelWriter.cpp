/*
 * Turns the number, date and time styles of a layout object into spreadsheet format codes, and
 * prepares sheet names and property texts as UTF-8. The number and time builders first settle the
 * cases that have a fixed code, then assemble the others piece by piece. A time stamp joins the
 * date code and the clock code with a space. Currency symbols, marker texts and unit words go in
 * as quoted literals, so that their characters are not read as codes. Nothing is kept between
 * calls.
 */
#include "engine/impexp/spreadsheet/ExcelWriter.h"

#include "basekit/io/UniversalPath.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "strings/format.h"

namespace Zelto {
namespace {

using NumberFlag = TNumericStyle::Flag;

constexpr const char16_t* kGeneralCode = u"GENERAL";
// The brackets make the hours a running total: 30 hours show as 30:00:00, while the clock code
// below starts again at 24 and shows 06:00:00.
constexpr const char16_t* kElapsedCode = u"[hh]:mm:ss";
constexpr const char16_t* kClockCode = u"hh:mm:ss";
constexpr size_t kMaxWorksheetName = 31;
constexpr size_t kMaxProperty = 2048;
// The mask takes in the percent flag, so a percentage equals neither of the two values below and
// gets no currency symbol.
constexpr uint16_t kCurrencyPlacement = NumberFlag::kCurrencyLeads | NumberFlag::kPercent | NumberFlag::kNotation;
constexpr uint16_t kCurrencyBefore = NumberFlag::kCurrencyLeads | NumberFlag::kNotation;
constexpr uint16_t kCurrencyAfter = NumberFlag::kNotation;
constexpr uint16_t kSystemTimeFormats = TTimeStyle::kSystemShort | TTimeStyle::kSystemLong;
constexpr int kDefaultDecimals = 2;

/// The numerals of Japanese number formats, by the digit style of a number.
const char16_t* NumberNumerals(DigitStyle style) {
    switch (style) {
        case DigitStyle::kFullWidth: return u"[DBNum3][$-411]";
        case DigitStyle::kKanji: return u"[DBNum1][$-411]";
        case DigitStyle::kFormalKanji: return u"[DBNum2][$-411]";
        default: return u"";
    }
}

// Unlike numbers, times take numerals for kKanjiWithUnits too, and none for kFormalKanji.
const char16_t* TimeNumerals(DigitStyle style) {
    switch (style) {
        case DigitStyle::kFullWidth: return u"[DBNum3][$-411]";
        case DigitStyle::kKanji:
        case DigitStyle::kKanjiWithUnits: return u"[DBNum1][$-411]";
        default: return u"";
    }
}

struct NegativeSign {
    const char16_t* prefix;
    const char16_t* suffix;
};

// A separate negative section shows no minus by itself, so the sign has to come from here; an
// unlisted style adds none. The credit text brings its own quotation marks because it is inserted
// as it stands.
NegativeSign SignOf(TNumericStyle::NegativeStyle style) {
    using enum TNumericStyle::NegativeStyle;
    switch (style) {
        case kLeadingMinus: return {u"-", u""};
        case kTrailingMinus: return {u"", u"-"};
        case kParentheses: return {u"(", u")"};
        case kAngleBrackets: return {u"<", u">"};
        case kCredit: return {u"", u"\" CR\""};
        case kTriangle: return {u"\u25B2", u""};
        default: return {u"", u""};
    }
}

// Inner quotation marks become underscores first, as one would end the literal early: a"b gives
// "a_b". The two added marks count in the size by which CreateNumberFormatString steps over a
// currency.
unistring Quoted(std::u16string_view text) {
    unistring quoted(text);
    ExcelWriter::ConvertQuotationMarks(quoted);
    return u"\"" + quoted + u"\"";
}

}  // namespace

void ExcelWriter::ConvertQuotationMarks(unistring& text) { text.ReplaceAll(u'"', u'_'); }

unistring ExcelWriter::CreateNumberFormatString(const TLayoutObjectAttrs* attributes) {
    if (!attributes) return kGeneralCode;
    const TNumericStyle& style = attributes->numberFormat;
    const uint16_t flags = style.flags;
    // Tested first, so it wins over the general and boolean flags. Three fixed decimals give
    // 0.000E+#0, none give 0E+#0.
    if (flags & NumberFlag::kScientific) {
        if (!(flags & NumberFlag::kFixedDigits)) return u"0.0#############E+#0";
        unistring code = u"0";
        if (style.decimalDigits > 0) code += u"." + unistring(size_t(style.decimalDigits), u'0');
        return code + u"E+#0";
    }
    if (flags & (NumberFlag::kAsEntered | NumberFlag::kGeneral)) return kGeneralCode;
    if (flags & NumberFlag::kBoolean) {
        const unistring yes = Quoted(style.trueString.view());
        // The sections are for positive, negative and zero, so a nonzero value of either sign
        // shows the true text.
        return yes + u";" + yes + u";" + Quoted(style.falseString.view());
    }

    const unistring numerals = NumberNumerals(style.charStyle);
    const unistring currency = Quoted(style.currencySymbol.view());
    unistring positive;
    if ((flags & kCurrencyPlacement) == kCurrencyBefore) positive = currency;
    positive += u"#";
    if (flags & NumberFlag::kGrouped) positive += u",";
    positive += u"##0";
    const int decimals = flags & NumberFlag::kFixedDigits ? style.decimalDigits : kDefaultDecimals;
    // Without decimals the point goes too. The test also keeps a negative count from turning into
    // a huge size_t.
    if (decimals > 0) positive += u"." + unistring(size_t(decimals), u'0');
    if ((flags & kCurrencyPlacement) == kCurrencyAfter) positive += currency;
    if (flags & NumberFlag::kPercent) positive += u"%";
    // Copied before the padding is added: _) leaves a blank as wide as a closing parenthesis,
    // which lines positives up with negatives in parentheses.
    unistring negative = positive;
    positive += u"_)";

    const NegativeSign sign = SignOf(style.negativeStyle);
    const size_t length = negative.size();
    // How far the sign moves inwards to leave the currency outside it; 0 puts the sign around the
    // whole number.
    const size_t outside =
        (flags & NumberFlag::kNotation) && (flags & NumberFlag::kCurrencyOutside) ? currency.size() : 0;
    if (flags & NumberFlag::kCurrencyLeads) {
        // The suffix goes in first, because the prefix would shift its place. With "$" leading and
        // outside, "$"#,##0.00 has 11 units and becomes "$"(#,##0.00); with outside at 0 it
        // becomes ("$"#,##0.00).
        negative.insert(length, sign.suffix);
        negative.insert(outside, sign.prefix);
    } else {
        negative.insert(length - outside, sign.suffix);
        negative.insert(0, sign.prefix);
    }
    // Numerals and colour hold for one section only, so the numerals are repeated for the negative
    // one.
    unistring code = numerals + positive + u";";
    if (flags & NumberFlag::kColorNegative) code += u"[Red]";
    code += numerals + negative;
    // The last semicolon opens an empty third section, which shows nothing for zero.
    if (flags & NumberFlag::kHideZero) code += u";";
    return code;
}

unistring ExcelWriter::CreateDateFormatString(const TLayoutObjectAttrs*, const Locale& locale) {
    using Order = International::DateOrder;
    const unistring separator(1, locale->dateSeparator);
    const auto join = [&separator](std::u16string_view a, std::u16string_view b, std::u16string_view c) {
        return unistring(a) + separator + unistring(b) + separator + unistring(c);
    };
    // A locale with kDMY and a slash gives dd/mm/yyyy; an order not listed gives an empty code.
    switch (locale->dateOrder) {
        case Order::kMDY: return join(u"mm", u"dd", u"yyyy");
        case Order::kDMY: return join(u"dd", u"mm", u"yyyy");
        case Order::kYMD: return join(u"yyyy", u"mm", u"dd");
        case Order::kMYD: return join(u"mm", u"yyyy", u"dd");
        case Order::kDYM: return join(u"dd", u"yyyy", u"mm");
        case Order::kYDM: return join(u"yyyy", u"dd", u"mm");
        default: return {};
    }
}

unistring ExcelWriter::CreateTimeFormatString(const TLayoutObjectAttrs* attributes, bool forTimeStamp) {
    // Answered before the attributes are looked at, so they may be null here.
    if (forTimeStamp) return kClockCode;
    if (!attributes) return kElapsedCode;
    const TTimeStyle& style = attributes->timeFormat;
    const uint16_t flags = style.flags;
    if (flags & kSystemTimeFormats) return kClockCode;
    if (flags & TTimeStyle::kAsEntered) return kElapsedCode;

    const bool padHours = style.hourStyle != PadStyle::kNone;
    const bool padOthers = style.minsecStyle != PadStyle::kNone;
    unistring separator(1, style.separator);
    // A zero separator means none; it must not reach the code as a NUL character.
    if (style.separator == 0) separator.clear();
    ConvertQuotationMarks(separator);
    struct Unit {
        TTimeStyle::Flag flag;
        const char16_t* code;
        ResourceId word;
    };
    const Unit units[] = {
        {TTimeStyle::kHours, padHours ? u"hh" : u"h", StringId::kHoursUnit},
        {TTimeStyle::kMinutes, padOthers ? u"mm" : u"m", StringId::kMinutesUnit},
        {TTimeStyle::kSeconds, padOthers ? u"ss" : u"s", StringId::kSecondsUnit},
    };
    unistring code;
    size_t firstStart = unistring::npos;
    size_t firstLength = 0;
    for (const Unit& unit : units) {
        if (!style.Has(unit.flag)) continue;
        const bool first = firstStart == unistring::npos;
        // Written before each unit but the first, so a unit that is left out leaves no stray
        // separator.
        if (!first && style.Has(TTimeStyle::kSeparated)) code += u"\"" + separator + u"\"";
        if (first) {
            firstStart = code.size();
            firstLength = std::u16string_view(unit.code).size();
        }
        code += unit.code;
        // A unit's word is a literal, so that its letters are not read as codes themselves.
        if (!style.Has(TTimeStyle::kSeparated)) code += Quoted(Localized(unit.word));
    }
    // With no unit chosen there is nothing to bracket below, and firstStart would be no valid
    // place.
    if (firstStart == unistring::npos) return kElapsedCode;

    // AM/PM needs hours; minutes or seconds alone are treated as a duration.
    const bool twelveHour = style.Has(TTimeStyle::kHours) && !style.Has(TTimeStyle::kTwentyFourHour);
    if (twelveHour) {
        code = style.Has(TTimeStyle::kTwelveHourTextLeads) ? u"AM/PM " + code : code + u" AM/PM";
    } else {
        // The first unit becomes a running total, as in [hh]":"mm; a lone mm would otherwise mean
        // the month. The closing bracket goes in first, and the marker only afterwards, so that
        // firstStart still holds.
        code.insert(firstStart + firstLength, u"]");
        code.insert(firstStart, u"[");
        const std::u16string_view marker = style.ampmString.view();
        if (style.Has(TTimeStyle::kTwentyFourHour) && !marker.empty()) {
            code = style.Has(TTimeStyle::kTwentyFourHourTextLeads) ? Quoted(marker) + code : code + Quoted(marker);
        }
    }
    return TimeNumerals(style.charStyle) + code;
}

unistring ExcelWriter::CreateTimeStampFormatString(const TLayoutObjectAttrs* attributes, const Locale& locale) {
    return CreateDateFormatString(attributes, locale) + u" " + CreateTimeFormatString(attributes, true);
}

// Utilities

void AppendOOXMLEscapedChar(unistring& text, char16_t unit) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    text += u"_x";
    // Takes four hexadecimal digits from the highest down, so a carriage return becomes _x000D_.
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[unit >> shift & 0xF];
    text += u"_";
}

std::string toString(const UniversalPath& path) {
    std::string text = path.GetOSCommandLineFormat();
    if (!text.empty()) return text;
    // A path without a text of its own is built from its parent's text and its name; the copy
    // keeps the caller's path unchanged.
    UniversalPath parent = path;
    parent.SetToParent();
    return parent.GetOSCommandLineFormat() + "/" + path.GetName().ToUTF8();
}

// Counts bytes, not characters; a shorter text comes back whole.
std::string truncate(const std::string& text, size_t count) { return text.substr(0, count); }

std::string trim(const std::string& text) {
    constexpr const char* kBlank = " \t\n";
    const size_t first = text.find_first_not_of(kBlank);
    // A text of blanks only ends here, so the search from the end below always finds something.
    // Carriage returns are not trimmed.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string MakeUTF8WorksheetNameString(const unistring& name) {
    unistring result;
    // The limit counts 16-bit units before escaping, so a carriage return uses one of the 31
    // though it is written as seven characters.
    for (const char16_t unit : name.substr(0, kMaxWorksheetName)) {
        if (unit == u'\t') {
            result += u' ';
        } else if (unit == u'\r') {
            // XML readers turn a bare carriage return into a line feed; the escape preserves it.
            AppendOOXMLEscapedChar(result, unit);
        } else if (std::u16string_view(u"*/:?[\\]").find(unit) != std::u16string_view::npos) {
            // Excel does not accept these characters in a sheet name.
            result += u'_';
        } else {
            result += unit;
        }
    }
    return result.ToUTF8();
}

std::string MakeUTF8WorksheetPropString(const unistring& text) {
    unistring result;
    // Cut before escaping, as for sheet names, but tabs and punctuation stay as they are.
    for (const char16_t unit : text.substr(0, kMaxProperty)) {
        if (unit == u'\r') {
            AppendOOXMLEscapedChar(result, unit);
        } else {
            result += unit;
        }
    }
    return result.ToUTF8();
}

}  // namespace Zelto
