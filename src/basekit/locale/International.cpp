/*
 * Translates date elements to fixed names and back through one table, and looks up day, month and
 * quarter names by number. The name getters share one range-checked helper and return references,
 * so a result must not outlive the conventions it was read from.
 */
#include "basekit/locale/International.h"

#include <algorithm>

#include "basekit/text/Collator.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

/// By the number of the element.
constexpr std::u16string_view kElementNames[] = {
    u"None",         u"Day",       u"ShortWeekday", u"Weekday",      u"MonthNumber",     u"ShortMonthName",
    u"MonthName",    u"ShortYear", u"Year",         u"ShortQuarter", u"Quarter",         u"QuarterText",
    u"HalfYearText", u"EraYear",   u"ShortEraYear", u"RomanEraYear", u"JapaneseWeekday", u"ShortJapaneseWeekday",
};

// Numbers start at 1: of seven day names, 7 gives names[6], while 0 and 8 give the shared empty
// string.
const unistring& NameOf(std::span<const unistring> names, int number) {
    return number >= 1 && number <= std::ssize(names) ? names[number - 1] : Unicode::kEmptyString;
}

}  // namespace

unistring International::DateElementToString(DateElement element) {
    const auto index = static_cast<size_t>(element);
    // A negative number becomes a huge index, so one comparison covers both ends of the range.
    return kElementNames[index < std::size(kElementNames) ? index : 0];
}

International::DateElement International::StringToDateElement(std::u16string_view name) {
    const auto found = std::ranges::find(kElementNames, name);
    // The position in the table is the element's number: u"Year" is found at 8, which is kYear.
    // The match is exact, including case.
    return found == std::end(kElementNames) ? DateElement::kNone : static_cast<DateElement>(found - kElementNames);
}

int International::Compare(std::u16string_view left, std::u16string_view right) const {
    // Only the type decides the order; changing other conventions in a copy has no effect here.
    return Collator(type).Compare(left, right);
}

const unistring& International::GetDayName(int weekday) const { return NameOf(dayNames, weekday); }

const unistring& International::GetShortDayName(int weekday) const { return NameOf(shortDayNames, weekday); }

const unistring& International::GetMonthName(int month) const { return NameOf(monthNames, month); }

const unistring& International::GetShortMonthName(int month) const { return NameOf(shortMonthNames, month); }

const unistring& International::GetQuarterName(int quarter) const { return NameOf(quarterNames, quarter); }

const unistring& International::GetShortQuarterName(int quarter) const { return NameOf(shortQuarterNames, quarter); }

}  // namespace Zelto
