/*
 * Checks the defaults of the object attributes for two locales, the bytes they are written to and
 * read from, and how the formats compare. For the storage test, values from Defaults() are written
 * with one of three extents and read back into a fresh object.
 */
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"

#include <gtest/gtest.h>

#include "basekit/locale/Locale.h"

namespace Zelto {
namespace {

using Extent = TLayoutBaseObjectAttrs::Extent;

TLayoutBaseObjectAttrs Defaults(LocaleType locale) {
    TLayoutBaseObjectAttrs attrs;
    attrs.SetDefaults(Locale(locale));
    return attrs;
}

TEST(TLayoutBaseObjectAttrsTest, DefaultsFollowTheLocale) {
    const auto english = Defaults(LocaleType::kEnglish);
    EXPECT_EQ(english.numberFormat.flags, 0x0900);
    EXPECT_EQ(english.numberFormat.currencySymbol.view(), u"$");
    EXPECT_EQ(english.timeFormat.flags, 0x8F);
    const auto german = Defaults(LocaleType::kGerman);
    EXPECT_EQ(german.numberFormat.flags, 0x0100);
    EXPECT_EQ(german.numberFormat.decimalPoint, u',');
    EXPECT_EQ(german.dateFormat.separator, u'.');
    EXPECT_EQ(german.timeFormat.flags, 0x9F);
}

TEST(TLayoutBaseObjectAttrsTest, StoresAsMuchAsTheObjectNeeds) {
    auto attrs = Defaults(LocaleType::kEnglish);
    attrs.fontHeight = 14;
    // One character more than is kept: "dollar" is what comes back.
    attrs.numberFormat.currencySymbol = u"dollars";
    attrs.timeFormat.reserved = 7;
    for (auto [extent, size] : {std::pair{Extent::kFontHeight, 2u}, {Extent::kFormats, 210u}, {Extent::kAll, 213u}}) {
        SwapOStream out;
        EXPECT_TRUE(attrs.Write(extent, out));
        EXPECT_EQ(out.GetBytes().size(), size);

        TLayoutBaseObjectAttrs read;
        // A stream that is one byte short must fail for each extent; the full one is then read
        // into the same object.
        SwapIStream cut(out.GetBytes().data(), size - 1);
        EXPECT_FALSE(read.Read(extent, cut));
        SwapIStream in(out.GetBytes());
        EXPECT_TRUE(read.Read(extent, in));
        EXPECT_EQ(read.fontHeight, 14);
        // graphicFormat is stored with kAll alone; otherwise the fresh object keeps its 0.
        EXPECT_EQ(read.graphicFormat, extent == Extent::kAll ? 5 : 0);
        if (extent == Extent::kFontHeight) continue;
        // The separators are stored as two bytes each, the high one first.
        EXPECT_EQ(BlobProxy(out.GetBytes()).Slice(18, 10), ByteBuffer({0, ',', 0, '.', 0xDD, 0, 0, 0, 0, 2}));
        EXPECT_EQ(read.numberFormat.currencySymbol.view(), u"dollar");
        EXPECT_EQ(read.numberFormat, attrs.numberFormat);
        EXPECT_EQ(read.dateFormat, attrs.dateFormat);
        EXPECT_EQ(read.timeFormat, attrs.timeFormat);
        // Needs its own check, as equality of time formats ignores reserved.
        EXPECT_EQ(read.timeFormat.reserved, 7);
    }
}

TEST(TLayoutBaseObjectAttrsTest, FormatsCompareByWhatShows) {
    TTimeStyle time;
    time.reserved = 1;
    time.amString.units[3] = u'x';
    EXPECT_EQ(time, TTimeStyle());

    TNumericStyle a;
    TNumericStyle b;
    a.currencySymbol = u"z";
    EXPECT_GT(a, b);
    // decimalDigits outranks the currency symbol: a still has the greater symbol but now compares
    // less.
    b.decimalDigits = 1;
    EXPECT_LT(a, b);
}

}  // namespace
}  // namespace Zelto
