/*
 * Covers the natural ordering of names and the handling of SVG glyphs. The ordering is checked
 * first for its sign and then for the exact number it answers. The glyph tests follow a picture
 * from the built-in list or a folder into a DBBinaryData and check whether it is still recognised
 * and how its markup was changed on loading.
 */
#include <gmock/gmock.h>

#include "engine/theme/AlphaNumericSort.h"
#include "engine/theme/GlyphFileMgr.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

std::string SVGOf(const DBBinaryData& picture) {
    const BlobProxy bytes = picture.GetData(QuadChar::kType_SVG);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(GlyphsTest, NamesSortNaturally) {
    using AlphaNumericSort::alphanum_comp;
    // Neighbours are compared in both directions. 4294967305 is 2^32 + 9 and would equal 9 if it
    // were cut to 32 bits; the next number does not even fit into 64 bits.
    const char16_t* ascending[] = {u"", u"9", u"4294967305", u"99999999999999999999999", u"a", u"a2", u"a10", u"a-"};
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(alphanum_comp(ascending[i], ascending[i + 1]), 0) << i;
        EXPECT_GT(alphanum_comp(ascending[i + 1], ascending[i]), 0) << i;
    }
    // Leading zeros do not count, so 07 and 7 are the same number.
    EXPECT_EQ(alphanum_comp(u"a07b", u"a7b"), 0);
}

TEST(GlyphsTest, NaturalOrderAnswersTheDifferenceWhereTheTextsPart) {
    const struct {
        const char16_t* left;
        const char16_t* right;
        // Numbers answer their difference (2 - 10 = -8) and characters that of their codes (65 -
        // 97 = -32). A digit against a letter, or a text against its own beginning, gives 1 or -1.
        // Differences are held within ±2147483647, so 1 - 2147483649 gives -2147483647.
        int expected;
    } cases[] = {
        {u"a2", u"a10", -8},
        {u"a10b", u"a2b", 8},
        {u"x007", u"x3", 4},
        {u"b", u"a", 1},
        {u"a", u"c", -2},
        {u"A", u"a", -32},
        {u"1x", u"ax", -1},
        {u"ax", u"1x", 1},
        {u"x", u"x1", -1},
        {u"x1", u"x", 1},
        {u"", u"", 0},
        {u"a7b", u"a07b", 0},
        {u"2147483648", u"1", 2147483647},
        {u"1", u"2147483649", -2147483647},
        {u"4294967305", u"9", 2147483647},
        {u"100000000000000000000000", u"99999999999999999999999", 1},
        {u"99999999999999999999999", u"100000000000000000000001", -2},
    };
    for (const auto& [left, right, expected] : cases) {
        EXPECT_EQ(AlphaNumericSort::alphanum_comp(left, right), expected) << unistring(left) << " " << unistring(right);
    }
}

TEST(GlyphsTest, ADefaultGlyphIsRecognisedAfterItWasStored) {
    GlyphFileMgr& manager = GlyphFileMgr::sharedInstance();
    ASSERT_EQ(manager.DefaultGlyphs().size(), 12u);
    // A copy, so saving it leaves the manager's list alone. The list counts from 0, hence index 9
    // for the file numbered 10.
    DBBinaryData glyph = manager.DefaultGlyphs()[9];
    EXPECT_EQ(glyph.GetFileName().GetName(), u"10-delete.svg");
    EXPECT_TRUE(glyph.HasStream(QuadChar::kType_GLYPH));

    TempDatabase db;
    ASSERT_FALSE(glyph.Save(db.File()));
    DBBinaryData stored(db.Reopen(), KUnknown, glyph.GetLibraryKey());
    int32_t index = -1;
    EXPECT_TRUE(manager.IsDefaultGlyph(stored, index));
    ASSERT_TRUE(InsertCustomSVGGroup(stored));
    EXPECT_FALSE(manager.IsDefaultGlyph(stored, index));
    // The failed call has left the index from the successful one untouched.
    EXPECT_EQ(index, 9);
}

TEST(GlyphsTest, TheContentOfAGlyphIsWrappedInOneGroup) {
    const TempFolder folder;
    const auto load = [&](const char* name, const char* text, DBBinaryData& glyph) {
        WriteFile(folder / name, text);
        return GlyphFileMgr::LoadGlyph(glyph, UniversalPath::FromPosixPath(folder / name));
    };
    DBBinaryData glyph;
    // The inner element shows that the group ends before the last closing tag and not before the
    // first. The line break checks that the opening tag may span lines.
    ASSERT_FALSE(load("a;b.svg", "<svg width='8'\n height='8'><svg></svg></svg>", glyph));
    EXPECT_EQ(SVGOf(glyph), "<svg width='8'\n height='8'>\r\n<g class=\"tf_fill\"><svg></svg></g>\r\n</svg>");
    EXPECT_EQ(glyph.GetFileName().GetName(), u"a_b.svg");
    ASSERT_FALSE(load("empty.svg", "<svg width='8' height='8'/>", glyph));
    // An element without content has nothing to wrap and stays as it is.
    EXPECT_EQ(SVGOf(glyph), "<svg width='8' height='8'/>");
    // The markup is valid here, so it is the file name's extension that is refused.
    EXPECT_EQ(load("a.txt", "<svg></svg>", glyph), Error::kNotAGlyph);
}

}  // namespace
}  // namespace Zelto::Test
