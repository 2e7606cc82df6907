/*
 * Checks the text that layout formats make of numbers, dates, times and timestamps, and the
 * rectangle a picture gets in its frame. Most tests type a value in English, set one style in the
 * shared attributes and compare the result after formatting. Three sources can shape a result: the
 * attributes, the locale of the file and the system locale named in the call. The attributes keep
 * their settings from one call to the next, so the order of calls within a test matters.
 */
#include "engine/foundation/format/ApplyFormat.h"

#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/foundation/format/SystemFormats.h"
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using View = std::u16string_view;
using Element = International::DateElement;
using DateFormat = TDateStyle::Format;

/// A file in some locale, with the default formats of an English one.
struct Formatting {
    // The attributes start out English even if the file has another locale, so a test can tell
    // which of the two a separator or name came from.
    explicit Formatting(const Locale& locale = Locale(LocaleType::kEnglish)) : database(locale) {
        attrs.SetDefaults(Locale(LocaleType::kEnglish));
    }

    /// Formats a value that was typed in English.
    unistring Show(View typed, DBDataType type, const unistring& localeName = {}) {
        // The formatter rewrites the value in place and must leave its data type alone, even when
        // the text it writes no longer reads as that type. Its return value tells whether the
        // number is to be drawn in the negative color.
        DBData value;
        value.SetAsText(typed, Locale(LocaleType::kEnglish), type);
        inNegativeColor = ApplyFormat::ApplyDataFormat(database.File(), value, attrs, applyFormats, false, localeName);
        EXPECT_EQ(value.GetDataType(), type);
        return value.GetAsUnistring();
    }
    unistring Number(View typed, uint16_t flags, const unistring& localeName = {}) {
        attrs.numberFormat.flags = flags;
        return Show(typed, DBDataType::kNumber, localeName);
    }
    unistring Date(View typed, DateFormat format, const unistring& localeName = {}) {
        attrs.dateFormat.format = format;
        return Show(typed, DBDataType::kDate, localeName);
    }
    unistring Time(View typed, uint16_t flags, const unistring& localeName = {}) {
        attrs.timeFormat.flags = flags;
        return Show(typed, DBDataType::kTime, localeName);
    }

    Test::TempDatabase database;
    TLayoutBaseObjectAttrs attrs;
    bool applyFormats = true;
    bool inNegativeColor = false;
};

struct Case {
    View typed;
    uint16_t flags;
    View shown;
};

TEST(NumberFormatTest, ShowsEachForm) {
    // Rounding may carry into a new digit: 999.995 becomes 1,000.00, and 99999900000, or
    // 9.99999E+10, becomes 1E+11. A sign survives rounding to zero, as in -0.00. A third exponent
    // digit costs one of the mantissa, hence 1.235E+100. In ten thousands the digits split in
    // groups of four, 1|2345|6789.5, and a group of zeros is left out, so 100000012 is 1億12. 垓 is
    // the last unit, so 1e24 counts 10000 of them. The final case drops a 1 before 千 and 十 and
    // splits 1034|1010.
    const Case cases[] = {
        // Decimal
        {u"1234567.891", 0x000A, u"1,234,567.89"},
        {u"-123456.5", 0x0002, u"-123,456.5"},
        {u"999.995", 0x000A, u"1,000.00"},
        {u"-.001", 0x0008, u"-0.00"},
        {u".12345", 0x001C, u"12.35%"},
        {u"-5", 0x0804, u"-$5"},
        {u"-5", 0x0C04, u"$-5"},
        {u"5", 0x0004, u"5$"},
        {u"0", 0x2008, u""},
        // Boolean
        {u"0", 0x0020, u"No"},
        {u"-3", 0x0020, u"Yes"},
        // General
        {u"012345678", 0x0100, u"012345678"},
        {u"1234567.891", 0x0100, u"1234567.89"},
        {u"-12345678901", 0x0100, u"-1.2346E+10"},
        {u"99999900000", 0x0100, u"1E+11"},
        {u"999999999.7", 0x0100, u"1E+09"},
        {u"1.23456e100", 0x0100, u"1.235E+100"},
        {u"0.000012345678901", 0x0100, u"1.23456789E-5"},
        {u"0.0000099999999999", 0x0100, u"1E-5"},
        {u"0.0001234567891", 0x0100, u"0.000123457"},
        {u"12345", 0x8108, u"1.23E+04"},
        // No number, or more than a number
        {u"?", 0x0008, u"?"},
        {u"none", 0x0008, u""},
        {u"none", 0x0100, u"none"},
        {u"12 kg", 0x0008, u"12 kg"},
        // Ten thousands
        {u"0", 0x0042, u"0"},
        {u"123456789.5", 0x0042, u"1億2345万6789.5"},
        {u"100000000", 0x0042, u"1億"},
        {u"100000012", 0x0042, u"1億12"},
        {u"-12345678", 0x0042, u"-1234万5678"},
        {u"1e24", 0x0042, u"10000垓"},
        {u"10341010", 0x0082, u"千3十4万千十"},
    };
    Formatting formatting;
    for (const auto& [typed, flags, shown] : cases) {
        EXPECT_EQ(formatting.Number(typed, flags), unistring(shown)) << unistring(typed);
    }
    // Negative digits round to the left of the decimal point: with -2, 1250.5 goes to the nearest
    // hundred, 1,300.
    formatting.attrs.numberFormat.decimalDigits = -2;
    EXPECT_EQ(formatting.Number(u"1250.5", 0x000A), u"1,300");
    // With formats turned off, the same flags and digits have no effect and the typed text comes
    // back.
    formatting.applyFormats = false;
    EXPECT_EQ(formatting.Number(u"1250.5", 0x000A), u"1250.5");
}

TEST(NumberFormatTest, MarksNegativeNumbers) {
    Formatting formatting;
    uint8_t style = 0;
    // The styles are numbered from 0 in the order of this list, so the list must follow the
    // enumeration. The last one shows no sign at all, and only the returned color tells that the
    // number is negative.
    for (unistring shown : {u"-5", u"5-", u"(5)", u"<5>", u"5 CR", u"▲5", u"5"}) {
        formatting.attrs.numberFormat.negativeStyle = TNumericStyle::NegativeStyle{style++};
        EXPECT_EQ(formatting.Number(u"-5", 0x1000), shown);
        EXPECT_TRUE(formatting.inNegativeColor);
    }
    formatting.Number(u"5", 0x1000);
    EXPECT_FALSE(formatting.inNegativeColor);
}

TEST(NumberFormatTest, WritesOtherDigits) {
    Formatting formatting;
    formatting.attrs.numberFormat.charStyle = DigitStyle::kFullWidth;
    EXPECT_EQ(formatting.Number(u"12", 0), u"１２");
    formatting.attrs.numberFormat.charStyle = DigitStyle::kKanji;
    // The number 11203 has a 1 before both 万 and 千. Plain kanji write it only before 万, formal
    // kanji before both, and neither writes the zero in the tens.
    EXPECT_EQ(formatting.Number(u"11203", 0x0082), u"一万千二百三");
    formatting.attrs.numberFormat.charStyle = DigitStyle::kFormalKanji;
    EXPECT_EQ(formatting.Number(u"11203", 0x0082), u"壱萬壱阡弐百参");
}

TEST(NumberFormatTest, TakesSeparatorsFromTheFileOrTheSystem) {
    Formatting formatting{Locale(LocaleType::kGerman)};
    formatting.attrs.numberFormat.thousandsSep = u'\'';
    EXPECT_EQ(formatting.Number(u"1234.5", 0x0002), u"1'234.5");
    // A decimal point of 0 means none is set, so the comma of the German file takes its place,
    // while the apostrophe set above still groups the thousands.
    formatting.attrs.numberFormat.decimalPoint = 0;
    EXPECT_EQ(formatting.Number(u"1234.5", 0x0002), u"1'234,5");
    // Here the Italian system locale supplies both separators and overrides the apostrophe.
    EXPECT_EQ(formatting.Number(u"1234.5", 0x4000, u"it_IT"), u"1.234,5");
    EXPECT_EQ(formatting.Number(u"1234.5", 0x0001), u"1234,5");
}

TEST(NumberFormatTest, TheWholeTextGetsTheStyleOfTheFirstCharacter) {
    Formatting formatting;
    CharacterStyle bold;
    bold.AddFace(CharacterStyle::kBold);
    Text typed(u"1234");
    // Only the 1 is bold before formatting. The result has five characters, and the last of them,
    // at index 4, must have become bold too.
    typed.SetStyle(bold, Text::StyleOption::kApply, 0, 1);
    DBData value;
    value.SetAsText(typed, formatting.database.File(), DBDataType::kNumber);
    formatting.attrs.numberFormat.flags = TNumericStyle::kGrouped;
    ApplyFormat::ApplyDataFormat(formatting.database.File(), value, formatting.attrs, true, false);
    EXPECT_EQ(value.GetAsUnistring(), u"1,234");
    EXPECT_EQ(value.GetAsText().GetCharacterStyle(4), bold);
}

TEST(DateFormatTest, ShowsEachFormat) {
    Formatting formatting;
    // The loop covers formats 2 to 9 in the order of the enumeration. The first six follow the
    // English file although the call names a German system; the last two take their order and
    // month name from that system.
    uint8_t format = 2;
    for (unistring shown : {u"9/3/05", u"Sep 3, 2005", u"September 3, 2005", u"Sat, Sep 3, 2005",
                            u"Saturday, September 3, 2005", u"9/3/2005", u"03.09.05", u"3. September 2005"}) {
        EXPECT_EQ(formatting.Date(u"9/3/2005", DateFormat{format++}, u"de_DE"), shown);
    }
    EXPECT_EQ(formatting.Date(u"", DateFormat::kLong), u"");
    // A date that does not exist shows as a question mark, whereas an empty one stays empty.
    EXPECT_EQ(formatting.Date(u"2/30/2005", DateFormat::kLong), u"?");

    Formatting german{Locale(LocaleType::kGerman)};
    german.attrs.dateFormat.separator = u'.';
    german.attrs.dateFormat.monthStyle = PadStyle::kZero;
    german.attrs.dateFormat.dayStyle = PadStyle::kSpace;
    // The file's locale puts the day first; the attributes pad the day with a space and the month
    // with a zero.
    EXPECT_EQ(german.Date(u"7/3/2025", DateFormat::kNumeric), u" 3.07.2025");
}

TEST(DateFormatTest, JoinsCustomElements) {
    Formatting formatting;
    TDateStyle& style = formatting.attrs.dateFormat;
    style.DateElement = {Element::kShortYear, Element::kYear, Element::kQuarterText, Element::kHalfYearText};
    // There is one more separator than there are elements, and the first stands before the first
    // element, so four elements come with five bars. August falls in the third quarter and the
    // second half, and year 5 is padded to four digits only in the full form.
    for (auto& separator : style.DateElementSep) separator = u"|";
    EXPECT_EQ(formatting.Date(u"8/1/0005", DateFormat::kCustom), u"|5|0005|3rd Quarter|2nd Half|");
}

TEST(DateFormatTest, FollowsJapaneseConventions) {
    Formatting formatting{Locale(LocaleType::kJapanese)};
    TDateStyle& style = formatting.attrs.dateFormat;
    EXPECT_EQ(formatting.Date(u"7/23/2025", DateFormat::kAbbreviated), u"2025年7月23日");
    // Long formats count years by era: 2025 is year 7 of 令和, which began in 2019, and 2000 below
    // is year 12 of 平成, which began in 1989.
    EXPECT_EQ(formatting.Date(u"7/23/2025", DateFormat::kLongWithWeekday), u"令和7年7月23日水曜日");
    style.charStyle = DigitStyle::kKanjiWithUnits;
    EXPECT_EQ(formatting.Date(u"11/23/2000", DateFormat::kLong), u"平成十二年十一月二十三日");

    // The name refers to the attributes themselves, so this clears the kanji digits set above as
    // well. Date sets the format again on the next call.
    style = {};
    style.DateElement = {Element::kShortMonthName, Element::kJapaneseWeekday, Element::kShortJapaneseWeekday};
    EXPECT_EQ(formatting.Date(u"7/23/2025", DateFormat::kCustom), u"Jul水(水)");
}

TEST(TimeFormatTest, ShowsClocksAndDurations) {
    // Clock forms wrap into one day: -1:30:30 is 22:29:30, shown as 10:29:30 PM, and -24:00 is
    // midnight. Durations don't wrap, so 26:30 stays or turns into 26 * 60 + 30 = 1590 minutes.
    // Leading units that are not shown are added to the first one that is: 1:01:01.25 gives
    // 3661.25 seconds. The minus sign goes if the part shown is zero, as when -0:00:45 loses its
    // seconds.
    const Case cases[] = {
        {u"13:05:09", 0x0087, u"1:05:09 PM"},
        {u"0:05", 0x00C3, u" AM12:05"},
        {u"12:30", 0x0082, u"750 PM"},
        {u"26:30", 0x0093, u"26:30"},
        {u"26:30", 0x0096, u"1590:00"},
        {u"1:01:01.25", 0x0094, u"3661.25"},
        {u"1:02:03", 0x0017, u"1h02m03s"},
        {u"-0:00:45", 0x0097, u"-0:00:45"},
        {u"-0:00:45", 0x0093, u"0:00"},
        {u"-1:30:30", 0x0087, u"10:29:30 PM"},
        {u"-0:00:30", 0x0087, u"11:59:30 PM"},
        {u"-24:00", 0x0083, u"12:00 AM"},
        {u"13:05:09", 0x0200, u"13:05"},
        {u"", 0x0087, u""},
        {u"noon", 0x0087, u"?"},
    };
    Formatting formatting;
    for (const auto& [typed, flags, shown] : cases) {
        EXPECT_EQ(formatting.Time(typed, flags, u"de_DE"), unistring(shown)) << unistring(typed);
    }

    unistring unit(u"old");
    ApplyFormat::GetLayoutResString(unit, 2);
    EXPECT_EQ(unit, u"m");
    // An index without a text empties the string, so the earlier unit doesn't linger.
    ApplyFormat::GetLayoutResString(unit, 4);
    EXPECT_EQ(unit, u"");
}

TEST(TimeFormatTest, SecondsTakeOnlyTheDigitsOfTheNumberFormat) {
    Formatting formatting;
    formatting.attrs.numberFormat.flags = 0x003E;
    // 20 minutes and 45.5 seconds make 1245.5 seconds. The number format adds the second decimal,
    // but none of its other marks.
    EXPECT_EQ(formatting.Time(u"-0:20:45.5", 0x0094), u"-1245.50");
    formatting.attrs.timeFormat.charStyle = DigitStyle::kKanjiWithUnits;
    // Whole numbers are written with units, 25 as 二十五, but decimals digit by digit, so .50 ends in
    // 五〇. A zero field shows 〇 and doesn't vanish.
    EXPECT_EQ(formatting.Time(u"10:00:25.5", 0x0097), u"十:〇:二十五.五〇");
}

TEST(TimeFormatTest, ATimeStampJoinsBothFormats) {
    Formatting formatting;
    formatting.attrs.dateFormat.format = DateFormat::kLong;
    // While the time format has its defaults, the long date format is not applied either. Both
    // take effect once the time flags are set below.
    EXPECT_EQ(formatting.Show(u"7/3/2025 1:05:09 PM", DBDataType::kTimeStamp), u"7/3/2025 1:05:09 PM");
    formatting.attrs.timeFormat.flags = 0x0093;
    EXPECT_EQ(formatting.Show(u"7/3/2025 1:05:09 PM", DBDataType::kTimeStamp), u"July 3, 2025 13:05");
}

TEST(SystemFormatsTest, ConvertsBetweenValuesAndPointsInTime) {
    DBData value;
    value.SetAsText(u"7/3/2025 13:05:09.25", Locale(LocaleType::kEnglish), DBDataType::kTimeStamp);
    const SystemLocale::Instant instant = dateWithDBDataZelto(&value, true);
    EXPECT_EQ(instant, SystemLocale::ToInstant({2025, 7, 3, 13, 5, 9}) + 0.25);
    convertToDBData(instant, &value, DBDataType::kTimeStamp);
    // The way to an instant keeps the quarter second, but the way back keeps only hours and
    // minutes: 13:05:09.25 returns as 13:05:00.
    EXPECT_EQ(value.GetAsTimeStamp().GetTimeStampInISO8601Format(), u"2025-07-03T13:05:00");
}

TEST(PictureFrameTest, ScalesAndAligns) {
    const CoordRect frame(10, 20, 200, 200);
    // The first picture doubles to 200 x 100 and is centered at 20 + (200 - 100) / 2 = 70. One
    // that keeps its size may stick out of the frame: 300 wide in 200 starts at 10 - 50 = -40, and
    // the half pixel from a height of 101 rounds 69.5 up to 70. A picture without width has no
    // proportions to keep and fills the frame.
    const std::tuple<CoordSize, uint16_t, CoordRect> cases[] = {
        {{100, 50}, 0x0006, {10, 70, 200, 100}},
        {{100, 400}, 0x0025, {160, 20, 50, 200}},
        {{300, 100}, 0x0001, frame},
        {{300, 101}, 0x0002, {-40, 70, 300, 101}},
        {{100, 50}, 0x00A9, {10, 170, 100, 50}},
        {{0, 300}, 0x0005, frame},
    };
    for (const auto& [size, options, expected] : cases) {
        CoordRect result;
        ApplyFormat::CalcPictFrame({{}, size}, frame, options, result);
        EXPECT_EQ(result, expected) << options;
    }
}

}  // namespace
}  // namespace Zelto
