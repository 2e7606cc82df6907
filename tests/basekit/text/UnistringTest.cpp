/*
 * Exercises the string class on number parsing, replacement, case, splitting, label cleanup,
 * escaping and URLs, and then the tag list DBObjectTags. The cases sit mostly at the edges:
 * overflow, empty input, quotes left open and text that looks like markup. Escaped XML is judged
 * by Python's parser, so the writer is not tested against a reader of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basekit/text/DBObjectTags.h"
#include "basekit/text/Unicode.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using testing::ElementsAre;

TEST(UnistringTest, ReadsNumbers) {
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit. Without digits the result is 0, and too large a number stops at the limit.
    const std::pair<unistring, int64_t> cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u" \t-12px", -12},
        {u"+4294967295", 4294967295},
        {u"-9223372036854775808", INT64_MIN},
        {unistring(1000, u'9'), INT64_MAX},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(text.StringToNum(), number) << text;
    EXPECT_EQ(unistring(u"fF").ToInteger(16), 255);
    // ToInteger is strict where StringToNum is lenient: blanks, trailing characters and a value
    // one past INT64_MAX give no result.
    for (unistring text : {u"", u"-", u"1x", u" 1", u"9223372036854775808"}) EXPECT_FALSE(text.ToInteger()) << text;
    EXPECT_EQ(unistring(u" +1.5e2 ").ToDouble(), 150);
    for (unistring text : {u"", u"nan", u"1e999", u"1,5", u"+-1"}) EXPECT_FALSE(text.ToDouble()) << text;
    EXPECT_EQ(Unicode::StringToNumber(u" 18446744073709551614"), UINT64_MAX - 1);
    EXPECT_EQ(unistring(u"Sales - 12").ExtractTrailingNumber(8), 12u);
    EXPECT_EQ(unistring(u"Sales - 1st").ExtractTrailingNumber(8), 0u);
    EXPECT_EQ(unistring::NumToString(INT64_MIN) + u'/' + unistring::NumToString(0.1), u"-9223372036854775808/0.1");
}

TEST(UnistringTest, ReplacesInOnePass) {
    unistring text = u"a&b&&\r\n\n\u2029";
    // The ampersands inside the inserted text are not replaced again, so the count is 3.
    EXPECT_EQ(text.ReplaceAll(u"&", u"&amp;"), 3u);
    text.ReplaceAllNewLines();
    EXPECT_EQ(text, u"a&amp;b&amp;&amp;\r\r\r");
    // ^1 becomes the literal ^2, which is not expanded in turn; ^3 has no argument and vanishes,
    // while ^5 and the lone ^ stay.
    EXPECT_EQ(Unicode::ParamText(u"^2^1^3^5^", u"^2", u"b"), u"b^2^5^");
}

TEST(UnistringTest, MapsAndIgnoresCase) {
    EXPECT_TRUE(unistring(u"ÉCOLE Σ").CaseInsensitiveEqual(u"école ς"));
    // These two differ by 0x20, just as a capital and its small letter do, but are not letters.
    EXPECT_FALSE(unistring(u"[").CaseInsensitiveEqual(u"{"));
    EXPECT_LT(unistring(u"a").CaseInsensitiveCompare(u"B"), 0);
    // The match at 1 lies before the starting position, so the one at 3 is found.
    EXPECT_EQ(unistring(u"xABab").CaseInsensitiveFind(u"aB", 2), 3u);
    EXPECT_EQ(unistring(u"straße").Uppercased(), u"STRASSE");
    EXPECT_EQ(CaseInsensitiveHash()(u"Éa"), CaseInsensitiveHash()(u"éA"));
}

TEST(UnistringTest, Splits) {
    EXPECT_THAT(unistring(u"a,,b,").Split(u','), ElementsAre(u"a", u"", u"b", u""));
    EXPECT_THAT(unistring(u" a, b").Tokenize(u", "), ElementsAre(u"a", u"b"));
    // Position 7 is the opening parenthesis; afterwards it is 28, just past the matching one.
    // Commas and parentheses within quotes or nested calls do not split, and a doubled quote does
    // not end the string.
    size_t position = 7;
    const auto items = unistring(u"VALUES (f(1, 2), 'a,'')', 3) x").GetTokens(position);
    ASSERT_TRUE(items);
    EXPECT_THAT(*items, ElementsAre(u"f(1, 2)", u"'a,'')'", u"3"));
    EXPECT_EQ(position, 28u);
    position = 0;
    EXPECT_FALSE(unistring(u"(a, 'b)").GetTokens(position));
}

TEST(UnistringTest, CleansLabelsWithoutEmptyingThem) {
    using enum unistring::Cleanup;
    EXPECT_EQ(unistring(u"&Find && Go & Co").CleanupString(kMnemonics), u"Find & Go & Co");
    EXPECT_EQ(unistring(u"開く(&O)...").CleanupString(kLabel), u"開く");
    // Removing the dots would leave nothing, so the label stays whole.
    EXPECT_EQ(unistring(u"...").CleanupString(kLabel), u"...");
}

TEST(UnistringTest, ShowsControlCharactersButTheLineFeedAsEscapes) {
    const struct {
        std::u16string_view text;
        std::u16string_view shown;
    } cases[] = {
        {u"\x1B]0;owned\aName", u"\\x1B]0;owned\\x07Name"},
        {u"a\tb\r\nc\x7F\u009B2J", u"a\\tb\\r\nc\\x7F\\x9B2J"},
        {u"caf\u00E9 \U0001F600 \\x1B", u"caf\u00E9 \U0001F600 \\x1B"},
        {{u"\0", 1}, u"\\x00"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(unistring::ShowingControls(text), shown);
}

TEST(UnistringTest, AnXMLParserReadsEscapedAndWrappedTextBack) {
    // A parser turns a raw carriage return into a line feed, and ]]> would end a CDATA section
    // early, so both need special care.
    const unistring texts[] = {u"a<b & \"c\" 😀", u"one\rtwo\n\t", u"x]]>y", u"<![CDATA[a]]><b/><![CDATA[c]]>", u""};
    for (const unistring& text : texts) {
        const unistring document = u"<r a=\"" + unistring::EscapeXML(text) + u"\">" +
                                   unistring::ConvertToXMLEntities(unistring::WrapWithCDATAIfSafe(text)) + u"</r>";
        const auto parsed = Zelto::Test::RunPython(R"(
import sys, xml.etree.ElementTree as tree
root = tree.fromstring(sys.argv[1])
sys.stdout.buffer.write((root.get('a') + '|' + (root.text or '')).encode()))",
                                                   {document.ToUTF8()});
        EXPECT_EQ(parsed.output, (text + u'|' + text).ToUTF8());
    }
    EXPECT_EQ(unistring::ConvertToXMLEntities(unistring::WrapWithCDATAIfSafe(u"a<b")), u"<![CDATA[a<b]]>");
    // XML 1.0 allows neither this control character nor a lone surrogate, so both are dropped.
    EXPECT_EQ(unistring::ConvertToXMLEntities(u"a\x01\xD800z"), u"az");
}

TEST(UnistringTest, MakesURLs) {
    EXPECT_EQ(unistring(u" example.com/é x ").GetAsWebViewerURL(), u"http://example.com/%C3%A9%20x");
    // The colon before a port must not be taken for the end of a scheme, as it is in about:blank.
    EXPECT_EQ(unistring(u"localhost:8080/a").GetAsWebViewerURL(), u"http://localhost:8080/a");
    EXPECT_EQ(unistring(u"about:blank").GetAsWebViewerURL(), u"about:blank");
}

TEST(DBObjectTagsTest, KeepsEachTagOnce) {
    const unistring guid = unistring(DBObjectTags::kGUIDTagPrefix) + u"1";
    // Tags are compared without regard to case, so #A repeats #a, and removing #A takes away #a.
    DBObjectTags tags(u" #a\r#b #A " + guid);
    EXPECT_FALSE(tags.Add(u"#B"));
    EXPECT_TRUE(tags.Remove(u"#A"));
    EXPECT_EQ(tags.GetText(), u"#b " + guid);
    EXPECT_EQ(tags.GetPrimaryGUIDIfAny(), guid);
    EXPECT_FALSE(tags.HasTagPrefix(DBObjectTags::kSecondaryGUIDTagPrefix));
}

}  // namespace
}  // namespace Zelto
