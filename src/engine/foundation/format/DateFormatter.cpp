/*
 * Builds the text of one date from a style, a display locale and the file's language. Format
 * writes the result into a value, while CustomFormat only returns it and so also serves the date
 * half of a timestamp. CustomFormat chooses between custom, numeric, system and long layouts;
 * apart from the system ones, these are lists of elements and separators whose elements are all
 * rendered by GetElement. Whether a date counts as Japanese is settled at construction and affects
 * the names, the weekday and the long layout.
 */
#include "engine/foundation/format/DateFormatter.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/format/NumData.h"
#include "engine/foundation/format/ShownText.h"
#include "engine/foundation/format/SystemFormats.h"
#include "strings/format.h"

namespace Zelto::ApplyFormat {
namespace {

using Element = International::DateElement;
using DateFormat = TDateStyle::Format;

// Weekdays are numbered from 1, starting with Sunday.
constexpr int kSunday = 1;
/// What follows the one character that names a Japanese weekday.
constexpr size_t kJapaneseWeekdaySuffix = 2;

// By International::DateOrder.
constexpr std::array<Element, 3> kNumericOrders[] = {
    {Element::kMonthNumber, Element::kDay, Element::kYear}, {Element::kDay, Element::kMonthNumber, Element::kYear},
    {Element::kYear, Element::kMonthNumber, Element::kDay}, {Element::kMonthNumber, Element::kYear, Element::kDay},
    {Element::kDay, Element::kYear, Element::kMonthNumber}, {Element::kYear, Element::kDay, Element::kMonthNumber},
};

bool StartsWithIdeograph(std::u16string_view text) {
    // Looks at the first UTF-16 unit only, so kana and ideographs stored as surrogate pairs do not
    // count.
    return !text.empty() && ((text[0] >= 0x4E00 && text[0] <= 0x9FCB) || (text[0] >= 0x3400 && text[0] <= 0x4DB5));
}

Locale Japanese() { return Locale(LocaleType::kJapanese); }

/// Whether the locale's names are Japanese, so that Roman ones have to come from elsewhere.
bool NeedToUseRomanDateForJ(const Locale& locale) {
    // Compares a name and not the locale's type, so a locale of another type that carries Japanese
    // names counts too.
    return locale->GetDayName(kSunday) == Japanese()->GetDayName(kSunday);
}

/// What stands for an element of the locale's long date in one of the long formats.
Element VaryElement(Element element, DateFormat format, bool japanese) {
    // Formats other than these four set none of the flags, so without Japanese their elements pass
    // through unchanged. With kAbbreviatedWithWeekday, a non-Japanese weekday and month name both
    // become their short forms.
    const bool withoutWeekday = format == DateFormat::kAbbreviated || format == DateFormat::kLong;
    const bool abbreviated = format == DateFormat::kAbbreviated || format == DateFormat::kAbbreviatedWithWeekday;
    const bool full = format == DateFormat::kLong || format == DateFormat::kLongWithWeekday;
    switch (element) {
        case Element::kWeekday:
            if (withoutWeekday) return Element::kNone;
            return japanese ? Element::kJapaneseWeekday : abbreviated ? Element::kShortWeekday : element;
        case Element::kMonthName:
            // A Japanese date gives the month as a number, whatever the length of the format.
            return japanese ? Element::kMonthNumber : abbreviated ? Element::kShortMonthName : element;
        case Element::kYear: return japanese && full ? Element::kEraYear : element;
        case Element::kEraYear: return japanese && abbreviated ? Element::kYear : element;
        case Element::kJapaneseWeekday:
        case Element::kShortJapaneseWeekday:
            // Unlike kWeekday above, these elements are dropped for a missing weekday only when
            // the date is Japanese.
            if (japanese && withoutWeekday) return Element::kNone;
            return japanese && abbreviated ? Element::kJapaneseWeekday : element;
        default: return element;
    }
}

const unistring& ShortOrFull(const unistring& shortName, const unistring& fullName) {
    // Locales may lack short names; the full one is shown then, so that the element does not
    // vanish.
    return shortName.empty() ? fullName : shortName;
}

}  // namespace

bool UseJapaneseDate(const DBFileUser& fileUser, const TDateStyle& style) {
    // One separator that begins with an ideograph is enough, even in a file of another language.
    return fileUser.GetLocale().GetType() == LocaleType::kJapanese ||
           std::ranges::any_of(style.DateElementSep, StartsWithIdeograph);
}

bool IsConvertedFromZLQ(const Locale& locale) {
    return std::ranges::any_of(locale->longDateSeparators, StartsWithIdeograph) &&
           locale->GetDayName(kSunday) == u"Sunday";
}

DateFormatter::DateFormatter(const DBFileUser& fileUser, DBData& value, const TDateStyle& style, bool useSystemFormats)
    : DateFormatter(fileUser, value.GetAsDate(), style, useSystemFormats) {
    // Set after the delegated constructor has copied the date. The value is kept by pointer and
    // must outlive the formatter.
    mValue = &value;
}

DateFormatter::DateFormatter(const DBFileUser& fileUser, const DateTime& date, const TDateStyle& style,
                             bool useSystemFormats)
    : mFileUser(fileUser),
      mDate(date),
      mStyle(style),
      mUseSystemFormats(useSystemFormats),
      mJapaneseDate(UseJapaneseDate(fileUser, style)) {}

void DateFormatter::Format(const unistring& localeName) {
    // A formatter made from a bare date has no value to write to.
    if (!mValue) return;
    if (mStyle.format == DateFormat::kAsEntered) {
        return ShowAsEntered(mFileUser, *mValue, DBDataType::kDate, mUseSystemFormats);
    }
    Locale locale = DisplayLocale(mFileUser, mUseSystemFormats);
    // This changes just the locale that the shown text is tagged with; CustomFormat picks its own
    // locale for the text itself.
    if (mUseSystemFormats && mJapaneseDate && NeedToUseRomanDateForJ(locale)) locale = Locale(LocaleType::kEnglish);
    ShowText(*mValue, CustomFormat(localeName), locale, DBDataType::kDate);
}

unistring DateFormatter::CustomFormat(const unistring& localeName) const {
    // Must come before the validity test, so that an empty date shows nothing instead of the
    // invalid text.
    if (mDate.IsEmpty()) return {};
    if (!mDate.IsValid()) return kInvalidText;
    const Locale locale = DisplayLocale(mFileUser, mUseSystemFormats);
    switch (mStyle.format) {
        case DateFormat::kCustom: return GetCustomDate(locale);
        case DateFormat::kNumericShortYear:
        case DateFormat::kNumeric: return GetNumericDate(locale);
        case DateFormat::kSystemShort:
        case DateFormat::kSystemLong: {
            // The system formatter takes a value, and this object may have been made without one,
            // so a temporary one carries the date.
            DBData date(mFileUser);
            date.SetDateTime(mDate, DBDataType::kDate);
            return GetDateStringInSystemFormat(mStyle.format, &date, localeName);
        }
        default:
            // The Japanese long layout needs both a Japanese date and a locale with Japanese names
            // or Japanese separators around English names.
            return FormatAs(locale, mJapaneseDate && (IsConvertedFromZLQ(locale) || NeedToUseRomanDateForJ(locale)));
    }
}

unistring DateFormatter::GetCustomDate(const Locale& locale) const {
    // There is one more separator than there are elements: the first precedes them all, and
    // separator i + 1 follows element i.
    unistring text = mStyle.DateElementSep.front().view();
    for (size_t i = 0; i < mStyle.DateElement.size(); ++i) {
        const Element element = mStyle.DateElement[i];
        text += GetElement(element, locale);
        if (mJapaneseDate && element == Element::kJapaneseWeekday && text.size() >= kJapaneseWeekdaySuffix) {
            // Cuts a full weekday name of three characters down to the first, which alone names
            // the day, before the separator is added. FormatAs keeps the full name.
            text.resize(text.size() - kJapaneseWeekdaySuffix);
        }
        text += mStyle.DateElementSep[i + 1];
    }
    return text;
}

unistring DateFormatter::GetNumericDate(const Locale& locale) const {
    const auto order = static_cast<size_t>(locale->dateOrder);
    unistring text;
    for (size_t i = 0; i < kNumericOrders->size(); ++i) {
        // An order outside the table makes all three elements the year instead of reading past its
        // end.
        Element element = order < std::size(kNumericOrders) ? kNumericOrders[order][i] : Element::kYear;
        if (element == Element::kYear && mStyle.format == DateFormat::kNumericShortYear) element = Element::kShortYear;
        // A separator of 0 means none, so the parts run together. With day, month, year order,
        // '/', zero padding and a short year, 7 March 2005 gives "07/03/05".
        if (i > 0 && mStyle.separator != 0) text += mStyle.separator;
        text += GetElement(element, locale);
    }
    return text;
}

unistring DateFormatter::FormatAs(const Locale& locale, bool japanese) const {
    unistring text = locale->longDateSeparators.front();
    for (size_t i = 0; i < locale->longDateElements.size(); ++i) {
        const Element element = VaryElement(locale->longDateElements[i], mStyle.format, japanese);
        // Skips the separator that follows as well, so a dropped weekday leaves no stray
        // punctuation behind.
        if (element == Element::kNone) continue;
        text += GetElement(element, locale);
        // The separator after a Japanese weekday is left out.
        if (element != Element::kJapaneseWeekday) text += locale->longDateSeparators[i + 1];
    }
    return text;
}

unistring DateFormatter::GetElement(Element element, const Locale& locale) const {
    // A Japanese date in a Japanese locale takes its plain weekday and month names from English.
    // The Japanese weekday elements below ask the Japanese locale directly, so they stay Japanese.
    const bool romanNames =
        mJapaneseDate && locale.GetType() == LocaleType::kJapanese && NeedToUseRomanDateForJ(locale);
    const Locale names = romanNames ? Locale(LocaleType::kEnglish) : locale;
    const int weekday = mDate.DayOfWeek();
    const int month = mDate.GetMonth();
    // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2
    // and December 11 / 3 + 1 = 4.
    const int quarter = (month - 1) / 3 + 1;
    switch (element) {
        case Element::kDay: return GetNumber(mDate.GetDay(), mStyle.dayStyle, 2);
        case Element::kShortWeekday: return ShortOrFull(names->GetShortDayName(weekday), names->GetDayName(weekday));
        case Element::kWeekday: return names->GetDayName(weekday);
        case Element::kMonthNumber: return GetNumber(month, mStyle.monthStyle, 2);
        case Element::kShortMonthName: return ShortOrFull(names->GetShortMonthName(month), names->GetMonthName(month));
        case Element::kMonthName: return names->GetMonthName(month);
        case Element::kShortYear: return GetShortYear();
        case Element::kYear: return GetNumber(mDate.GetYear(), PadStyle::kZero, 4);
        case Element::kShortQuarterName: return locale->GetShortQuarterName(quarter);
        case Element::kQuarterName: return locale->GetQuarterName(quarter);
        // Relies on the four quarter strings having consecutive ids, from the first quarter on.
        case Element::kQuarterText: return Localized(StringId::kFirstQuarter + (quarter - 1));
        case Element::kHalfYearText:
            return Localized(quarter <= 2 ? StringId::kFirstHalfYear : StringId::kSecondHalfYear);
        case Element::kEraYear: return GetEmperorYearName(DateTime::EraForm::kFull);
        case Element::kShortEraYear: return GetEmperorYearName(DateTime::EraForm::kShort);
        case Element::kRomanEraYear: return GetEmperorYearName(DateTime::EraForm::kRoman);
        case Element::kJapaneseWeekday: return Japanese()->GetDayName(weekday);
        case Element::kShortJapaneseWeekday: return u'(' + Japanese()->GetShortDayName(weekday) + u')';
        // kNone and unknown elements add no text, though in a custom date their separator still
        // appears.
        default: return {};
    }
}

unistring DateFormatter::GetShortYear() const {
    // The last two digits that the year has: 2005 gives "05", the year 5 only "5".
    return GetNumber(mDate.GetYear() % 100, PadStyle::kZero, mDate.GetYear() < 10 ? 1 : 2);
}

unistring DateFormatter::GetNumber(int number, PadStyle padStyle, size_t width) const {
    unistring text = unistring::NumToString(number);
    // Padding comes before the conversion, so that the width is counted in plain digits and the
    // added characters are converted too.
    AddLeadingChar(padStyle, text, width);
    ConvertToAsianDateString(text);
    return text;
}

unistring DateFormatter::GetEmperorYearName(DateTime::EraForm form) const {
    DateTime::Span span;
    unistring text = mDate.GetEmperorYear(form, &span);
    // The span marks the year's digits within the era text. Only they are converted and put back,
    // which leaves the era's name as it is.
    unistring digits = text.substr(span.start, span.length);
    ConvertToAsianDateString(digits);
    return text.replace(span.start, span.length, digits);
}

void DateFormatter::ConvertToAsianDateString(unistring& text) const { ConvertToAsianString(text, mStyle.charStyle); }

}  // namespace Zelto::ApplyFormat
