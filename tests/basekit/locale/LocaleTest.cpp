/*
 * Checks the conventions that a Locale takes from its type or identifier, its names and stored
 * form, and the dates and separators that SystemLocale produces. The default Locale depends on
 * environment variables that a process reads once, so the last test starts this program anew for
 * each setting and compares the type that the child prints.
 */
#include "basekit/locale/Locale.h"

#include <gtest/gtest.h>

#include "basekit/locale/SystemLocale.h"
#include "support/basekit/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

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

    // The hyphen and the encoding suffix are both accepted. The country counts beside the
    // language: the type is kEnglish, yet the pound sign makes this locale differ from the one
    // built from the type alone.
    const Locale british = Locale::FromIdentifier(u"en-GB.UTF-8");
    EXPECT_EQ(british.GetType(), Type::kEnglish);
    EXPECT_EQ(british->currencySymbol, u"£");
    EXPECT_FALSE(british.IsEquivalent(Locale(Type::kEnglish)));
    EXPECT_EQ(Locale::FromIdentifier(u"zh_TW").GetType(), Type::kTraditionalChinese);
    EXPECT_TRUE(Locale::FromIdentifier(u"POSIX") == Locale());
    // A value outside the enumeration falls back to the default locale and is not used as an
    // index.
    EXPECT_TRUE(Locale(static_cast<Type>(-5)) == Locale());
}

TEST(LocaleTest, NamesAndStoredFormsLeadBackToTheSameLocale) {
    for (const Type type : Locale::GetAllTypes()) {
        EXPECT_EQ(Locale(type).GetType(), type);
        EXPECT_EQ(Locale::GetTypeFromNonLocalizedName(Locale::GetNonLocalizedName(type)), type);
        const std::string bytes = Locale(type).Serialize();
        Locale read;
        EXPECT_TRUE(read.Deserialize(bytes) && read == Locale(type));
        // A form that is one byte short must be refused for each type, so no type's stored form
        // may end in a byte that the reader ignores.
        EXPECT_FALSE(read.Deserialize(bytes.substr(0, bytes.size() - 1)));
    }
    EXPECT_EQ(Locale::GetTypeFromNonLocalizedName(u"Elvish"), Type::kNone);
    EXPECT_EQ(Locale::GetTypeFromISO639_1(u"ko"), Type::kKorean);
    // The two-letter code names the language alone, so the Traditional script is lost in it.
    EXPECT_EQ(Locale::GetISO639_1FromType(Type::kTraditionalChinese), u"zh");
    // The short Japanese weekday must keep a name of its own, or it would read back as another
    // weekday element.
    EXPECT_EQ(International::StringToDateElement(International::DateElementToString(Element::kShortJapaneseWeekday)),
              Element::kShortJapaneseWeekday);
}

TEST(LocaleTest, ThePlatformWritesInstantsAndSeparators) {
    using Style = SystemLocale::Style;
    // The fields are year, month, day, hour, minute and second: 3 July 2025, 13:05:09. A style of
    // kNone leaves out the date or the time altogether.
    const auto instant = SystemLocale::ToInstant({2025, 7, 3, 13, 5, 9});
    EXPECT_EQ(SystemLocale(u"en_US").Format(instant, Style::kLong, Style::kNone), u"July 3, 2025");
    EXPECT_EQ(SystemLocale(u"de_DE").Format(instant, Style::kNone, Style::kShort), u"13:05");
    // Instants count in seconds, so 86400 more is the next day, the 4th.
    EXPECT_EQ(SystemLocale::ToComponents(instant + 86400).day, 4);
    EXPECT_EQ(SystemLocale(u"de_AT").GetCurrencySeparators().grouping, u".");
}

// The test program runs itself again with each setting, since the environment is read once in a process.
TEST(LocaleTest, TheSystemLocaleComesFromTheEnvironment) {
    constexpr const char* kSettings = "TF_TEST_LOCALE_SETTINGS";
    constexpr std::string_view kAnswer = "system locale type ";
    // This branch runs in the child. The variable is present there even when its value is empty,
    // as in the first case, and getenv then returns a non-null pointer, so the child does not
    // start children of its own.
    if (const char* settings = std::getenv(kSettings)) {
        std::istringstream words(settings);
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            // The settings have to be in place before the first default Locale is made below,
            // since a later change to the environment would not be seen.
            setenv(word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), 1);
        }
        std::cout << kAnswer << static_cast<int>(Locale().GetType()) << '\n';
        return;
    }
    // LC_ALL wins over LANG in whichever order they are set. C, POSIX and a language that is not
    // known all lead to English.
    const std::pair<const char*, Type> cases[] = {
        {"", Type::kEnglish},
        {"LANG=de_DE.UTF-8", Type::kGerman},
        {"LANG=de_DE.UTF-8 LC_ALL=fr_FR", Type::kFrench},
        {"LANG=C.UTF-8", Type::kEnglish},
        {"LC_ALL=POSIX LANG=de_DE", Type::kEnglish},
        {"LANG=xx_YY", Type::kEnglish},
    };
    // The link is resolved here because env, given /proc/self/exe as the program to run, would
    // find itself behind it.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    // Limits the child to this one test, so no other test can make a default Locale before the
    // settings apply.
    const std::string filter = "--gtest_filter=LocaleTest.TheSystemLocaleComesFromTheEnvironment";
    for (const auto& [settings, type] : cases) {
        const auto result = Zelto::Test::RunProgram({"env", std::string(kSettings) + "=" + settings, program, filter});
        ASSERT_EQ(result.status, 0) << settings;
        // The test framework prints lines of its own around the answer, so the marker text is
        // searched for; atoi then stops at the line end after the number.
        const size_t answer = result.output.find(kAnswer);
        ASSERT_NE(answer, std::string::npos) << settings;
        EXPECT_EQ(std::atoi(result.output.c_str() + answer + kAnswer.size()), static_cast<int>(type)) << settings;
    }
}

}  // namespace
}  // namespace Zelto
