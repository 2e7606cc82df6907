/*
 * Checks that character and paragraph styles stay with the right characters of a Text through
 * editing, input at the selection, rewriting and storage, and that the iterator splits text into
 * values and words. Most style tests write sizes as a string of digits, one per character:
 * WithSizes builds a text from it and SizesOf reads it back.
 */
#include "basekit/text/Text.h"

#include <gtest/gtest.h>

#include <random>

#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"

namespace Zelto {
namespace {

using Option = Text::StyleOption;

CharacterStyle Sized(uint16_t size) {
    CharacterStyle style;
    // Size 0 leaves the style without a size, which differs from specifying a size of zero.
    if (size != 0) style.SetSize(size);
    return style;
}

CharacterStyle Faced(uint16_t face) {
    CharacterStyle style;
    style.AddFace(face);
    return style;
}

/// A text whose characters have the sizes that `sizes` spells in digits, 0 for plain.
Text WithSizes(std::u16string_view characters, std::string_view sizes) {
    Text text;
    for (size_t i = 0; i < characters.size(); ++i) text.Append(Sized(sizes[i] - '0'), characters[i]);
    return text;
}

std::string SizesOf(const Text& text) {
    std::string sizes;
    for (size_t i = 0; i < text.size(); ++i) {
        const CharacterStyle style = text.GetCharacterStyle(i);
        // One digit holds a size, so the tests keep to sizes from 0 to 9; 0 means that none is
        // specified.
        sizes += static_cast<char>('0' + (style.mask.Has(CharacterStyle::Mask::kSize) ? style.size : 0));
    }
    return sizes;
}

TEST(TextTest, RunsFollowAnySeriesOfEdits) {
    std::mt19937 random(1);
    Text text = WithSizes(u"x", "0");
    // This string is the model: each edit is made to the text and to the digits, and the two must
    // agree after every step.
    std::string sizes = "0";
    for (int step = 0; step < 5000; ++step) {
        const size_t from = random() % sizes.size();
        const size_t to = std::min<size_t>(from + random() % 4, sizes.size());
        // Replacing the whole text inserts at least one character, since an empty text would make
        // the next random() % sizes.size() divide by zero.
        const size_t count = random() % 4 + (to - from == sizes.size());
        const char size = static_cast<char>('0' + random() % 3);
        switch (random() % 3) {
            case 0:
                text.Replace(from, to, unistring(count, u'x'));
                // New characters take the style of the first one replaced. A mere insertion takes
                // that of the character before it or, at the start, of the first. In "120", two
                // characters in place of position 1 give "1220"; inserted before position 1 they
                // give "11120".
                sizes.replace(from, to - from, count, sizes[from < to || from == 0 ? from : from - 1]);
                break;
            case 1:
                text.SetStyle(Sized(size - '0'), Option::kReplace, from, to);
                sizes.replace(from, to - from, to - from, size);
                break;
            default:
                const size_t start = random() % sizes.size();
                // The text is its own source here, so the part to insert has to be read as it was
                // before the replacement. A count that runs past the end is cut off, as substr
                // does.
                text.Replace(from, to, text, start, count);
                sizes.replace(from, to - from, sizes.substr(start, count));
        }
        ASSERT_EQ(SizesOf(text), sizes) << step;
        ASSERT_TRUE(text == WithSizes(text.view(), sizes)) << step;
    }
}

TEST(TextTest, AStyleChangesOnlyWhatItSpecifies) {
    Text text = WithSizes(u"abc", "120");
    text.SetStyle(Faced(CharacterStyle::kUnderline | CharacterStyle::kBold));
    // An end beyond the text stands for its end.
    text.SetStyle(Faced(CharacterStyle::kDoubleUnderline), Option::kAdd, 1, 1000);
    text.SetStyle(Faced(CharacterStyle::kBold), Option::kRemove, 2);
    EXPECT_EQ(SizesOf(text), "120");
    EXPECT_EQ(text.GetCharacterStyle(0).faces, 0x500);
    // 0x500 was underline with bold. Adding double underline gives 0x180: bold stays, and double
    // underline takes the place of underline.
    EXPECT_EQ(text.GetCharacterStyle(1).faces, 0x180);
    EXPECT_EQ(text.GetCharacterStyle(2), Faced(CharacterStyle::kDoubleUnderline));

    // Removal goes by the property and not by its value: a size of 9 also clears the sizes 1 and
    // 2.
    text.SetStyle(Sized(9), Option::kRemove);
    text.SetStyle(Faced(0x580), Option::kRemove);
    EXPECT_FALSE(text.HasStyles());
    EXPECT_EQ(text.CountCharacterStyleRuns(), 1u);
}

TEST(TextTest, StylesAtTheEndHoldForWhatIsAppended) {
    ParagraphStyle hanging;
    hanging.SetIndent(-20);
    Text text;
    text.AddStyle(Sized(9));
    text += u"a\r";
    // An empty range at the end, just after the break, makes no run yet; the style waits for the
    // next character.
    text.SetStyle(hanging, Option::kApply, 2, 2);
    EXPECT_EQ(text.CountParagraphStyleRuns(), 1u);
    text += u'b';
    text += Text(u"c");
    // The plain character continues size 9, while the appended Text brings its own style, which
    // has no size.
    EXPECT_EQ(SizesOf(text), "9990");
    EXPECT_EQ(text.GetParagraphStyle(1), ParagraphStyle());
    EXPECT_EQ(text.GetParagraphStyle(3), hanging);
    EXPECT_EQ(text.GetParagraphRuns().GetNextRunStart(0), 2u);
    EXPECT_EQ(text.GetParagraphRuns().GetNextRunStart(2), 0xFFFFFFFFu);
}

TEST(TextTest, InputTakesTheInsertionStyle) {
    Text text = WithSizes(u"a<b>c", "12223");
    // The ends are given in reverse and still select positions 1 to 4, "<b>". The x has no size
    // and takes the 2 of what it replaces, while the y keeps its 5.
    text.SetSelection(4, 1);
    text.InputSelection(WithSizes(u"xy", "05"));
    EXPECT_EQ(text.GetString(), u"axyc");
    EXPECT_EQ(SizesOf(text), "1253");

    text.Insert(u"--", 0);
    // The caret stood at 3, behind the input, and moves along by the two characters inserted
    // before it.
    EXPECT_EQ(text.GetSelectionStart(), 5u);
    text.SetSelection(3, 5);
    // The style of the erased characters is kept for the next input: z gets size 2, although the
    // character before it has size 1.
    text.EraseSelection(true);
    text.InputSelection(u"z");
    text.AddStyle(Sized(7));
    text.InputSelection(u"!");
    EXPECT_EQ(text.GetString(), u"--az!c");
    EXPECT_EQ(SizesOf(text), "111273");
}

TEST(TextTest, DefaultStylesShowThroughAndCanBeWrittenIn) {
    Text text = WithSizes(u"abc", "010");
    text.SetDefaultStyle(Sized(4));
    Text copy = text.GetRange(1);
    copy.ApplyDefaultStyles();
    Text target;
    target.Append(text);
    target.Append(copy);
    // The default shows as 4 wherever no size is specified but isn't stored in the characters, so
    // appending the text carries over "010". The copy had its default written in and carries "14".
    EXPECT_EQ(SizesOf(text), "414");
    EXPECT_EQ(SizesOf(target), "01014");
}

TEST(TextTest, RewritingKeepsStylesOnTheirCharacters) {
    Text text = WithSizes({u"a\r\n\0<b\0", 7}, "1234567");
    text.ReplaceAllNewLines();
    text.RemoveNullChars();
    // The pair \r\n becomes one \r with size 2, and the nulls take their sizes 4 and 7 with them.
    EXPECT_EQ(SizesOf(text), "1256");
    text.XMLEncode(2);
    EXPECT_EQ(text.GetString(), u"a\r&lt;b");
    // Each of the four characters of "&lt;" has the size of the < it stands for.
    EXPECT_EQ(SizesOf(text), "1255556");
}

TEST(TextTest, MakesLiterals) {
    Text formula(u"\"a\\¶\rb");
    formula.MakeLiteral();
    // A line break becomes a bare ¶, so a ¶ that was there before needs a backslash to be told
    // from it.
    EXPECT_EQ(formula.GetString(), uR"(\"a\\\¶¶b)");
    EXPECT_EQ(Unicode::StripQuotations(u'"' + formula.GetString() + u'"'), u"\"a\\¶\rb");
    Text criterion(u"=a@b.c..d");
    criterion.MakeLiteral(true);
    // A single dot stays as it is; two in a row are escaped.
    EXPECT_EQ(criterion.GetString(), uR"(\=a\@b.c\.\.d)");
}

TEST(TextTest, StoredStylesReadBackAndDamageIsNoticed) {
    ParagraphStyle paragraph;
    // Neither 1.1 nor 36.3 has an exact binary form, so any rounding on the way would make the
    // texts unequal.
    paragraph.SetLineSpacing(1.1, ParagraphStyle::SpaceUnits::kCentimeters);
    paragraph.InsertTab({36.3, ParagraphStyle::TabType::kDecimal, u'.', u','});
    Text text = WithSizes(u"one\rtwo", "1110022");
    text.SetStyle(paragraph, Option::kApply, 4);
    StringSwapStream stream;
    stream << text;
    EXPECT_TRUE(stream.Read<Text>() == text);

    // Encoded before the loop, since a failed decoding leaves the text without styles.
    const ByteBuffer styles = text.EncodeStyles();
    for (size_t size = 1; size < styles.size(); ++size) {
        EXPECT_EQ(text.DecodeStyles({styles.data(), size}), Error::kFileDamaged);
        EXPECT_FALSE(text.HasStyles());
    }
    // Styles that cover seven characters don't fit a text of one.
    EXPECT_EQ(Text(u"x").DecodeStyles(styles), Error::kFileDamaged);
}

TEST(TextTest, Latin1BytesWidenOneForOneAndDropTheStyles) {
    // Lengths on both sides of the four and sixteen bytes widened at a time, and every byte value.
    std::string all(256, '\0');
    for (size_t byte = 0; byte < all.size(); ++byte) all[byte] = static_cast<char>(byte);
    Text text = WithSizes(u"styled", "111222");
    for (const size_t length : {0, 1, 3, 4, 5, 8, 9, 15, 16, 17, 20, 31, 32, 35, 256}) {
        // Taken from the end, so that even the short lengths hold bytes from 0x80 up; length 1 is
        // 0xFF alone.
        const std::string_view bytes = std::string_view(all).substr(all.size() - length);
        ASSERT_FALSE(text.SetFromLatin1(bytes));
        unistring expected;
        // Where char is signed, widening 0xFF directly would give 0xFFFF, hence the step through
        // uint8_t.
        for (const char byte : bytes) expected += static_cast<char16_t>(static_cast<uint8_t>(byte));
        EXPECT_EQ(text.GetString(), expected) << length;
        EXPECT_FALSE(text.HasStyles());
    }
}

TEST(TextTest, FindsPositions) {
    const Text text(u"a\re\u0301b");
    // The e and its accent are one grapheme, so the fourth one is the b, at position 4.
    EXPECT_EQ(text.GetPositionFromGraphemeCount(4), 4u);
    EXPECT_EQ(text.GetPositionFromGraphemeCount(5), Text::kEnd);
    EXPECT_EQ(text.FindPrevLinebreak(4), 1u);
    // A break at the given position itself does not count as a previous one.
    EXPECT_EQ(text.FindPrevLinebreak(1), Text::kEnd);
    EXPECT_EQ(text.FindLiteral(u"b", 1, 3), Text::kEnd);
    EXPECT_EQ(text.FindLiteral(u"b", 1, 4), 4u);
}

unistring Joined(const std::vector<std::u16string_view>& pieces) {
    unistring joined;
    // The bar after every piece makes empty pieces visible, the last one included.
    for (auto piece : pieces) (joined += piece) += u'|';
    return joined;
}

TEST(TextIteratorTest, WalksValuesAndWords) {
    // \r\n is one break and the \r after it another, which leaves an empty value between them; the
    // break at the end starts no further value.
    EXPECT_EQ(Joined(TextIterator::GetValues(u"a\r\n\rb\n")), u"a||b|");
    EXPECT_EQ(Joined(TextIterator::GetWords(u" It's 1,250.5 (e\u0301te\u0301); jo@a.org, re-do 1/2/2020.")),
              u"It's|1,250.5|e\u0301te\u0301|jo|a.org|re|do|1/2/2020|");
    // Where no spaces help, words part at a change of script.
    EXPECT_EQ(Joined(TextIterator::GetWords(u"ab東京の天気。コーヒー 한국어 말")),
              u"ab|東京|の|天気|コーヒー|한국어|말|");
}

}  // namespace
}  // namespace Zelto
