#pragma once

#include <cstdint>

#include "basekit/locale/SystemLocale.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "engine/layout/attributes/TDateStyle.h"

// The platform's own ways of writing dates, times and numbers. An empty or unknown locale name means the user's locale.

namespace Zelto {

class DBData;

SystemLocale GetLocaleByName(const unistring& name);

/// Empty without a value.
unistring GetDateTimeStringInSystemFormat(SystemLocale::Style dateStyle, SystemLocale::Style timeStyle,
                                          const DBData* value, const unistring& localeName);

/// The point in time of a date (its start), a time (today) or a timestamp. A value that is missing, blank or invalid
/// stands for the present.
SystemLocale::Instant dateWithDBDataZelto(const DBData* value, bool forceGregorian);

/// Writes a point in time, to the minute, into a value as a date, a time or a timestamp; other types do nothing.
void convertToDBData(SystemLocale::Instant instant, DBData* value, DBDataType type);

namespace ApplyFormat {

/// The short style for TDateStyle::Format::kSystemShort or TTimeStyle::kSystemShort, else the long one.
unistring GetDateStringInSystemFormat(TDateStyle::Format dateFormat, const DBData* value, const unistring& localeName);
unistring GetTimeStringInSystemFormat(uint16_t timeFlags, const DBData* value, const unistring& localeName);

void GetSystemDecimalSeparators(unistring& decimal, unistring& grouping, const unistring& localeName);
void GetSystemCurrencySeparators(unistring& decimal, unistring& grouping, const unistring& localeName);

}  // namespace ApplyFormat
}  // namespace Zelto
