/*
 * Checks ClassicScan::Scan against sscanf by running each format over each text and comparing the
 * counts and all six numbers. Ints out of range have a test of their own, with fixed expectations,
 * since C leaves sscanf undefined there.
 */
#include "basekit/text/ClassicScan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Zelto {
namespace {

// The C library in the classic locale, which the test program keeps, is the measure.
TEST(ClassicScanTest, ReadsAsTheCLibraryDoesInTheClassicLocale) {
    const char* const texts[] = {
        "2024-03-10",
        " 2024-3-10 ",
        "+2024-03-10",
        "-2024-03-10",
        "20240-03-10",
        "2024-03",
        "2024--3-10",
        "2024 -03-10",
        "\t\n2024-03-10 14:30:05",
        "2024-03-10   14:30",
        "2024-03-10T14:30:05",
        "",
        "   ",
        "+",
        "-5-6-7",
        "1-+2-3",
        "12:34:56.25",
        "12: 34:56",
        "x12",
    };
    for (const char* format : {"%d-%d-%d %d:%d:%d", "%4d-%2d-%2d%n", "%4d:%2d:%2d%n", "%d:%d:%d"}) {
        for (const char* text : texts) {
            // The -1 marks numbers that were not written, so a write past the point where reading
            // stopped shows up. With "%4d-%2d-%2d%n" on "2024--3-10" three numbers count, the
            // middle one being -3, and %n puts 10 into the fourth without counting it.
            int expected[6] = {-1, -1, -1, -1, -1, -1}, actual[6] = {-1, -1, -1, -1, -1, -1};
            // sscanf gives EOF, a negative number, when the text ends before the first number, as
            // for "" or "   "; Scan is expected to give 0 there.
            const int expectedCount = std::max(0, std::sscanf(text, format, &expected[0], &expected[1], &expected[2],
                                                              &expected[3], &expected[4], &expected[5]));
            const int actualCount = ClassicScan::Scan(
                text, format, {&actual[0], &actual[1], &actual[2], &actual[3], &actual[4], &actual[5]});
            const std::string trace = std::string(format) + " on \"" + text + "\"";
            EXPECT_EQ(actualCount, expectedCount) << trace;
            for (int i = 0; i < 6; ++i) EXPECT_EQ(actual[i], expected[i]) << trace << " number " << i;
        }
    }
}

TEST(ClassicScanTest, ANumberTooLargeForAnIntEndsTheReading) {
    int first = 0, second = 0;
    EXPECT_EQ(ClassicScan::Scan("2147483647:-2147483648", "%d:%d", {&first, &second}), 2);
    EXPECT_EQ(first, 2147483647);
    EXPECT_EQ(second, -2147483648);
    // One past the largest int stops the reading at the second number, so only the first counts.
    EXPECT_EQ(ClassicScan::Scan("1:2147483648", "%d:%d", {&first, &second}), 1);
    EXPECT_EQ(ClassicScan::Scan("99999999999999999999999", "%d", {&first}), 0);
}

}  // namespace
}  // namespace Zelto
