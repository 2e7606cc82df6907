/*
 * Connects the program's values with the platform's locale services. The date and time functions
 * choose a style for their own part, switch the other off with kNone, and meet in
 * GetDateTimeStringInSystemFormat, which turns the value into an instant and lets the locale write
 * it. convertToDBData goes the other way, from an instant to a value. The separator functions just
 * ask the named locale for its characters.
 */
#include "engine/foundation/format/SystemFormats.h"

#include "datacore/calc/DBData.h"
#include "engine/layout/attributes/TTimeStyle.h"

namespace Zelto {

using Style = SystemLocale::Style;

SystemLocale GetLocaleByName(const unistring& name) { return SystemLocale(name); }

unistring GetDateTimeStringInSystemFormat(Style dateStyle, Style timeStyle, const DBData* value,
                                          const unistring& localeName) {
    if (!value) return {};
    return GetLocaleByName(localeName).Format(dateWithDBDataZelto(value, true), dateStyle, timeStyle);
}

SystemLocale::Instant dateWithDBDataZelto(const DBData* value, bool forceGregorian) {
    const auto calendar = forceGregorian ? SystemLocale::Calendar::kGregorian : SystemLocale::Calendar::kUser;
    const DBDataType type = value ? value->GetDataType() : DBDataType::kTimeStamp;
    DateTime moment = value ? value->GetAsDateType(type) : DateTime();
    if (!moment.IsValid()) moment = DateTime::Now();

    SystemLocale::Components components{moment.GetYear(), moment.GetMonth(), moment.GetDay()};
    // Returns before the clock fields are set, so a blank date becomes the start of today and not
    // the present moment.
    if (type == DBDataType::kDate) return SystemLocale::ToInstant(components, calendar);
    // A time has no day of its own. Today's is taken in the same calendar that ToInstant uses
    // below, and the fields of the time then replace the present hour, minute and second.
    if (type == DBDataType::kTime) components = SystemLocale::ToComponents(SystemLocale::Now(), calendar);
    components.hour = static_cast<int>(moment.GetHour());
    components.minute = moment.GetMinute();
    components.second = moment.GetSec();
    // The components end at whole seconds. Dividing by a double keeps the rest: 250000
    // microseconds add 0.25, where a whole-number division would add 0.
    return SystemLocale::ToInstant(components, calendar) + moment.GetUSec() / double{DateTime::kMicrosPerSecond};
}

void convertToDBData(SystemLocale::Instant instant, DBData* value, DBDataType type) {
    if (!value || (type != DBDataType::kDate && type != DBDataType::kTime && type != DBDataType::kTimeStamp)) return;
    const SystemLocale::Components components = SystemLocale::ToComponents(instant);
    // Read before the value is overwritten, since the new moment takes over its date separator and
    // clock style.
    const DateTime old = value->GetAsDateType(type);
    DateTime moment;
    if (type != DBDataType::kTime) {
        moment.SetDate(components.month, components.day, components.year, true);
        moment.SetDateSeparator(old.GetDateSeparator());
    }
    if (type != DBDataType::kDate) {
        using enum DateTime::TimeStyle;
        // Seconds are dropped, not rounded: 14:35:59 becomes 14:35:00.
        moment.SetTime(components.hour, components.minute, 0, 0, true);
        moment.SetTimeStyle(old.GetTimeStyle() == kTwelveHour ? kTwelveHour : kTwentyFourHour);
    }
    value->SetDateTime(moment, type);
}

namespace ApplyFormat {

unistring GetDateStringInSystemFormat(TDateStyle::Format dateFormat, const DBData* value, const unistring& localeName) {
    const Style style = dateFormat == TDateStyle::Format::kSystemShort ? Style::kShort : Style::kLong;
    return GetDateTimeStringInSystemFormat(style, Style::kNone, value, localeName);
}

unistring GetTimeStringInSystemFormat(uint16_t timeFlags, const DBData* value, const unistring& localeName) {
    // Tests one bit, so the short style wins when the long flag is set as well.
    const Style style = timeFlags & TTimeStyle::kSystemShort ? Style::kShort : Style::kLong;
    return GetDateTimeStringInSystemFormat(Style::kNone, style, value, localeName);
}

void GetSystemDecimalSeparators(unistring& decimal, unistring& grouping, const unistring& localeName) {
    const SystemLocale::Separators separators = GetLocaleByName(localeName).GetNumberSeparators();
    decimal = separators.decimal;
    grouping = separators.grouping;
}

void GetSystemCurrencySeparators(unistring& decimal, unistring& grouping, const unistring& localeName) {
    const SystemLocale::Separators separators = GetLocaleByName(localeName).GetCurrencySeparators();
    decimal = separators.decimal;
    grouping = separators.grouping;
}

}  // namespace ApplyFormat
}  // namespace Zelto
