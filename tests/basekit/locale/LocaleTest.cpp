#include "basekit/locale/Locale.h"

#include <gtest/gtest.h>

#include "basekit/locale/SystemLocale.h"

namespace Zelto {
namespace {

using Type = Locale::Type;
using Element = International::DateElement;

TEST(LocaleTest, TakesItsConventionsFromTheLanguageAndCountry) {
    const Locale german(Type::kGerman);
    EXPECT_EQ(german->decimalSeparator, u',');
    EXPECT_EQ(german->listSeparator, u';');
    EXPECT_EQ(german->dateOrder, International::DateOrder::kDMY);
    EXPECT_EQ(german->GetMonthName(3), u"März");
    EXPECT_TRUE(german->metric && !german->twelveHourClock && !german->currencyLeads);

    const Locale japanese(Type::kJapanese);
    EXPECT_EQ(japanese->GetDayName(1), u"日曜日");
    EXPECT_EQ(japanese->longDateElements,
              (std::array{Element::kYear, Element::kMonthNumber, Element::kDay, Element::kWeekday}));
    EXPECT_EQ(japanese->longDateSeparators[1], u"年");

    const Locale british = Locale::FromIdentifier(u"en-GB.UTF-8");
    EXPECT_EQ(british.GetType(), Type::kEnglish);
    EXPECT_EQ(british->currencySymbol, u"£");
    EXPECT_FALSE(british.IsEquivalent(Locale(Type::kEnglish)));
    EXPECT_EQ(Locale::FromIdentifier(u"zh_TW").GetType(), Type::kTraditionalChinese);
    EXPECT_TRUE(Locale::FromIdentifier(u"POSIX") == Locale());
    EXPECT_TRUE(Locale(static_cast<Type>(-5)) == Locale());
}

TEST(LocaleTest, NamesAndStoredFormsLeadBackToTheSameLocale) {
    for (const Type type : Locale::GetAllTypes()) {
        EXPECT_EQ(Locale(type).GetType(), type);
        EXPECT_EQ(Locale::GetTypeFromNonLocalizedName(Locale::GetNonLocalizedName(type)), type);
        const std::string bytes = Locale(type).Serialize();
        Locale read;
        EXPECT_TRUE(read.Deserialize(bytes) && read == Locale(type));
        EXPECT_FALSE(read.Deserialize(bytes.substr(0, bytes.size() - 1)));
    }
    EXPECT_EQ(Locale::GetTypeFromNonLocalizedName(u"Elvish"), Type::kNone);
    EXPECT_EQ(Locale::GetTypeFromISO639_1(u"ko"), Type::kKorean);
    EXPECT_EQ(Locale::GetISO639_1FromType(Type::kTraditionalChinese), u"zh");
    EXPECT_EQ(International::StringToDateElement(International::DateElementToString(Element::kShortJapaneseWeekday)),
              Element::kShortJapaneseWeekday);
}

TEST(LocaleTest, ThePlatformWritesInstantsAndSeparators) {
    using Style = SystemLocale::Style;
    const auto instant = SystemLocale::ToInstant({2025, 7, 3, 13, 5, 9});
    EXPECT_EQ(SystemLocale(u"en_US").Format(instant, Style::kLong, Style::kNone), u"July 3, 2025");
    EXPECT_EQ(SystemLocale(u"de_DE").Format(instant, Style::kNone, Style::kShort), u"13:05");
    EXPECT_EQ(SystemLocale::ToComponents(instant + 86400).day, 4);
    EXPECT_EQ(SystemLocale(u"de_AT").GetCurrencySeparators().grouping, u".");
}

}  // namespace
}  // namespace Zelto
