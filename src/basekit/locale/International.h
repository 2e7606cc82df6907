#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "basekit/locale/LocaleType.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// The conventions of one locale, as plain data. Names and separators do not follow from the type: to vary them,
/// change a copy and make a `Locale` of it.
struct International {
    enum class DateOrder : int32_t { kMDY = 0, kDMY = 1, kYMD = 2, kMYD = 3, kDYM = 4, kYDM = 5 };

    /// One piece of a written date. The numbers are stored.
    enum class DateElement : int32_t {
        kNone = 0,
        kDay = 1,
        kShortWeekday = 2,
        kWeekday = 3,
        kMonthNumber = 4,
        kShortMonthName = 5,
        kMonthName = 6,
        kShortYear = 7,
        kYear = 8,
        kShortQuarterName = 9,
        kQuarterName = 10,
        kQuarterText = 11,
        kHalfYearText = 12,
        kEraYear = 13,
        kShortEraYear = 14,
        kRomanEraYear = 15,
        kJapaneseWeekday = 16,
        kShortJapaneseWeekday = 17,
    };

    /// The fixed name of an element, and its inverse; an unknown name is `kNone`.
    static unistring DateElementToString(DateElement element);
    static DateElement StringToDateElement(std::u16string_view name);

    /// Orders two texts by the rules of this locale's language: negative, zero or positive.
    int Compare(std::u16string_view left, std::u16string_view right) const;

    /// Weekdays run from 1 (Sunday), months and quarters from 1. Any other number has the empty name.
    const unistring& GetDayName(int weekday) const;
    const unistring& GetShortDayName(int weekday) const;
    const unistring& GetMonthName(int month) const;
    const unistring& GetShortMonthName(int month) const;
    const unistring& GetQuarterName(int quarter) const;
    const unistring& GetShortQuarterName(int quarter) const;

    bool operator==(const International&) const = default;

    LocaleType type = LocaleType::kEnglish;

    char16_t decimalSeparator = u'.';
    char16_t thousandsSeparator = u',';
    char16_t listSeparator = u',';
    unistring currencySymbol;
    bool currencyLeads = true;
    bool metric = false;

    DateOrder dateOrder = DateOrder::kMDY;
    char16_t dateSeparator = u'/';
    bool monthLeadingZero = false;
    bool dayLeadingZero = false;

    char16_t timeSeparator = u':';
    bool twelveHourClock = true;
    bool hourLeadingZero = false;
    /// Suffixes of a time, with their leading space: before noon, from noon, and on the 24-hour clock.
    unistring amText;
    unistring pmText;
    unistring ampmText;

    /// The long date: separator 0, element 0, separator 1, ... element 3, separator 4.
    std::array<DateElement, 4> longDateElements{};
    std::array<unistring, 5> longDateSeparators;

    std::array<unistring, 7> dayNames;
    std::array<unistring, 7> shortDayNames;
    std::array<unistring, 12> monthNames;
    std::array<unistring, 12> shortMonthNames;
    std::array<unistring, 4> quarterNames;
    std::array<unistring, 4> shortQuarterNames;
};

}  // namespace Zelto
