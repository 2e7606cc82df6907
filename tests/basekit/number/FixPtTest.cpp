/*
 * Checks decimal arithmetic, reading, formatting and conversion of FixPt. The broadest test
 * compares thousands of random cases with Python's decimal module; the others pin down limits and
 * edge cases by hand. Number and Show turn text into a FixPt and back under one fixed English
 * locale, so that results can be compared as plain text whatever the system's settings are.
 */
#include "basekit/number/FixPt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

const Locale kEnglish(Locale::Type::kEnglish);

FixPt Number(std::string_view text) { return FixPt(unistring(text), kEnglish); }
std::string Show(const FixPt& number) { return number.AsUnistring(kEnglish).ToUTF8(); }

// Returns the key as a string because std::string compares its bytes as unsigned values, the order
// in which the test expects keys to sort.
std::string SortKey(const FixPt& number) {
    std::string key;
    number.AppendSortKey(key);
    return key;
}

TEST(FixPtTest, AgreesWithAnIndependentDecimalImplementation) {
    // Each line holds a, b, places and their order, then nine results. The fixed seed repeats the
    // same cases on each run, and 400 digits leave room for exact products and cubes. A quotient
    // keeps 16 decimals, one more for each zero that follows the point, and no fewer than a has:
    // 1/300 = 0.00333... keeps 18. The remainder goes with the floored quotient and so takes the
    // sign of b: -7 and 2 give 1. Adding 0 in show turns a negative zero into plain 0.
    const auto reference = Zelto::Test::RunPython(R"(
import random
from decimal import *
setcontext(Context(prec=400, rounding=ROUND_HALF_UP))
random.seed(7)
def number():
    if random.random() < 0.1:
        return Decimal(random.choice([2**63, 2**63 - 1, -2**63, -2**63 - 1, 2**64, 10**18, 10**19, 1, -1]))
    digits = random.randrange(1, 10 ** random.choice([1, 2, 5, 9, 17, 18, 19, 20, 30, 45]))
    return Decimal(random.choice([1, -1]) * digits).scaleb(random.choice([0, 0, 0, -1, -2, -9, -19, -30, 3, 21]))
def show(x): return format(x.normalize() + 0, 'f')
def to(x, places, rounding=ROUND_HALF_UP): return x.quantize(Decimal(1).scaleb(-places), rounding)
for _ in range(3000):
    a, b, places = number(), number(), random.randrange(-4, 22)
    kept = max(16 + max(-(a / b).adjusted() - 1, 0), -a.normalize().as_tuple().exponent)
    floor = to(a / b, 0, ROUND_FLOOR)
    print(show(a), show(b), places, int(a.compare(b)), *map(show, [
        a + b, a - b, a * b, to(a / b, kept), a - b * floor, to(a, places), to(a, places, ROUND_DOWN),
        to(a, 0, ROUND_FLOOR), a ** 3]))
)");
    ASSERT_EQ(reference.status, 0);
    std::istringstream lines(reference.output);
    int checked = 0;
    std::string left, right;
    for (int places, order; lines >> left >> right >> places >> order; ++checked) {
        const FixPt a = Number(left), b = Number(right);
        ASSERT_EQ(a.Compare(b), order) << left << " " << right;
        // The difference of the two comparisons is 1, 0 or -1, the same scale as Compare, so byte
        // order of the keys must match numeric order, negatives included.
        ASSERT_EQ((SortKey(a) > SortKey(b)) - (SortKey(a) < SortKey(b)), order) << left << " " << right;
        // The order here must match the columns that the script prints, as the expected values are
        // read one by one. Round, Truncate and Floor work on copies of a, which is const and
        // needed again.
        for (const FixPt& result : {a + b, a - b, a * b, a / b, a % b, FixPt(a).Round(places),
                                    FixPt(a).Truncate(places), FixPt(a).Floor(), a.Power(3)}) {
            std::string expected, stored;
            lines >> expected;
            ASSERT_EQ(Show(result), expected) << left << " " << right << " " << places;
            result.AppendTo(stored);
            // ReadFrom moves the view past what it has read, so an empty rest shows that the
            // stored form knows its own length.
            std::string_view rest = stored;
            FixPt read;
            ASSERT_TRUE(read.ReadFrom(rest) && rest.empty() && read == result) << expected;
        }
    }
    // The loop also ends at missing or malformed output, so without this count an empty reply
    // would pass.
    EXPECT_EQ(checked, 3000);
}

TEST(FixPtTest, TakesRootsAndPowers) {
    EXPECT_EQ(Show(FixPt(2).Sqrt()), "1.414213562373095");
    // The root is 1e-20. With the 15 decimals of the root of 2 above it would come out as zero, so
    // small results need more places.
    EXPECT_EQ(Show(Number("1e-40").Sqrt()), "0.00000000000000000001");
    EXPECT_EQ(Show(FixPt(2).Power(100)), "1267650600228229401496703205376");
    EXPECT_EQ(Show(FixPt(2).Power(-2)), "0.25");
    EXPECT_EQ(Show(FixPt(16).Power(Number("0.25"))), "2");
}

TEST(FixPtTest, WhatHasNoResultIsInvalidAndStaysSo) {
    // 10 to the 800th has 801 integer digits, one more than the 800 that the last check of this
    // test accepts. In the last entry, 1 / 0 stays invalid when multiplied by 0, and so spoils the
    // sum with 5.
    for (const FixPt& number :
         {FixPt(1) / 0, FixPt(1) % 0, FixPt(-1).Sqrt(), FixPt(10).Power(800), FixPt(7).Power(1'000'000'000'000),
          FixPt(-8).Power(Number("0.3")), Number(std::string(1'000'000, '9')), Number("1e99999999999999999999"),
          Number("none"), FixPt(std::nan("")), FixPt(5) + FixPt(1) / 0 * 0}) {
        EXPECT_FALSE(number.IsValid());
        EXPECT_EQ(Show(number), "?");
        EXPECT_EQ(number.AsLongLong(), 0);
    }
    EXPECT_EQ(FixPt(10).Power(799).GetIntegerDigitCount(), 800);
}

TEST(FixPtTest, ReadsWhatPeopleType) {
    using enum FixPt::State;
    // Plain numbers, with blanks around them, grouping, an exponent or full-width digits, are
    // kValid; a number picked out from among other characters is kExtracted. A minus counts when
    // it leads the text, as in "-$1,200", but not after a letter or between digits: "A-12" gives
    // 12 and "555-12" gives 55512.
    const struct {
        const char* text;
        const char* value;
        FixPt::State state;
    } cases[] = {
        {" 1,234.50 ", "1234.5", kValid}, {"-.5", "-0.5", kValid},         {"+007", "7", kValid},
        {"1.5E-3", "0.0015", kValid},     {"-0.0", "0", kValid},           {"１２", "12", kValid},
        {"-$1,200", "-1200", kExtracted}, {"No. 5", "5", kExtracted},      {"A-12", "12", kExtracted},
        {"12 kg", "12", kExtracted},      {"555-12", "55512", kExtracted},
    };
    for (const auto& [text, value, state] : cases) {
        EXPECT_EQ(Show(Number(text)), value) << text;
        EXPECT_EQ(Number(text).GetState(), state) << text;
    }
    EXPECT_TRUE(Number("12 kg").IsKeptAsIs());
    EXPECT_FALSE(Number("$12").IsKeptAsIs());
    EXPECT_EQ(Show(FixPt(u"1.234,5", Locale(Locale::Type::kGerman))), "1234.5");
}

TEST(FixPtTest, TellsANumberThatIsWholeFromOneReadByPassingOverCharacters) {
    const Locale german(Locale::Type::kGerman);
    // The same text can be whole in one locale and not in another, as "1.234,50" shows. Grouping
    // must be exact: one to three digits, then groups of three, so "1234,567" and "1,2345" fail.
    // The locales are held by reference and must outlive the table.
    const struct {
        const char* text;
        const Locale& locale;
        bool whole;
    } cases[] = {
        {" 1,234.50 ", kEnglish, true}, {"-1,234,567", kEnglish, true}, {"+.5", kEnglish, true},
        {"1.5E-3", kEnglish, true},     {"1,234e3", kEnglish, true},    {"1.234,50", german, true},
        {"1.234,50", kEnglish, false},  {"12,5", kEnglish, false},      {"1234,567", kEnglish, false},
        {"1,23", kEnglish, false},      {"1,2345", kEnglish, false},    {"1 234", kEnglish, false},
        {"12.50", german, false},       {"$12", kEnglish, false},       {"12 kg", kEnglish, false},
        {"50%", kEnglish, false},       {"(5)", kEnglish, false},       {"two", kEnglish, false},
        {"", kEnglish, false},
    };
    for (const auto& [text, locale, whole] : cases) {
        EXPECT_EQ(FixPt::IsWholeNumber(unistring(text), locale), whole) << text;
    }
}

TEST(FixPtTest, FormatsUnderEachFlag) {
    // Negative places round left of the point: 1250 at -2 becomes 1300. In exponent form the
    // places count decimals of the leading number, and rounding may carry into the exponent:
    // 0.0009996 is 9.996E-04, which rounds to 10.00E-04 and is written 1.00E-03. A negative number
    // that rounds to zero loses its sign.
    const struct {
        const char* number;
        uint32_t flags;
        int places;
        const char16_t* text;
    } cases[] = {
        {"0.5", 0x2C, 3, u"0.500"},
        {"-0.004", 0x2C, 2, u"0.00"},
        {"1250", 0x2C, -2, u"1300"},
        {"8.4999", 0x04, 2, u"8.5"},
        {"2.5", 0x10, 0, u"3"},
        {"1e25", 0x20, 0, u"10000000000000000000000000"},
        {"-12345", 0x40, 0, u"-1.2345E+04"},
        {"0.0009996", 0x48, 2, u"1.00E-03"},
        {"25e100", 0x50, 0, u"3E+101"},
    };
    for (const auto& [number, flags, places, text] : cases) {
        // The old content shows that the text is replaced, not appended to.
        unistring out = u"old";
        Number(number).GetFormattedText(flags, places, kEnglish, out);
        EXPECT_EQ(out, text);
    }
    const FixPt number = Number("120.034");
    EXPECT_EQ(number.GetIntegerDigitCount(), 3);
    EXPECT_EQ(number.GetFractionDigitCount(), 3);
    // Positions count from the units digit, which is 0: in 120.034 position 1 is the tens digit 2,
    // and position -2 is the second decimal, 3.
    EXPECT_EQ(number.GetDecimalDigit(1), 2);
    EXPECT_EQ(number.GetDecimalDigit(-2), 3);
}

TEST(FixPtTest, ConvertsToAndFromMachineNumbers) {
    // The decimal text must hold enough digits to give back the very same double, up to the
    // largest one and down to the smallest normal one.
    for (const double value : {0.1, -1.0 / 3, 612.0, 1.7976931348623157e308, 2.2250738585072014e-308}) {
        EXPECT_EQ(Number(Show(FixPt(value))).AsFloat(), value);
    }
    // A float takes its own shortest digits; widened to double first, it would show as
    // 0.10000000149...
    EXPECT_EQ(Show(FixPt(0.1f)), "0.1");
    EXPECT_EQ(Show(FixPt(std::numeric_limits<uint64_t>::max())), "18446744073709551615");
    // The fraction is cut off toward zero before the range is judged, so this is exactly the
    // minimum. Larger values, as on the next line, stop at the limit and do not wrap around.
    EXPECT_EQ(Number("-9223372036854775808.9").AsLongLong(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Number("1e30").AsLongLong(), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(std::isinf(Number("1e400").AsFloat()));
}

}  // namespace
}  // namespace Zelto
