#include "XMLFixture.h"
#include "engine/foundation/xml/XMLDataEncoder.h"
#include "engine/foundation/xml/XMLReading.h"

namespace Zelto {

namespace {

using XMLReadingTest = XMLFixture;
using TextCase = std::pair<unistring, unistring>;

TEST_F(XMLReadingTest, AnEmptyAttributeCountsOnlyOnRequest) {
    ASSERT_FALSE(Load("<a Empty='' full='x'/>"));
    unistring value = u"old";
    EXPECT_FALSE(XMLGetNodeAttribute(mTree, Root(), "missing", value, true));
    EXPECT_FALSE(XMLGetNodeAttribute(mTree, Root(), "empty", value, false));
    EXPECT_EQ(value, u"old");
    EXPECT_TRUE(XMLGetNodeAttribute(mTree, Root(), "empty", value, true));
    EXPECT_EQ(value, u"");
    EXPECT_TRUE(XMLGetNodeAttribute(mTree, Root(), u"FULL", value, false));
    EXPECT_TRUE(DOMLikeEqual_(value).equals("x"));
    EXPECT_FALSE(DOMLikeEqual_(value).equals("X"));
}

TEST_F(XMLReadingTest, StripsOnlyAWholeSectionNearTheStart) {
    for (auto [text, expected] : {TextCase{u"<![CDATA[x]]>", u"x"},
                                  {u"\n<![CDATA[x]]>", u"x"},
                                  {u"<![CDATA[]]>", u""},
                                  {u"ab<![CDATA[x]]>", u"ab<![CDATA[x]]>"},
                                  // Without the closing marker at the end nothing is cut.
                                  {u"<![CDATA[abcd", u"<![CDATA[abcd"},
                                  {u"\"<![CDATA[\" & Name", u"\"<![CDATA[\" & Name"},
                                  {u"<![CDATA[ab", u"<![CDATA[ab"}}) {
        XMLStripCDATASectionTags(text);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(XMLReadingTest, EveryLineBreakBecomesOneReturn) {
    unistring text = u"a\r\nb\nc\n\rd\r\re\n\nf\r\n\r\n";
    XMLInternalizeLineEndings(text);
    EXPECT_EQ(text, u"a\rb\rc\rd\r\re\r\rf\r\r");
}

TEST_F(XMLReadingTest, BinaryValuesTravelAsUpperCaseDigits) {
    const auto decode = [&](const char16_t* value) {
        uint32_t size = 0;
        const auto bytes = XMLGetDecodedNodeData(mTree, mTree->AddPeer(u"a", value), size);
        return bytes ? std::string(bytes.get(), bytes.get() + size) : "null";
    };
    EXPECT_EQ(decode(u"<![CDATA[41FF]]>"), "A\xFF");
    EXPECT_EQ(decode(u"4a"), "@");
    EXPECT_EQ(decode(u"414"), "");
    EXPECT_EQ(decode(u"<![CDATA[]]>"), "null");

    unsigned char digits[4];
    uint32_t length = sizeof(digits);
    EXPECT_EQ(XMLDataEncoder::BytesToHex("abc", 3, length, digits), nullptr);
    EXPECT_EQ(XMLDataEncoder::BytesToHex("\x0A\xF1", 2, length, digits), digits);
    EXPECT_THAT(digits, testing::ElementsAre('0', 'A', 'F', '1'));
}

}  // namespace

}  // namespace Zelto
