/*
 * Checks the helpers that read attributes, CDATA sections, line breaks and hex values, and those
 * that find a document's encoding. Raw bytes are decoded to UTF-16, or tested for being UTF-8 that
 * needs no conversion. The file version of that test is compared with the in-memory one, whose own
 * results are pinned to literal values, so a change in the rules has to reach both.
 */
#include "XMLFixture.h"
#include "engine/foundation/xml/XMLDataEncoder.h"
#include "engine/foundation/xml/XMLReading.h"

namespace Zelto {

namespace {

using XMLReadingTest = XMLFixture;
using TextCase = std::pair<unistring, unistring>;

// Names match whatever their case, while the value keeps its own. The last argument decides
// whether an empty value counts as found, and a miss leaves the caller's string as it was.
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
    // Each pair is copied, since initializer list elements are const and the call edits the text
    // in place. One character before the marker is dropped with it, but two keep the whole text
    // unchanged.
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
    // Both \r\n and \n\r count as one break, paired from the left, so \r\n\r\n gives two returns,
    // as \r\r and \n\n do.
    unistring text = u"a\r\nb\nc\n\rd\r\re\n\nf\r\n\r\n";
    XMLInternalizeLineEndings(text);
    EXPECT_EQ(text, u"a\rb\rc\rd\r\re\r\rf\r\r");
}

TEST_F(XMLReadingTest, BinaryValuesTravelAsUpperCaseDigits) {
    // The word null sets a null pointer apart from a buffer of zero bytes, which shows as an empty
    // string.
    const auto decode = [&](const char16_t* value) {
        uint32_t size = 0;
        const auto bytes = XMLGetDecodedNodeData(mTree, mTree->AddPeer(u"a", value), size);
        return bytes ? std::string(bytes.get(), bytes.get() + size) : "null";
    };
    EXPECT_EQ(decode(u"<![CDATA[41FF]]>"), "A\xFF");
    // A lower-case a counts as digit 0, so 4a gives 0x40, which is @.
    EXPECT_EQ(decode(u"4a"), "@");
    EXPECT_EQ(decode(u"414"), "");
    EXPECT_EQ(decode(u"<![CDATA[]]>"), "null");

    unsigned char digits[4];
    // Goes in as the room available: three bytes need six digits and are refused, while two fill
    // the four exactly, with no terminator.
    uint32_t length = sizeof(digits);
    EXPECT_EQ(XMLDataEncoder::BytesToHex("abc", 3, length, digits), nullptr);
    EXPECT_EQ(XMLDataEncoder::BytesToHex("\x0A\xF1", 2, length, digits), digits);
    EXPECT_THAT(digits, testing::ElementsAre('0', 'A', 'F', '1'));
}

TEST_F(XMLReadingTest, ADocumentIsDecodedByItsMarkItsFirstCharactersOrItsDeclaration) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes;
        std::u16string_view text;
        std::string_view encoding;
    };
    // Literals with zero bytes need sv, or the view would end at the first zero. The UTF-32LE mark
    // FF FE 00 00 begins with the UTF-16LE mark, so FF FE alone does not settle the encoding.
    const Case cases[] = {
        {"<a>\xC3\xA9</a>", u"<a>\u00E9</a>", ""},
        {"\xEF\xBB\xBF<a/>", u"<a/>", "UTF-8"},
        {"\xFF\xFE<\0a\0/\0>\0"sv, u"<a/>", "UTF-16LE"},
        {"\xFE\xFF\0<\0a\0/\0>"sv, u"<a/>", "UTF-16BE"},
        {"<\0?\0x\0m\0l\0?\0>\0"sv, u"<?xml?>", "UTF-16LE"},
        {"\0<\0?\0x\0m\0l\0?\0>"sv, u"<?xml?>", "UTF-16BE"},
        {"\xFF\xFE\0\0<\0\0\0"sv, u"<", "UTF-32LE"},
        {"\0\0\0<"sv, u"<", "UTF-32BE"},
        {"<?xml version='1.0' encoding = 'iso-8859-1'?><a>\xE9</a>",
         u"<?xml version='1.0' encoding = 'iso-8859-1'?><a>\u00E9</a>", "iso-8859-1"},
        // A document that was made 8-bit text keeps its old declaration.
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", ""},
    };
    for (const Case& each : cases) {
        unistring text;
        std::string encoding;
        EXPECT_FALSE(DecodeXMLDocument(each.bytes, text, encoding)) << each.bytes;
        EXPECT_EQ(text.view(), each.text) << each.bytes;
        EXPECT_EQ(encoding, each.encoding) << each.bytes;
    }
    // E9 opens a three-byte UTF-8 sequence but < follows, the UTF-16 text ends in half a unit, and
    // 82 in Shift_JIS lacks a valid second byte. An unknown encoding name has its own code.
    const std::pair<std::string_view, Error::Code> refused[] = {
        {"<a>\xE9</a>", Error::kInvalidEncoding},
        {"\xFF\xFE<\0a"sv, Error::kInvalidEncoding},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82</a>", Error::kInvalidEncoding},
        {"<?xml version=\"1.0\" encoding=\"no-such\"?><a/>", Error::kNotSupported},
    };
    for (const auto& [bytes, code] : refused) {
        unistring text(u"kept");
        std::string encoding;
        EXPECT_EQ(DecodeXMLDocument(bytes, text, encoding).GetCode(), code) << bytes;
        EXPECT_EQ(text, u"kept") << bytes;
    }
}

TEST_F(XMLReadingTest, APlainUTF8DocumentIsOneThatTheDecoderWouldReadAsUTF8AsItStands) {
    using namespace std::string_view_literals;
    // An empty result means not plain, which is also the answer for an empty document. A leading
    // mark is left out of the result.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"\xEF\xBB\xBF<a/>", "<a/>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
        // What the decoder reads otherwise, or refuses, is not plain.
        {"<?xml version='1.0' encoding='iso-8859-1'?><a>\xE9</a>", ""},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", ""},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='iso-8859-1'?><a/>", ""},
        {"\xFF\xFE<\0a\0/\0>\0"sv, ""},
        {"<\0?\0x\0m\0l\0?\0>\0"sv, ""},
        {"<a>\xE9</a>", ""},
        {"", ""},
    };
    for (const auto& [bytes, plain] : cases) EXPECT_EQ(PlainUTF8Document(bytes), plain) << bytes;
}

TEST_F(XMLReadingTest, AFileIsFoundPlainAsItsBytesWouldBe) {
    using namespace std::string_view_literals;
    std::vector<std::string> documents = {"<a>\xC3\xA9</a>",
                                          "\xEF\xBB\xBF<a/>",
                                          "\xEF\xBB\xBF",
                                          "",
                                          "<?xml version='1.0' encoding='latin1'?><a/>",
                                          std::string("\xFF\xFE<\0a\0/\0>\0"sv),
                                          "<a>\xE9</a>"};
    // Files of more than a piece: characters of every length across the piece's end, a bad byte far in or at the end,
    // a declaration that ends beyond the first piece.
    constexpr size_t kPiece = size_t{1} << 20;
    for (const std::string character : {"\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80"}) {
        // The character starts at offset kPiece - 1 - shift. With four bytes, shift 0 leaves one
        // of them in the first piece, shift 2 leaves three, and shift 3 ends exactly at the
        // boundary.
        for (size_t shift = 0; shift < 4; ++shift) {
            std::string text = "<a>" + std::string(kPiece - 4 - shift, 'x') + character + std::string(kPiece, 'y');
            documents.push_back(text + "</a>");
            // C3 announces a second byte. Here < follows instead; in the next document the file
            // ends, which shows only once no more data comes.
            documents.push_back(text + "\xC3</a>");
            documents.push_back(text + "</a>\xC3");
        }
    }
    // The spaces push the encoding name past the first piece, so a decision made from that piece
    // alone would miss it.
    documents.push_back("<?xml version='1.0' " + std::string(kPiece, ' ') + "encoding='latin1'?><a>\xE9</a>");
    documents.push_back("<?xml version='1.0' " + std::string(kPiece, ' ') + "encoding='UTF-8'?><a/>");
    documents.push_back(std::string(kPiece, ' ') + "<a/>");
    for (const std::string& document : documents) {
        bool plain = !PlainUTF8Document(document).empty();
        const bool expected = plain;
        ASSERT_FALSE(IsPlainUTF8DocumentFile(FileWith("doc.xml", document), plain));
        EXPECT_EQ(plain, expected) << document.size() << " " << document.substr(document.size() - 8);
    }
    // Starts as true so that the last check shows the failed call itself set it to false.
    bool plain = true;
    EXPECT_TRUE(IsPlainUTF8DocumentFile(PathOf("none.xml"), plain));
    EXPECT_FALSE(plain);
}

}  // namespace

}  // namespace Zelto
