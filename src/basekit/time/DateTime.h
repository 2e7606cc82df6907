#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// A date, a time or both, in local time and the proleptic Gregorian calendar (years 1 to 9999). A time on its own is
/// a signed duration in microseconds, whose hour, minute and seconds all carry its sign. A new value is empty.
class DateTime {
public:
    enum class State : uint8_t { kValid = 0, kInvalid = 3 };

    /// The clock on which a time is written. Locales without a 12-hour clock always use 24 hours.
    enum class TimeStyle : int32_t { kLocale = 0, kTwelveHour = 1, kTwentyFourHour = 3 };

    /// The spellings of a Japanese era: its full name, its first character, its Roman initial.
    enum class EraForm { kFull = 0, kShort = 1, kRoman = 2 };

    struct Span {
        size_t start = 0;
        size_t length = 0;
    };

    /// Date separators that mark a date as moving with the current day. They survive writing and reading as text.
    static constexpr char16_t kMarkToday = u'*';
    static constexpr char16_t kMarkCurrentYear = u'=';
    static constexpr char16_t kMarkCurrentMonth = u'@';
    static constexpr char16_t kMarkCurrentDay = u'^';

    static constexpr int kMaxYear = 9999;
    static constexpr int64_t kSecondsPerDay = 86'400;
    static constexpr int64_t kMicrosPerSecond = 1'000'000;
    static constexpr int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;

    /// The current local timestamp, in whole seconds or with microseconds; and the same in UTC.
    static DateTime Now();
    static DateTime NowMicroSec();
    static DateTime NowUTC();
    /// The local timestamp of a count of seconds since 1970-01-01 00:00 UTC.
    static DateTime FromUnixTime(int64_t seconds);

    /// A date from its day number (0001-01-01 is 1), a time from seconds, a timestamp from seconds since that day
    /// began.
    static DateTime FromDays(int64_t days);
    static DateTime FromTimeSeconds(const FixPt& seconds);
    static DateTime FromTimeStampSeconds(const FixPt& seconds);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int month, int year);

    void Clear() { *this = DateTime(); }
    /// Makes the value one that is not empty and holds nothing valid.
    void Invalidate();

    bool IsEmpty() const { return !mHasDate && !mHasTime && !mFailed; }
    bool HasDate() const { return mHasDate; }
    bool HasTime() const { return mHasTime; }
    /// An empty value is not valid.
    bool IsValid() const;
    State GetState() const { return IsValid() ? State::kValid : State::kInvalid; }
    bool IsValidDate() const;
    bool IsValidTime() const { return mHasTime && !mFailed; }
    bool IsValidTimeStamp() const { return IsValidDate() && mHasTime && mMicros >= 0 && mMicros < kMicrosPerDay; }

    /// Sets the date and keeps the time. An impossible date is kept as given, and is invalid, unless `normalize` rolls
    /// it over as `NormalizeAsDate` does.
    void SetDate(int month, int day, int year, bool normalize = false);
    /// Sets the time to the sum of its parts and keeps the date; `normalize` carries whole days into that date.
    void SetTime(int64_t hour, int64_t minute, int64_t second, int64_t microsecond = 0, bool normalize = false);
    /// Carries months and days beyond their range over (30 February is in March). False, with nothing changed, when
    /// there is no date or the year would leave its range.
    bool NormalizeAsDate();

    /// Only the date, or only the time; empty when the value has none.
    DateTime GetDatePart() const;
    DateTime GetTimePart() const;

    int GetYear() const { return mYear; }
    int GetMonth() const { return mMonth; }
    int GetDay() const { return mDay; }
    /// 1 is Sunday; 0 without a valid date.
    int DayOfWeek() const;
    int DayOfYear() const;

    int64_t GetHour() const { return mMicros / (3600 * kMicrosPerSecond); }
    int GetMinute() const { return static_cast<int>(mMicros / (60 * kMicrosPerSecond) % 60); }
    int GetSec() const { return static_cast<int>(mMicros / kMicrosPerSecond % 60); }
    int GetUSec() const { return static_cast<int>(mMicros % kMicrosPerSecond); }
    /// The seconds within the minute, with their fraction.
    FixPt GetSeconds() const;

    /// The day number; 0 without a valid date.
    int64_t GetDaysSinceEpoch() const;
    /// The whole time part in seconds.
    FixPt GetSecondsSinceMidnight() const;
    /// The time since day 1 began; for a time on its own, that time.
    FixPt GetSecondsSinceEpoch() const;
    int64_t GetMicrosSinceEpoch() const;

    /// The date's own separator or mark, which overrides the locale's; 0 for none.
    char16_t GetDateSeparator() const { return mDateSeparator; }
    void SetDateSeparator(char16_t separator) { mDateSeparator = separator; }
    bool HasDynamicMark() const;
    TimeStyle GetTimeStyle() const { return mTimeStyle; }
    void SetTimeStyle(TimeStyle style) { mTimeStyle = style; }
    /// False when the date was read from a text whose year was missing or had one or two digits.
    bool HasFourDigitYear() const { return !mShortYear; }

    /// Reads a date, a time or a timestamp, whichever the text is. Blank text gives the empty value, anything else that
    /// is none of these the invalid one. Answers `IsValid()`.
    bool Set(std::u16string_view text, const Locale& locale);
    /// Reads a date in the locale's order, or year first when that has four digits, with any punctuation between its
    /// numbers. A missing year is the current one; two digits mean the year from 69 before it to 30 after.
    bool SetDateFromText(std::u16string_view text, const Locale& locale);
    /// Reads hours with optional sign, minutes, seconds, fraction and 12-hour suffix.
    bool SetTimeFromText(std::u16string_view text, const Locale& locale);
    /// Reads a date and, after a space or a "T", a time of day; midnight when there is none.
    bool SetTimeStampFromText(std::u16string_view text, const Locale& locale);

    /// Replaces `out` with the parts that the value has, joined by a space: empty for an empty value, "?" for an
    /// invalid one.
    void GetText(unistring& out, const Locale& locale) const;
    unistring GetText(const Locale& locale) const;
    /// "2020-01-31T13:05:09".
    unistring GetTimeStampInISO8601Format() const;
    /// The Japanese era and the year in it; `digits` receives where the year's ASCII digits stand. Dates before the
    /// modern eras give the plain year.
    unistring GetEmperorYear(EraForm form, Span* digits = nullptr) const;

    /// Values compare by the moment that they stand for.
    bool operator==(const DateTime& other) const { return GetMicrosSinceEpoch() == other.GetMicrosSinceEpoch(); }
    std::strong_ordering operator<=>(const DateTime& other) const {
        return GetMicrosSinceEpoch() <=> other.GetMicrosSinceEpoch();
    }

private:
    friend class DateTimeReader;

    bool SetDays(int64_t days);

    int64_t mMicros = 0;
    int32_t mYear = 0;
    int32_t mMonth = 0;
    int32_t mDay = 0;
    TimeStyle mTimeStyle = TimeStyle::kLocale;
    char16_t mDateSeparator = 0;
    bool mHasDate = false;
    bool mHasTime = false;
    bool mFailed = false;
    bool mShortYear = false;
};

}  // namespace Zelto
