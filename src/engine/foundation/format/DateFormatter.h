#pragma once

#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"
#include "basekit/time/DateTime.h"
#include "engine/layout/attributes/TDateStyle.h"

namespace Zelto {

class DBData;
class DBFileUser;

namespace ApplyFormat {

/// Whether the file is Japanese, or a separator of the custom format begins with an ideograph.
bool UseJapaneseDate(const DBFileUser& fileUser, const TDateStyle& style);

/// Whether the locale has Japanese separators around English names, as files converted from the ZLQ format do.
bool IsConvertedFromZLQ(const Locale& locale);

/// Formats one date: see ApplyDateFormat.
class DateFormatter {
public:
    DateFormatter(const DBFileUser& fileUser, DBData& value, const TDateStyle& style, bool useSystemFormats);
    /// For the text alone.
    DateFormatter(const DBFileUser& fileUser, const DateTime& date, const TDateStyle& style, bool useSystemFormats);

    /// Gives the value, if there is one, its text.
    void Format(const unistring& localeName);
    /// The text: empty for an empty date, "?" for an invalid one.
    unistring CustomFormat(const unistring& localeName) const;

private:
    using Element = International::DateElement;

    unistring GetCustomDate(const Locale& locale) const;
    unistring GetNumericDate(const Locale& locale) const;
    /// The locale's long date.
    unistring FormatAs(const Locale& locale, bool japanese) const;
    unistring GetElement(Element element, const Locale& locale) const;
    unistring GetShortYear() const;
    unistring GetNumber(int number, PadStyle padStyle, size_t width) const;
    unistring GetEmperorYearName(DateTime::EraForm form) const;
    void ConvertToAsianDateString(unistring& text) const;

    const DBFileUser& mFileUser;
    DBData* mValue = nullptr;
    DateTime mDate;
    TDateStyle mStyle;
    bool mUseSystemFormats;
    bool mJapaneseDate;
};

}  // namespace ApplyFormat
}  // namespace Zelto
