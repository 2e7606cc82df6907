/*
 * Pins down how grammar versions of the transfer XML are read, compared and printed. Text or a
 * list of numbers becomes four signed parts, the comparisons work on those parts, and the named
 * versions are tied to the vocabulary texts they are made from, so changing one without the other
 * fails here.
 */
#include <sstream>

#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

#include <gtest/gtest.h>

namespace Zelto {
namespace {

using Version = ObjectTransferXMLVersion;

// Each part is read up to its first character that is not a digit, and the rest is skipped to the
// next dot: 2a.1 gives 2 and 1. An empty part counts as 0 but keeps its place, so 1..2 has its 2
// in third position. Numbers too large for an int stop at 2147483647, and a fifth part is ignored.
TEST(ObjectTransferXMLVersionTest, ParsesDottedTextAsCReadsNumbers) {
    const struct {
        const char16_t* text;
        Version expected;
    } cases[] = {
        {u"", {0, 0, 0, 0}},          {u"0", {0, 0, 0, 0}},
        {u"0.0.0.0", {0, 0, 0, 0}},   {u".", {0, 0, 0, 0}},
        {u"abc", {0, 0, 0, 0}},       {u"1", {1, 0, 0, 0}},
        {u"1.0", {1, 0, 0, 0}},       {u"2.3", {2, 3, 0, 0}},
        {u"2.2.3.4.9", {2, 2, 3, 4}}, {u"1..2", {1, 0, 2, 0}},
        {u"2a.1", {2, 1, 0, 0}},      {u" 7.1", {7, 1, 0, 0}},
        {u"-1.5", {-1, 5, 0, 0}},     {u"2.2.2.", {2, 2, 2, 0}},
        {u"+3.-2", {3, -2, 0, 0}},    {u"99999999999.1", {2147483647, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        const Version parsed{unistring(c.text)};
        EXPECT_EQ(parsed, c.expected) << unistring(c.text).ToUTF8() << " gave " << parsed;
    }
}

TEST(ObjectTransferXMLVersionTest, TakesTheFirstFourNumbersOfAList) {
    EXPECT_EQ(Version(std::vector<int>{}), Version(0, 0, 0, 0));
    EXPECT_EQ(Version(std::vector<int>{2, 1}), Version(2, 1, 0, 0));
    EXPECT_EQ(Version(std::vector<int>{1, 2, 3, 4, 5}), Version(1, 2, 3, 4));
}

TEST(ObjectTransferXMLVersionTest, ComparesPartByPartAsSignedNumbers) {
    const struct {
        const char16_t* lower;
        const char16_t* higher;
    } cases[] = {
        {u"2.2.3.4", u"2.3.0.0"}, {u"1.9.9.9", u"2"},  {u"-1", u"0.0.0.0"},
        {u"1.0.0.9", u"1.0.1"},   {u"0.0.0.-1", u"0"}, {u"2.2.2", u"2.2.3.1"},
    };
    for (const auto& c : cases) {
        const Version lower{unistring(c.lower)};
        const Version higher{unistring(c.higher)};
        const std::string label = unistring(c.lower).ToUTF8() + " < " + unistring(c.higher).ToUTF8();
        EXPECT_TRUE(lower < higher) << label;
        EXPECT_FALSE(higher < lower) << label;
        EXPECT_TRUE(higher > lower) << label;
        EXPECT_FALSE(lower > higher) << label;
        EXPECT_FALSE(lower == higher) << label;
    }
    // A part left out equals a written 0, so neither text is below the other.
    const Version a{u"2.2.2"}, b{u"2.2.2.0"};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
}

TEST(ObjectTransferXMLVersionTest, PrintsFourParts) {
    EXPECT_EQ(Version(u"2.3").GetAsString(), u"2.3.0.0");
    EXPECT_EQ(Version(u"-1").GetAsString(), u"-1.0.0.0");
    EXPECT_EQ(Version().GetAsString(), u"0.0.0.0");
    std::ostringstream out;
    out << Version(u"2.2.3.4");
    EXPECT_EQ(out.str(), "2.2.3.4");
}

TEST(ObjectTransferXMLVersionTest, NamedVersionsAreTheirTexts) {
    // The empty text reads as 0.0.0.0.
    EXPECT_EQ(kOldCopyPasteXMLVersion, Version(unistring()));
    EXPECT_EQ(kTamrinXMLVersion, Version(unistring(kXMLEngine_KQXML_1_Version)));
    EXPECT_EQ(kVelmarXMLVersion, Version(unistring(kXMLEngine_KQXML_2_Version)));
    EXPECT_EQ(kSorvikXMLVersion, Version(unistring(kXMLEngine_KQXML_2_1_Version)));
    EXPECT_EQ(kBy2024XMLVersion, Version(unistring(kXMLEngine_KQXML_2_2_2_Version)));
    EXPECT_EQ(kCurrentXMLVersion, Version(unistring(kXMLEngine_KQXML_Current_Version)));
    EXPECT_EQ(kXMLEngine_KQXML_Current_Version, u"2.3.0.0");
    // Copy documents say "1", which must read as the first dotted version.
    EXPECT_EQ(Version(u"1"), kTamrinXMLVersion);
    EXPECT_TRUE(Version(u"1.9.9.9") < kVelmarXMLVersion);
    EXPECT_FALSE(Version(u"2") < kVelmarXMLVersion);
}

}  // namespace
}  // namespace Zelto
