/*
 * Checks the stored byte form of print settings and page formats by writing objects to memory,
 * comparing the bytes and reading them back. A record starts with a four-character tag and a
 * 32-bit length, and the expected strings are put together by hand from tags and word lists.
 * Writing changes the object, since it advances the printer-name seeds, so the number of writes in
 * a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"

namespace Zelto {
namespace {

using namespace std::string_literals;

// The s suffix keeps the embedded zeros. The length after the tag is 11, the count of bytes that
// follow, and \x27\x0F among them is last page 9999.
const std::string kDefaultSettings = "Comm\0\0\0\x0B\0\0\0\x01\x27\x0F\0\x01\x01\0\x01"s;

std::string Words(std::initializer_list<uint32_t> words) {
    SwapOStream out;
    for (uint32_t word : words) out << word;
    return out.GetBytes().AsString();
}

std::string Written(CommonPrintData& data) {
    SwapOStream out;
    data.Write(out);
    return out.GetBytes().AsString();
}

bool ReadInto(CommonPrintData& data, const std::string& bytes) {
    SwapIStream in(bytes.data(), bytes.size());
    return data.Read(in);
}

TEST(PrintDataTest, WritesTheCommonRecordAndThePrinterName) {
    PrintSettingsCommon settings;
    EXPECT_EQ(Written(settings), kDefaultSettings);
    settings.GetPrinterNames().SetName(u"ab");
    // The 32 bytes are eight words: 3 slots, current seed 1, slot seeds 1, 0 and 0, name length 2,
    // then the two characters.
    EXPECT_EQ(Written(settings), kDefaultSettings + "PrNm" + Words({32, 3, 1, 1, 0, 0, 2, 'a', 'b'}));
}

TEST(PrintDataTest, EachWriteStartsAGenerationAndKeepsThoseOfOtherPlatforms) {
    PrintSettingsScripting settings;
    ASSERT_TRUE(ReadInto(settings, kDefaultSettings + "PrNm" + Words({32, 4, 7, 5, 7, 2, 3, 1, 'p'})));
    EXPECT_EQ(settings.GetPrinterNames().GetCurrentSeed(), 7u);
    EXPECT_EQ(settings.GetPrinterNames().GetPlatformSeed(), 5u);
    Written(settings);
    // Two writes take the current seed from 7 to 9. The first slot, this platform's, goes from 5
    // to 9, while 7, 2 and 3 stay.
    EXPECT_EQ(Written(settings), kDefaultSettings + "PrNm" + Words({32, 4, 9, 9, 7, 2, 3, 1, 'p'}));
}

TEST(PrintDataTest, RejectsASlotCountThatDoesNotFitTheRecord) {
    // Twelve bytes hold one slot after the count and current seed. 0x3FFFFFFF slots of four bytes
    // plus those eight bytes wrap to 4 in 32 bits, and 0x1FFFFFF0 slots fit the declared length
    // but not the bytes present.
    for (const std::string& record : {Words({12, 3, 1, 1}), Words({12, 0xFFFFFFFF, 1, 1}),
                                      Words({12, 0x3FFFFFFF, 1, 1}), Words({0x7FFFFFFF, 0x1FFFFFF0, 1, 1})}) {
        PrintSettingsCommon::CPrinterNamesBuffer names;
        names.SetName(u"old");
        const std::string bytes = "PrNm" + record;
        SwapIStream in(bytes.data(), bytes.size());
        EXPECT_FALSE(names.Read(in));
        EXPECT_EQ(names.GetName(), u"");
        EXPECT_EQ(names.GetCurrentSeed(), 0u);
    }
}

TEST(PrintDataTest, KeepsPlatformRecordsAndNeverTakesAPayloadForATag) {
    PrintSettingsScripting settings;
    // The eight payload bytes of Plat look like the start of a Comm record but have to be carried
    // whole. Torn announces 99 bytes, has none, and is dropped without failing the read.
    ASSERT_TRUE(
        ReadInto(settings, "Plat" + Words({0, 8}) + "Comm" + Words({1}) + kDefaultSettings + "Torn" + Words({99})));
    EXPECT_EQ(settings.GetLastPage(), 9999);
    EXPECT_EQ(Written(settings), kDefaultSettings + "Plat" + Words({8}) + "Comm" + Words({1}));

    for (const std::string& damaged :
         {""s, "Plat" + Words({0xFFFFFFF8}) + kDefaultSettings, kDefaultSettings.substr(0, 12)}) {
        PrintSettingsScripting untouched;
        EXPECT_FALSE(ReadInto(untouched, damaged));
        EXPECT_TRUE(untouched.IsModified());
        EXPECT_EQ(untouched.GetNumberOfCopies(), 1);
    }
}

TEST(PrintDataTest, TheModificationKeyFollowsTheCommonValuesAlone) {
    PrintSettingsCommon a;
    PrintSettingsCommon b;
    a.SetFirstPage(1);
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(a.GetCommonModKey() == b.GetCommonModKey());

    a.SetNumberOfCopies(3);
    b.SetNumberOfCopies(3);
    b.GetPrinterNames().SetName(u"Office");
    EXPECT_TRUE(a.GetCommonModKey() == b.GetCommonModKey());
    EXPECT_TRUE(a.IsModified());
    b.SetCollate(false);
    EXPECT_FALSE(a.GetCommonModKey() == b.GetCommonModKey());
}

TEST(PrintDataTest, AStoredPageFormatAdjustsItsPaper) {
    PageFormatCommon format;
    format.SetPageOrientation(PageFormatCommon::kLandscape);
    EXPECT_EQ(format.GetAdjustedPaperRect(), CoordRect(-36, -36, 792, 612));

    format.SetPageOrientation(PageFormatCommon::kReverseLandscape);
    format.SetScaling(0.5);
    const std::string bytes = Written(format);
    EXPECT_EQ(bytes.substr(0, 9), "Comm" + Words({29}) + "\x03");
    EXPECT_EQ(bytes.size(), 37u);

    PageFormatScripting read;
    ASSERT_TRUE(ReadInto(read, bytes));
    EXPECT_FALSE(read.IsModified());
    // Scaling by 0.5 doubles the lengths: 792 becomes 1584, 612 becomes 1224 and 36 becomes 72.
    // The first coordinate is therefore -972.
    EXPECT_EQ(read.GetAdjustedPaperRect(), CoordRect(540 - 1584 + 72, -72, 1584, 1224));
    EXPECT_EQ(read.GetDefaultPrintableDimensions(), (CoordSize{1512, 1152}));
}

}  // namespace
}  // namespace Zelto
