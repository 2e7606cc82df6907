/*
 * Keeps a date as calendar fields and a time as one signed count of microseconds, and does its
 * arithmetic on day numbers, where 0001-01-01 is 1. DayNumber turns fields into such a number, and
 * SetDays turns it back and refuses days outside the years 1 to 9999. SetTime with `normalize` and
 * NormalizeAsDate both carry over through SetDays, so they share that range check. A failure is
 * kept in the value by Invalidate, not thrown.
 */
#include "basekit/time/DateTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace Zelto {

namespace {

namespace chrono = std::chrono;

// The day number of 1970-01-01, the shift between this count and the days of chrono.
constexpr int64_t kUnixEpochDay = 719'163;
constexpr int64_t kLastDay = 3'652'059;
constexpr int kMicroPlaces = 6;
/// Keeps sums and differences of times and timestamps within 64 bits.
constexpr int64_t kMaxMicros = 1'000'000'000'000'000'000;

// Division truncates toward zero, so a negative remainder takes one more off: -1 by 12 gives -1,
// not 0. The divisor must be positive.
int64_t FloorDivide(int64_t dividend, int64_t divisor) { return dividend / divisor - (dividend % divisor < 0); }

// `month` must be 1 to 12, but `day` may lie outside the month, since it is added to the first: 30
// February 2023 gives the number of 2 March.
int64_t DayNumber(int year, int month, int64_t day) {
    const chrono::sys_days first = chrono::year(year) / month / 1;
    return first.time_since_epoch().count() + kUnixEpochDay + day - 1;
}

int64_t UnixMicros() {
    return chrono::duration_cast<chrono::microseconds>(chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

DateTime DateTime::Now() { return FromUnixTime(UnixMicros() / kMicrosPerSecond); }

DateTime DateTime::NowMicroSec() {
    const int64_t micros = UnixMicros();
    DateTime now = FromUnixTime(micros / kMicrosPerSecond);
    now.mMicros += micros % kMicrosPerSecond;
    return now;
}

DateTime DateTime::NowUTC() {
    DateTime now = FromDays(kUnixEpochDay);
    // Carrying all seconds since 1970 into the date leaves out localtime_r and with it the time
    // zone: 86,401 seconds give 1970-01-02 00:00:01.
    now.SetTime(0, 0, UnixMicros() / kMicrosPerSecond, 0, true);
    return now;
}

DateTime DateTime::FromUnixTime(int64_t seconds) {
    DateTime value;
    const std::time_t time = seconds;
    std::tm local{};
    // tm_year counts from 1900, and adding that to a huge year could overflow, so the test comes
    // first. A year from 10000 on that passes it is set below and then fails IsValidDate.
    if (!localtime_r(&time, &local) || local.tm_year > kMaxYear) {
        value.Invalidate();
        return value;
    }
    value.SetDate(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    // A leap second arrives as 60 and is kept as 59.
    value.SetTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
    return value;
}

DateTime DateTime::FromDays(int64_t days) {
    DateTime value;
    if (!value.SetDays(days)) value.Invalidate();
    return value;
}

DateTime DateTime::FromTimeSeconds(const FixPt& seconds) {
    DateTime value;
    FixPt micros = seconds;
    if (micros.Mult10(kMicroPlaces).Round().IsValid()) {
        value.SetTime(0, 0, 0, micros.AsLongLong());
    } else {
        value.Invalidate();
    }
    return value;
}

DateTime DateTime::FromTimeStampSeconds(const FixPt& seconds) {
    const DateTime time = FromTimeSeconds(seconds);
    if (!time.IsValid()) return time;
    // Whole days carry into day 1: 86,400 seconds give 0001-01-02 00:00, and a negative time
    // leaves the range and ends up invalid.
    DateTime value = FromDays(1);
    value.SetTime(0, 0, 0, time.mMicros, true);
    return value;
}

bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int month, int year) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year));
}

void DateTime::Invalidate() {
    Clear();
    mFailed = true;
}

bool DateTime::IsValid() const { return mHasDate ? IsValidDate() : IsValidTime(); }

bool DateTime::IsValidDate() const {
    return mHasDate && !mFailed && mYear >= 1 && mYear <= kMaxYear && mDay >= 1 && mDay <= DaysInMonth(mMonth, mYear);
}

void DateTime::SetDate(int month, int day, int year, bool normalize) {
    mYear = year;
    mMonth = month;
    mDay = day;
    mHasDate = true;
    mFailed = false;
    mShortYear = false;
    if (normalize) NormalizeAsDate();
}

void DateTime::SetTime(int64_t hour, int64_t minute, int64_t second, int64_t microsecond, bool normalize) {
    // 128 bits hold the product of any 64-bit hour. Parts may be negative or beyond their range: 1
    // hour and -30 minutes make 30 minutes.
    const __int128 micros = ((__int128{hour} * 60 + minute) * 60 + second) * kMicrosPerSecond + microsecond;
    if (micros > kMaxMicros || micros < -kMaxMicros) return Invalidate();
    mMicros = static_cast<int64_t>(micros);
    mHasTime = true;
    mFailed = false;
    if (!normalize || !IsValidDate()) return;
    // Rounding down leaves a time of day that is not negative: -1 second becomes 23:59:59 on the
    // day before.
    const int64_t days = FloorDivide(mMicros, kMicrosPerDay);
    mMicros -= days * kMicrosPerDay;
    if (days != 0 && !SetDays(GetDaysSinceEpoch() + days)) Invalidate();
}

bool DateTime::NormalizeAsDate() {
    if (!mHasDate || mFailed) return false;
    const int64_t months = int64_t{mYear} * 12 + mMonth - 1;
    const int64_t year = FloorDivide(months, 12);
    // Wider than the valid years, because the days may still lead back into them; SetDays decides.
    if (year < -kMaxYear || year > 2 * kMaxYear) return false;
    return SetDays(DayNumber(static_cast<int>(year), static_cast<int>(months - year * 12) + 1, mDay));
}

bool DateTime::SetDays(int64_t days) {
    if (days < 1 || days > kLastDay) return false;
    const chrono::year_month_day date{chrono::sys_days(chrono::days(days - kUnixEpochDay))};
    mYear = static_cast<int>(date.year());
    mMonth = static_cast<int>(static_cast<unsigned>(date.month()));
    mDay = static_cast<int>(static_cast<unsigned>(date.day()));
    mHasDate = true;
    return true;
}

DateTime DateTime::GetDatePart() const {
    DateTime date = *this;
    date.mHasTime = false;
    date.mMicros = 0;
    return date;
}

DateTime DateTime::GetTimePart() const {
    DateTime time = *this;
    time.mHasDate = false;
    time.mYear = time.mMonth = time.mDay = 0;
    return time;
}

// Day 1 was a Monday: 1 % 7 + 1 is 2, and day 7 gives 1 for Sunday.
int DateTime::DayOfWeek() const { return IsValidDate() ? static_cast<int>(GetDaysSinceEpoch() % 7) + 1 : 0; }

int DateTime::DayOfYear() const {
    return IsValidDate() ? static_cast<int>(GetDaysSinceEpoch() - DayNumber(mYear, 1, 0)) : 0;
}

FixPt DateTime::GetSeconds() const { return FixPt::FromScaled(mMicros % (60 * kMicrosPerSecond), -kMicroPlaces); }

int64_t DateTime::GetDaysSinceEpoch() const { return IsValidDate() ? DayNumber(mYear, mMonth, mDay) : 0; }

FixPt DateTime::GetSecondsSinceMidnight() const { return FixPt::FromScaled(mMicros, -kMicroPlaces); }

FixPt DateTime::GetSecondsSinceEpoch() const { return FixPt::FromScaled(GetMicrosSinceEpoch(), -kMicroPlaces); }

int64_t DateTime::GetMicrosSinceEpoch() const {
    // Without a valid date the day number is 0, and the maximum makes that no days at all, so
    // 10:00 on its own equals 0001-01-01 10:00.
    return std::max<int64_t>(GetDaysSinceEpoch() - 1, 0) * kMicrosPerDay + mMicros;
}

bool DateTime::HasDynamicMark() const {
    return mDateSeparator == kMarkToday || mDateSeparator == kMarkCurrentYear || mDateSeparator == kMarkCurrentMonth ||
           mDateSeparator == kMarkCurrentDay;
}

}  // namespace Zelto
