/*
 * Checks the text and element helpers that carry layout objects into transfer XML and back. Most
 * tests walk a table of inputs and expected outputs, and many helpers edit their argument in
 * place, so each row works on a fresh copy. The element tests build a small tree in a
 * TF_XML_Results, write into it and compare the rendered text, then read the same tree back, which
 * shows what a round trip keeps and what it rounds away. The tests do not depend on each other,
 * but one of them fills a global map and has to empty it again.
 */
#include "basekit/core/ByteBuffer.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/DBObjectTags.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/TF_XML_DataEncoder.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using Color = BaseCharacterStyle::Color;

// A pair of different line-end characters counts as one break in either order, while two equal
// ones count as two: CR LF and LF CR each give one CR, LF LF gives two. The last row passes its
// length of 7 because a view made from the bare literal would stop at the NUL; it shows that the
// conversion goes on past a NUL and still changes the second LF.
TEST(ObjectTransferTextTest, EveryLineEndBecomesOneCarriageReturn) {
    const struct {
        std::u16string_view in;
        std::u16string_view out;
    } cases[] = {
        {u"a\r\nb\nc", u"a\rb\rc"},
        {u"a\n\rb", u"a\rb"},
        {u"a\r\rb", u"a\r\rb"},
        {u"a\n\nb", u"a\r\rb"},
        {u"\r\n\r\n", u"\r\r"},
        {u"no breaks", u"no breaks"},
        {u"", u""},
        {std::u16string_view(u"a\nb\0c\nd", 7), std::u16string_view(u"a\rb\0c\nd", 7)},
    };
    for (const auto& c : cases) {
        unistring text(c.in);
        ObjectTransfer_ConvertLineEndings(text);
        EXPECT_EQ(text.view(), c.out) << unistring(c.in);
    }
}

// The opening is nine characters and the closing three, so the shortest section that can be
// stripped has twelve and leaves an empty text. In the row with a leading line feed and in the two
// quoted formulas the opening sits at index 1 alike; the first ends in the closing and loses both
// marks and the line feed, the formulas end otherwise and must keep every character.
TEST(ObjectTransferTextTest, OnlyAWholeCDATASectionIsStripped) {
    const struct {
        std::u16string_view in;
        std::u16string_view out;
    } cases[] = {
        {u"<![CDATA[Sum ( a )]]>", u"Sum ( a )"},
        {u"\n<![CDATA[x]]>", u"x"},
        {u"<![CDATA[]]>", u""},
        {u"ab<![CDATA[x]]>", u"ab<![CDATA[x]]>"},
        // A formula that starts with a literal holding the opening, and does not end with the closing, stays whole.
        {u"\"<![CDATA[\" & Name", u"\"<![CDATA[\" & Name"},
        {u"\"<![CDATA[\" & \"]]>\"", u"\"<![CDATA[\" & \"]]>\""},
        // Fewer than three characters after the opening.
        {u"<![CDATA[x", u"<![CDATA[x"},
        {u"<![CDATA[", u"<![CDATA["},
        {u"<![CDATA]]>", u"<![CDATA]]>"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        unistring text(c.in);
        ObjectTransfer_StripCDATATag(text);
        EXPECT_EQ(text.view(), c.out) << unistring(c.in);
    }
}

TEST(ObjectTransferTextTest, ReplacementTokensAreReplacedWhileTheMapHoldsThem) {
    // The last two tokens touch with nothing between them, so the replacement must find where one
    // token ends and the next begins without a separator. The first token also occurs twice, and
    // both places must change.
    const unistring text = unistring(kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey) + u" and " +
                           kXMLEngine_TFXMLREPLACE_AddonInstanceUUID + kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey;
    // Relies on the map being empty here: tokens without an entry stay in the text as they are.
    EXPECT_EQ(ObjectTransfer_ProcessReplacementTagValues(text), text);

    gObjectTransferReplacementTagValuesMap[unistring(kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey)] = u"7";
    gObjectTransferReplacementTagValuesMap[unistring(kXMLEngine_TFXMLREPLACE_AddonInstanceUUID)] = u"U";
    unistring result;
    ObjectTransfer_ProcessReplacementTagValues(text, result);
    // The map is global and outlives the test. Entries left in it would make the unchanged-text
    // check above fail when the tests are repeated in one process.
    gObjectTransferReplacementTagValuesMap.clear();
    EXPECT_EQ(result, u"7 and U7");
}

TEST(ObjectTransferTextTest, BytesTravelAsUpperCaseHexAndAsBase64) {
    const ByteBuffer bytes{0, 171, 255};
    // 171 is 10 * 16 + 11, hence AB. For Base64 the same 24 bits are cut into the six-bit values
    // 0, 10, 47 and 63, which are the characters A, K, v and /.
    EXPECT_EQ(TF_XML_DataEncoder::ByteBufferToHexString(bytes), u"00ABFF");
    EXPECT_EQ(TF_XML_DataEncoder::ByteBufferToBase64String(bytes), u"AKv/");

    const struct {
        std::u16string_view hex;
        ByteBuffer bytes;
    } hexCases[] = {
        {u"00ABFF", {0, 171, 255}},
        {u"0ab1", {0, 1}},  // lower-case letters count as 0
        {u"ABC", {}},
        {u"", {}},
        {u"ZZ10", {0, 16}},
    };
    for (const auto& c : hexCases) {
        // The buffer starts with two bytes so that a decoder that appends, or returns early
        // without clearing, is caught. Digits are taken in pairs: 0ab1 splits into 0a and b1,
        // where a and b count as 0, giving 0 and 1. An odd number of digits, as in ABC, yields no
        // bytes at all instead of a partial result.
        ByteBuffer decoded{9, 9};
        TF_XML_DataEncoder::HexStringToByteBuffer(unistring(c.hex), decoded);
        EXPECT_EQ(decoded.AsStringView(), c.bytes.AsStringView()) << unistring(c.hex);
    }

    ByteBuffer decoded{9};
    TF_XML_DataEncoder::Base64StringToByteBuffer(u"AKv/", decoded);
    EXPECT_EQ(decoded.AsStringView(), bytes.AsStringView());
    // The buffer still holds the three bytes decoded above, so an empty result proves that text
    // which is not Base64 clears the output.
    TF_XML_DataEncoder::Base64StringToByteBuffer(u"not base64!", decoded);
    EXPECT_TRUE(decoded.empty());

    EXPECT_EQ(TF_XML_DataEncoder::ByteBufferToHexString({}), u"");
    EXPECT_EQ(TF_XML_DataEncoder::ByteBufferToBase64String({}), u"");
}

// The internal bits are those of 0x00DE0000: taking them from 0xFF in the second byte leaves 0x21.
// The anchor reset replaces the top four bits instead of only clearing them, so both F and 0 come
// out as 3, and it leaves the internal bits alone, as the third row shows.
TEST(ObjectTransferTextTest, FlagWordsLoseWhatDoesNotTravel) {
    const struct {
        uint32_t in;
        uint32_t internalRemoved;
        uint32_t anchorsReset;
    } cases[] = {
        {0xFFFFFFFF, 0xFF21FFFF, 0x3FFFFFFF},
        {0, 0, 0x30000000},
        {0x00DE0000 | ObjectFlag::kLocked, ObjectFlag::kLocked, 0x30DE0002},
        {ObjectFlag::kAnchorRight | ObjectFlag::kSummaryCell, ObjectFlag::kAnchorRight | ObjectFlag::kSummaryCell,
         ObjectFlag::kDefaultAnchors | ObjectFlag::kSummaryCell},
    };
    for (const auto& c : cases) {
        uint32_t flags = c.in;
        OTU::RemoveInternalFlags(flags);
        EXPECT_EQ(flags, c.internalRemoved) << std::hex << c.in;
        // Starts again from the input, since both helpers change the word in place and each is
        // checked without the other.
        flags = c.in;
        OTU::RemoveAutoResizingFlags(flags);
        EXPECT_EQ(flags, c.anchorsReset) << std::hex << c.in;
    }
}

TEST(ObjectTransferTextTest, ChildElementsAreFoundOrAdded) {
    TF_XML_Results xml;
    TF_XML_Result* root = xml.AddPeer(u"Root", {});
    TF_XML_Result* catalog = xml.AddChild(u"LayoutCatalog", {}, root);

    TF_XML_Result* child = OTU::EmbedChildNode(xml, catalog, u"Layout");
    ASSERT_NE(child, nullptr);
    // Names are matched without regard to case, so this finds the existing element and adds no
    // second one. A null parent gives null.
    EXPECT_EQ(OTU::EmbedChildNode(xml, catalog, u"layout"), child);
    EXPECT_EQ(OTU::EmbedChildNode(xml, nullptr, u"Layout"), nullptr);

    EXPECT_EQ(OTU::EmbedChildNodeFromRoot(xml, root, u"layoutcatalog", u"Layout"), child);
    // The catalog does have a Layout child, but it is not the top element of the document, and the
    // lookup from the root then gives null.
    EXPECT_EQ(OTU::EmbedChildNodeFromRoot(xml, catalog, u"Layout", u"Layout"), nullptr);
    // Only the last element of the path is added on demand. A catalog that is missing is not
    // created, and the rendering below confirms that nothing was left behind by the failed calls.
    EXPECT_EQ(OTU::EmbedChildNodeFromRoot(xml, root, u"ScriptCatalog", u"Script"), nullptr);
    EXPECT_EQ(Render(root), "<Root><LayoutCatalog><Layout></Layout></LayoutCatalog></Root>");
}

// Whole strings are compared, so neither a prefix nor a longer text matches. Case folding covers
// the ASCII letters only: the small u-umlaut does not match the capital one even when case is
// ignored. The empty text is found here just because the set has an empty entry.
TEST(ObjectTransferTextTest, SetsAreSearchedExactlyOrIgnoringASCIICase) {
    const std::vector<unistring> set = {u"Orders", u"", u"Ünïcode"};
    const struct {
        std::u16string_view text;
        bool ignoreCase;
        bool found;
    } cases[] = {
        {u"Orders", false, true}, {u"orders", false, false}, {u"ORDERS", true, true},
        {u"Order", true, false},  {u"OrdersX", true, false}, {u"", true, true},
        {u"", false, true},       {u"ünïcode", true, false}, {u"Ünïcode", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OTU::IsInSet(unistring(c.text), set, c.ignoreCase), c.found)
            << unistring(c.text) << " ignoring case " << c.ignoreCase;
    }
    EXPECT_FALSE(OTU::IsInSet(u"", {}, true));
}

TEST(ObjectTransferTextTest, GUIDTagsHashTheNameAndHaveNoBlanks) {
    // Both blanks and the number sign turn into underscores, one for one, so the name becomes
    // My__1_ with its trailing blank kept as an underscore. The hash is taken from the second
    // argument, not from the name.
    const unistring tag = OTU::GetGUIDTagForObjectName(u"My #1 ", u"abc", false);
    // The SHA-256 of "abc".
    EXPECT_EQ(tag, unistring(DBObjectTags::kGUIDTagPrefix) + u"My__1_" +
                       u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD" + u"_TFI_00000000001");
    EXPECT_EQ(OTU::GetGUIDTagForObjectName(u"My #1 ", u"abc", false), tag);

    // With the last argument true the tag differs on each call even for equal input, so it cannot
    // be used to recognise the same object again; with false it is repeatable, as checked above.
    const unistring random = OTU::GetGUIDTagForObjectName(u"", u"abc", true);
    EXPECT_NE(random, OTU::GetGUIDTagForObjectName(u"", u"abc", true));
    EXPECT_EQ(random.find(u' '), unistring::npos);

    // The name, hash and suffix are carried over behind a different prefix, which keeps the two
    // tags of an object relatable. Text that is not such a tag gives an empty result.
    const unistring secondary = OTU::GetSecondaryGUIDTagForGUID(tag);
    EXPECT_TRUE(secondary.starts_with(DBObjectTags::kSecondaryGUIDTagPrefix));
    EXPECT_TRUE(
        secondary.ends_with(u"My__1_BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD_TFI_00000000001"));
    EXPECT_EQ(OTU::GetSecondaryGUIDTagForGUID(u"#_Other"), u"");
}

// A key made of one number prints that number, and 70000 shows that it is not cut to 16 bits.
// Unknown and null keys both print 0, so the text cannot tell them apart. A key of two parts or
// one made from a name has no single number and prints -1.
TEST(ObjectTransferTextTest, MemberIdsAreSerialNumbersOrIndexes) {
    const struct {
        HBAbstractKey key;
        std::u16string_view text;
    } cases[] = {
        {HBAbstractKey(42), u"42"},
        {HBAbstractKey(kTableAliasSerialBase + 1), u"1065089"},
        {HBInt32Key(70000), u"70000"},
        {HBInt16Key(300), u"300"},
        {KUnknown, u"0"},
        {KNull, u"0"},
        {HBAbstractKey(42) + HBAbstractKey(7), u"-1"},
        {HBAbstractKey::FromText(u"name"), u"-1"},
    };
    for (const auto& c : cases) {
        unistring text;
        DBKeyToUnistring(c.key, text);
        EXPECT_EQ(text.view(), c.text) << c.key;
    }
}

TEST(ObjectTransferTextTest, RectanglesAreWrittenAsTruncatedEdges) {
    TF_XML_Results xml;
    TF_XML_Result* parent = xml.AddPeer(u"Object", {});
    EXPECT_EQ(OTU::EmbedCoordRect(nullptr, xml, nullptr, CoordRect(1, 2, 3, 4)), nullptr);
    // The rectangle is given as left, top, width and height but written as edges. The edges are
    // summed first and truncated toward zero afterwards: 10.7 + 100.6 = 111.3 becomes 111, and
    // -3.5 + 1 = -2.5 becomes -2.
    OTU::EmbedCoordRect(nullptr, xml, parent, CoordRect(10.7, 20, 100.6, 50));
    OTU::EmbedCoordRect(nullptr, xml, parent, CoordRect(-3.5, 0, 1, 0.9), kXMLEngine_Bounds_Tag);
    EXPECT_EQ(Render(parent), R"(<Object><Bounds top="0" left="-3" bottom="0" right="-2"></Bounds>)"
                              R"(<CoordRect top="20" left="10" bottom="70" right="111"></CoordRect></Object>)");

    // The width comes back as 111 - 10 = 101, not 100.6, because it is recomputed from the
    // truncated edges.
    EXPECT_EQ(OTU::ExtractCoordRect(nullptr, xml, parent), CoordRect(10, 20, 101, 50));
    EXPECT_EQ(OTU::ExtractCoordRect(nullptr, xml, parent, u"bounds"), CoordRect(-3, 0, 1, 0));
    EXPECT_EQ(OTU::ExtractCoordRect(nullptr, xml, parent, u"Missing"), CoordRect());

    // Edges that are absent count as 0, so a right edge of 110 alone reads as a width of 110 and
    // no height.
    TF_XML_Result* partial = xml.AddChild(u"Part", {}, parent);
    xml.SetAttribute(kXMLEngine_right_Attribute, u"110", xml.AddChild(kXMLEngine_CoordRect_Tag, {}, partial));
    EXPECT_EQ(OTU::ExtractCoordRect(nullptr, xml, partial), CoordRect(0, 0, 110, 0));
}

TEST(ObjectTransferTextTest, ColorsRoundTripWithAlphaAsAFraction) {
    const struct {
        Color color;
        const char* xml;
        Color readBack;
    } cases[] = {
        {Color::FromRGB(255, 0, 0, 255), R"(<Color red="255" green="0" blue="0" alpha="1.00"></Color>)",
         Color::FromRGB(255, 0, 0, 255)},
        {Color::FromRGB(1, 2, 3, 0), R"(<Color red="1" green="2" blue="3" alpha="0.00"></Color>)",
         Color::FromRGB(1, 2, 3, 0)},
        {Color::FromRGB(10, 20, 30, 128), R"(<Color red="10" green="20" blue="30" alpha="0.50"></Color>)",
         Color::FromRGB(10, 20, 30, 128)},
        {Color::FromRGB(0, 0, 0, 51), R"(<Color red="0" green="0" blue="0" alpha="0.20"></Color>)",
         Color::FromRGB(0, 0, 0, 51)},
        // Two decimals keep the smallest alpha of those that share a text.
        {Color::FromRGB(0, 0, 0, 127), R"(<Color red="0" green="0" blue="0" alpha="0.49"></Color>)",
         Color::FromRGB(0, 0, 0, 125)},
    };
    // Alpha is divided by 255 and cut, not rounded, to two decimals: 127 / 255 = 0.498 is written
    // as 0.49. Reading goes the other way and rounds up, so 0.49 * 255 = 124.95 gives 125.
    for (const auto& c : cases) {
        TF_XML_Results xml;
        TF_XML_Result* parent = xml.AddPeer(u"Style", {});
        EXPECT_EQ(Render(OTU::EmbedColor(nullptr, xml, parent, c.color)), c.xml);
        EXPECT_EQ(uint32_t(OTU::ExtractColor(nullptr, xml, parent)), uint32_t(c.readBack)) << c.xml;
    }

    // Whatever alpha a colour has, what is read back writes the same text again, so copies of copies keep it.
    for (unsigned alpha = 0; alpha <= 255; ++alpha) {
        TF_XML_Results xml;
        TF_XML_Result* parent = xml.AddPeer(u"Style", {});
        // The counter is wider than a byte because a uint8_t would wrap from 255 to 0 and never
        // end the loop, hence the cast.
        const std::string written =
            Render(OTU::EmbedColor(nullptr, xml, parent, Color::FromRGB(0, 0, 0, static_cast<uint8_t>(alpha))));
        const Color readBack = OTU::ExtractColor(nullptr, xml, parent);
        // Alpha can fall but not rise on a round trip. Reading must round up for the text to stay
        // stable: 6 is written as 0.02, and 0.02 * 255 = 5.1 has to come back as 6, since 5 would
        // be written as 0.01.
        EXPECT_LE(readBack.Alpha(), alpha);
        TF_XML_Results again;
        EXPECT_EQ(Render(OTU::EmbedColor(nullptr, again, again.AddPeer(u"Style", {}), readBack)), written);
    }

    TF_XML_Results xml;
    TF_XML_Result* parent = xml.AddPeer(u"Style", {});
    // Without a colour element the result is opaque black.
    EXPECT_EQ(uint32_t(OTU::ExtractColor(nullptr, xml, parent)), uint32_t(Color::FromRGB(0, 0, 0, 255)));
    TF_XML_Result* other = xml.AddChild(u"Other", {}, parent);
    xml.SetAttribute(kXMLEngine_alpha_Attribute, u"0.5", other);
    EXPECT_EQ(OTU::ExtractColor(nullptr, xml, parent, u"Other").Alpha(), 128);
    TF_XML_Result* color = xml.AddChild(u"Fill", {}, parent);
    xml.SetAttribute(kXMLEngine_green_Attribute, u"128", color);
    xml.SetAttribute(kXMLEngine_red_Attribute, u"bright", color);
    xml.SetAttribute(kXMLEngine_blue_Attribute, u"300", color);
    // Each channel falls back by itself: text that is no number reads as 0, 300 keeps its low
    // eight bits and becomes 44, and the absent alpha means opaque.
    EXPECT_EQ(uint32_t(OTU::ExtractColor(nullptr, xml, parent, u"Fill")), uint32_t(Color::FromRGB(0, 128, 44, 255)));
}

}  // namespace
}  // namespace Zelto::Test
