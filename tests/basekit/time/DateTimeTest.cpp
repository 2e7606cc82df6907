/*
 * Checks DateTime against dates that Python computes, against its own output and against tables of
 * typed text. A script prints one row per case, a string stream reads the rows back, and a count
 * at the end catches output that stops early. The other tests mostly read text through Read and
 * compare the text or the parts that come back, where "?" stands for a value that is not valid.
 */
#include "basekit/time/DateTime.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using Type = Locale::Type;

// The result of Set is dropped, so text that cannot be read shows only in the returned value,
// which then writes itself as "?".
DateTime Read(std::u16string_view text, Type type = Type::kEnglish) {
    DateTime value;
    value.Set(text, Locale(type));
    return value;
}

TEST(DateTimeTest, AgreesWithAnIndependentCalendar) {
    // Day 1 is 0001-01-01 and seconds count from its midnight, hence day - 1. isoweekday() gives 7
    // for Sunday, and 7 % 7 + 1 makes it 1, while Saturday becomes 6 % 7 + 1 = 7.
    const auto reference = Zelto::Test::RunPython(R"(
import random
from datetime import *
random.seed(3)
for day in [1, 693594, 695056, 730179, 3652059] + [random.randrange(1, 3652060) for _ in range(2000)]:
    seconds = (day - 1) * 86400 + random.randrange(86400)
    t = datetime.min + timedelta(seconds=seconds)
    print(day, seconds, t.isoformat(), t.isoweekday() % 7 + 1, t.timetuple().tm_yday)
)");
    ASSERT_EQ(reference.status, 0);
    std::istringstream lines(reference.output);
    int checked = 0;
    std::string iso;
    for (int64_t day, seconds, weekday, dayOfYear; lines >> day >> seconds >> iso >> weekday >> dayOfYear; ++checked) {
        const DateTime value = DateTime::FromTimeStampSeconds(seconds);
        ASSERT_EQ(value.GetTimeStampInISO8601Format().ToUTF8(), iso);
        ASSERT_EQ(value.GetDaysSinceEpoch(), day);
        ASSERT_EQ(value.DayOfWeek(), weekday);
        ASSERT_EQ(value.DayOfYear(), dayOfYear);
        ASSERT_EQ(Read(unistring(iso)).GetSecondsSinceEpoch().AsLongLong(), seconds);
    }
    EXPECT_EQ(checked, 2005);
}

// Months and days beyond their range, and times beyond a day, carry over as calendar arithmetic does.
TEST(DateTimeTest, CarriesOverAsAnIndependentCalendarDoes) {
    // Python has no dates before year 1, so the script looks each month up in the years 400 to 799
    // and takes the added days off again. Year 1 with month -30 gives months = -19, hence year -2
    // and cycles = 2: June 798, less 2 * 146097 days. A result outside the years 1 to 9999 prints
    // as "?".
    const auto reference = Zelto::Test::RunPython(R"(
import random
from datetime import *
random.seed(11)
for _ in range(2000):
    year, month = random.choice([1, 2, 1900, 2000, 2024, 9998, 9999, random.randrange(1, 10000)]), random.randrange(-30, 43)
    day, seconds = random.choice([0, 1, 29, 31, random.randrange(-800, 800)]), random.randrange(-250000, 250000)
    try:
        months = year * 12 + month - 1
        cycles = 1 - months // 12 // 400  # the first of that month, found 400 years (146097 days) later
        first = date(months // 12 + 400 * cycles, months % 12 + 1, 1).toordinal() - 146097 * cycles
        shown = (datetime.fromordinal(first + day - 1) + timedelta(seconds=seconds)).isoformat()
    except (ValueError, OverflowError):
        shown = "?"
    print(year, month, day, seconds, shown)
)");
    ASSERT_EQ(reference.status, 0);
    std::istringstream lines(reference.output);
    int checked = 0;
    std::string iso;
    for (int year, month, day, seconds; lines >> year >> month >> day >> seconds >> iso; ++checked) {
        DateTime value;
        value.SetDate(month, day, year, true);
        value.SetTime(0, 0, seconds, 0, true);
        ASSERT_EQ(value.IsValid() ? value.GetTimeStampInISO8601Format().ToUTF8() : "?", iso)
            << year << " " << month << " " << day << " " << seconds;
    }
    EXPECT_EQ(checked, 2000);
}

TEST(DateTimeTest, ReadsBackWhatItWritesInEveryLocale) {
    for (const Type type : Locale::GetAllTypes()) {
        // Year 5 must be written so that it does not read back as a two-digit year, and a time
        // without a date may be negative and longer than a day.
        for (const char16_t* text : {u"0005-03-04 00:05:09.25", u"2024-12-31 12:00:00", u"2024-02-29", u"-26:30:01"}) {
            DateTime value = Read(text, Type::kUnicode);
            value.SetTimeStyle(DateTime::TimeStyle::kLocale);
            const unistring written = value.GetText(Locale(type));
            EXPECT_EQ(Read(written, type).GetText(Locale(Type::kUnicode)), text) << written;
        }
    }
}

TEST(DateTimeTest, ReadsWhatPeopleType) {
    // A time alone may pass 24 hours, as 100:00:00.5 does, but 24:00 after a date is refused.
    // Blank text gives an empty value, not an invalid one.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u" 1-2-2020 ", u"01/02/2020"},
        {u"2020-01-02", u"01/02/2020"},
        {u"1/2/99", u"01/02/1999"},
        {u"12:05 am", u"00:05:00"},
        {u"3pm", u"15:00:00"},
        {u"100:00:00.5", u"100:00:00.5"},
        {u"1/2/2020 1:05 PM", u"01/02/2020 13:05:00"},
        {u"1=2=2020", u"01=02=2020"},
        {u"  ", u""},
        {u"2/29/2023", u"?"},
        {u"13/1/2020", u"?"},
        {u"1/1/10000", u"?"},
        {u"1:60", u"?"},
        {u"13:00 PM", u"?"},
        {u"1/2/2020 24:00", u"?"},
        {u"99999999999999999999:00", u"?"},
        {u"soon", u"?"},
    };
    for (const auto& [text, canonical] : cases) {
        EXPECT_EQ(Read(text).GetText(Locale(Type::kCanonical)), canonical) << unistring(text);
    }
    EXPECT_EQ(Read(u"3.7.2025", Type::kGerman).GetMonth(), 7);
    // A date without its year is in the year of its reading, which is taken again should the year turn meanwhile.
    for (int year = DateTime::Now().GetYear();; year = DateTime::Now().GetYear()) {
        const int read = Read(u"7/4").GetYear();
        if (DateTime::Now().GetYear() != year) continue;
        EXPECT_EQ(read, year);
        break;
    }
    EXPECT_FALSE(Read(u"7/4/25").HasFourDigitYear());
    EXPECT_EQ(Read(u"1:05 pm").GetText(Locale(Type::kEnglish)), u"1:05:00 PM");
}

TEST(DateTimeTest, AnImpossibleDateIsInvalidUntilNormalized) {
    DateTime date;
    // Month 14 of 2023 is February 2024, which has 29 days, so day 30 becomes March 1.
    date.SetDate(14, 30, 2023);
    EXPECT_FALSE(date.IsValidDate());
    ASSERT_TRUE(date.NormalizeAsDate());
    EXPECT_EQ(date.GetText(Locale(Type::kUnicode)), u"2024-03-01");

    // Day 32 passes 9999-12-31 by one, and the other two lie far outside the years a date can
    // hold. A failed normalization leaves the day as it was set.
    for (const int day : {32, INT32_MAX, INT32_MIN}) {
        date.SetDate(12, day, 9999);
        EXPECT_FALSE(date.NormalizeAsDate());
        EXPECT_EQ(date.GetDay(), day);
    }
}

TEST(DateTimeTest, EachPartOfANegativeTimeCarriesTheSign) {
    // This is -95401.5 seconds: 26 hours take 93600, 30 minutes take 1800, and 1.5 seconds remain,
    // each part with the minus sign.
    const DateTime time = DateTime::FromTimeSeconds(FixPt::FromScaled(-954015, -1));
    EXPECT_EQ(time.GetHour(), -26);
    EXPECT_EQ(time.GetMinute(), -30);
    EXPECT_TRUE(time.GetSeconds() == FixPt::FromScaled(-15, -1));
    EXPECT_FALSE(DateTime::FromTimeSeconds(FixPt::FromScaled(1, 40)).IsValid());
}

TEST(DateTimeTest, ErasChangeOnTheirFirstDay) {
    DateTime::Span digits;
    EXPECT_EQ(Read(u"4/30/2019").GetEmperorYear(DateTime::EraForm::kFull, &digits), u"平成31");
    // The span marks the digits of the year within the text: 31 follows the two characters of the
    // era name.
    EXPECT_EQ(digits.start, 2u);
    EXPECT_EQ(digits.length, 2u);
    EXPECT_EQ(Read(u"5/1/2019").GetEmperorYear(DateTime::EraForm::kRoman), u"R1");
}

}  // namespace
}  // namespace Zelto
