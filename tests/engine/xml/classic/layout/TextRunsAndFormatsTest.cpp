/*
 * Checks that number, date, time, character and paragraph formats, text runs and merge fields keep
 * their values between layout objects and layout XML. The format tests write through an
 * XMLOStreamLayout into a byte buffer, or start from a literal document, and then hand elements
 * found by name to an XMLIStreamLayout that fills a format object. The tests of text and paragraph
 * runs instead paste a snippet of layout objects into a file and load the stored text back from
 * the layout this created. One solution file supplies the layout and font catalogs, so a font id
 * set by the reader can be looked up in the same catalog.
 */
#include "LayoutClipboardFixture.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/attributes/TDateStyle.h"
#include "engine/layout/attributes/TNumericStyle.h"
#include "engine/layout/attributes/TTimeStyle.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"

namespace Zelto::Test {
namespace {

struct TextRunsAndFormatsTest : LayoutClipboardFixture {
    TextRunsAndFormatsTest() : layout(file->GetLayoutCatalog(), file.customers.layout) {}

    /// What `write` appends, alone.
    std::string Written(const std::function<void(XMLOStreamLayout&)>& write) {
        // The buffer lives only as long as this call, so the result is copied into a string and
        // not returned as a view.
        ByteBuffer bytes;
        XMLOStreamLayout writer(&xml, layout, file->GetFontCatalog(), bytes, false, false);
        write(writer);
        return std::string(bytes.AsStringView());
    }
    /// A reader over `document`, and its first element of that name.
    std::unique_ptr<XMLIStreamLayout> Reader(const std::string& document) {
        return std::make_unique<XMLIStreamLayout>(&xml, layout, file->GetFontCatalog(), document.data(),
                                                  static_cast<unsigned>(document.size()), nullptr);
    }
    static const TF_XML_Result* Element(XMLIStreamLayout& reader, std::u16string_view name) {
        return reader.GetTree().GetNextByName(name);
    }
    /// The texts of the text objects pasted from `objects`, in order.
    std::vector<unistring> PastedTexts(const std::string& objects) {
        // The objects are wrapped as a LayoutObjectList snippet, and Paste returns the key under
        // which the resulting layout is then opened.
        const HBAbstractKey key =
            Paste(file.File(), file.customers.occurrence,
                  "<tfxmlsnippet type=\"LayoutObjectList\"><Layout>" + objects + "</Layout></tfxmlsnippet>");
        TFLayout pasted(file->GetLayoutCatalog(), key);
        std::vector<unistring> texts;
        for (LayoutObject* object : pasted.GetObjectStore().GetRoot()) {
            DBData data(file.File());
            // The cast is not checked, so `objects` may hold text objects only.
            object->As<TextLayoutObject>()->LoadData(data);
            texts.push_back(data.GetAsText().GetString());
        }
        return texts;
    }

    // Members are built in the order of their declaration, and `layout` is opened from the catalog
    // of `file`, so `file` has to stay first.
    SmallSolution file;
    TFLayout layout;
};

TEST_F(TextRunsAndFormatsTest, NumberDateAndTimeFormatsComeBack) {
    TNumericStyle number;
    number.flags = TNumericStyle::kGrouped | TNumericStyle::kColorNegative;
    number.negativeStyle = TNumericStyle::NegativeStyle::kParentheses;
    number.currencySymbol = u"EUR & <x>";  // cut to six units
    // Separators are written as decimal character codes, so the full stop appears as 46 and the
    // comma as 44 in the text checked below.
    number.thousandsSep = u'.';
    number.decimalPoint = u',';
    number.negativeColor = {0, 0, 0, 0x80};
    number.decimalDigits = -2;
    number.trueString = u"Yes \"sir\"";
    number.falseString = u"";
    TDateStyle date;
    date.format = TDateStyle::Format::kCustom;
    date.separator = u'/';
    // The order 3, 1, 2 differs from the index order, and the last element is negative, so a
    // reader that sorted the elements or dropped the sign would fail the comparison.
    date.DateElement = {International::DateElement(3), International::DateElement(1), International::DateElement(2),
                        International::DateElement(-1)};
    date.DateElementSep = {};
    // Only slots 1 and 3 are filled. Each separator is written with its index, so the empty slots
    // between them do not shift the others.
    date.DateElementSep[1] = u" ";
    date.DateElementSep[3] = u"<&>";
    TTimeStyle time;
    time.flags = TTimeStyle::kHours | TTimeStyle::kMinutes;
    time.separator = u':';
    time.amString = u"a.m.";
    time.pmString = u"p.m.";
    time.ampmString = u"0123456789";

    const std::string document = Written([&](XMLOStreamLayout& writer) {
        // The three formats are siblings, and a well-formed document has a single root, so they
        // need an element around them.
        writer.AppendToBuffer("<f>");
        writer.SaveNumFormat(number);
        writer.SaveDateFormat(date);
        writer.SaveTimeFormat(time);
        writer.AppendToBuffer("</f>");
    });
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("currencySymbol=\"EUR &amp; \" thousandsSep=\"46\" decimalPoint=\"44\" "
                            "negativeColor=\"#80\" decimalDigits=\"-2\""),
              std::string::npos)
        << document;
    // A separator that is one blank must be written as it is, since nothing else in the element
    // would tell it from an empty one.
    EXPECT_NE(document.find("<DateElementSep index=\"1\"> </DateElementSep>"), std::string::npos);

    const auto reader = Reader(document);
    TNumericStyle readNumber;
    TDateStyle readDate;
    TTimeStyle readTime;
    reader->SetNumFormat(readNumber, Element(*reader, u"NumFormat"));
    reader->SetDateFormat(readDate, Element(*reader, u"DateFormat"));
    reader->SetTimeFormat(readTime, Element(*reader, u"TimeFormat"));
    // The expected value shrinks to the six units that were written: E, U, R, a blank, the
    // ampersand and another blank. All else in the number format must come back unchanged.
    number.currencySymbol = u"EUR & ";
    EXPECT_EQ(readNumber, number);
    EXPECT_EQ(readDate, date);
    EXPECT_EQ(readTime, time);
}

TEST_F(TextRunsAndFormatsTest, FormatsTakeOnlyWhatTheElementHolds) {
    const auto reader = Reader(
        "<f><NumFormat Flags=\"7\" decimalDigits=\"3\" negativeColor=\"#ff00AB\"/>"
        "<DateFormat format=\"1\"><DateElement>4</DateElement><DateElement>5</DateElement>"
        "<DateElementSep index=\"3\"></DateElementSep><DateElementSep index=\"9\">x</DateElementSep>"
        "<DateElementSep>y</DateElementSep></DateFormat></f>");
    // The targets are filled with marker values before reading, so a value that the element does
    // not supply can be seen to stay as it was.
    TNumericStyle number;
    number.flags = 1;
    reader->SetNumFormat(number, Element(*reader, u"NumFormat"));
    EXPECT_EQ(number.flags, 1);  // "Flags" is no "flags"
    EXPECT_EQ(number.decimalDigits, 3);
    // Without its two lower-case digits "#ff00AB" leaves 00AB, which is 0xAB; had they been read,
    // the result would be 0xFF00AB.
    EXPECT_EQ(number.GetNegativeColor(), 0xABu);  // lower-case digits are skipped
    TDateStyle date;
    // The document has two DateElement children, which fill positions 0 and 1 in order; the nine
    // at position 2 has to remain.
    date.DateElement = {International::DateElement(9), International::DateElement(9), International::DateElement(9),
                        International::DateElement(9)};
    // Slot 3 is named by an element without text, which must clear "old". Slot 0 guards against
    // the separator that has no index: "y" must not be taken as meant for slot 0.
    date.DateElementSep[3] = u"old";
    date.DateElementSep[0] = u"keep";
    reader->SetDateFormat(date, Element(*reader, u"DateFormat"));
    EXPECT_EQ(date.DateElement[0], International::DateElement(4));
    EXPECT_EQ(date.DateElement[1], International::DateElement(5));
    EXPECT_EQ(date.DateElement[2], International::DateElement(9));
    EXPECT_EQ(date.DateElementSep[3].view(), u"");
    EXPECT_EQ(date.DateElementSep[0].view(), u"keep");
}

TEST_F(TextRunsAndFormatsTest, CharacterStylesReadTheirParts) {
    const auto reader = Reader(
        "<r><CharacterStyle><Font-family codeSet=\"Greek\" fontId=\"99\" postScript=\"A&amp;B\">Gill &amp; Sans"
        "</Font-family><Font-size>0</Font-size><Face>768</Face><Color>#FF8000</Color></CharacterStyle>"
        "<CharacterStyle mask=\"2\"><Font-size>11</Font-size><Color>#FF</Color></CharacterStyle></r>");
    const TF_XML_Result* first = Element(*reader, u"CharacterStyle");
    // The style starts with no font and an empty mask, so each mask bit found afterwards was set
    // by the reader.
    CharacterStyle style(kNoFont, 0, 0, BaseCharacterStyle::kColor_Black, 0);
    reader->SetCharacterStyle(style, first);
    // The font is looked up through the id that the reader stored, and is judged by name,
    // PostScript name and code set, not by the 99 in the document.
    const StoredFontInfo font = file->GetFontCatalog().FontIdToFontInfo(style.fontID);
    EXPECT_EQ(font.name, u"Gill & Sans");
    EXPECT_EQ(font.postscript, u"A&B");
    EXPECT_EQ(font.codeset, SystemFontID::CodeSet::kGreek);
    // 768 is 256 + 512, two bits, which are expected as bold and italic.
    EXPECT_EQ(style.faces, CharacterStyle::kBold | CharacterStyle::kItalic);
    EXPECT_EQ(style.color, CharacterStyle::Color::FromRGB(255, 128, 0));
    // This element has no mask attribute, so the mask follows from its children. The font size of
    // 0 does not count as a size, which is why kSize is absent.
    EXPECT_EQ(style.mask, CharacterStyle::Mask::kFont | CharacterStyle::Mask::kFaces | CharacterStyle::Mask::kColor);

    CharacterStyle second(kNoFont, 0, 0, BaseCharacterStyle::kColor_Black, 0);
    // The second style directly follows the first in the document, so it is reached through
    // `next`.
    reader->SetCharacterStyle(second, first->next);
    EXPECT_EQ(second.size, 11);
    EXPECT_EQ(second.color, BaseCharacterStyle::kColor_Black);  // too short a colour
    EXPECT_EQ(second.mask, CharacterStyle::Mask::kSize);        // the attribute wins
}

TEST_F(TextRunsAndFormatsTest, PostScriptNamesAreEscaped) {
    CharacterStyle style;
    // The font goes in with kNoFont as its id, and the catalog answers with the id that the style
    // needs; the writer can then find the PostScript name by that id.
    style.SetFont(
        file->GetFontCatalog().FontInfoToFontId({kNoFont, u"Odd", SystemFontID::CodeSet::kRoman, u"Odd&<\"Bold\">"}));
    TextLayoutObject owner;
    const std::string written = Written([&](XMLOStreamLayout& writer) { writer.SaveCharacterStyle(style, owner); });
    EXPECT_TRUE(IsWellFormed(written)) << written;
    EXPECT_NE(written.find("postScript=\"Odd&amp;&lt;&quot;Bold&quot;&gt;\""), std::string::npos) << written;
}

TEST_F(TextRunsAndFormatsTest, EachTextBlockStartsEmpty) {
    // Two runs, of which only the first has text.
    const std::string styled =
        "<CharacterStyleVector><Style><Data>First</Data><CharacterStyle mask=\"0\"/></Style>"
        "<Style><CharacterStyle mask=\"0\"/></Style></CharacterStyleVector>";
    // The second block has no runs: before each block emptied the text, it took the first one's.
    const auto texts = PastedTexts("<Object type=\"Text\" key=\"1\"><TextObj flags=\"0\">" + styled +
                                   "</TextObj></Object><Object type=\"Text\" key=\"2\"><TextObj flags=\"0\"/></Object>"
                                   "<Object type=\"Text\" key=\"3\"><TextObj><CharacterStyleVector><Style><Data> "
                                   "</Data><CharacterStyle/></Style></CharacterStyleVector></TextObj></Object>");
    // The texts are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(texts.size(), 3u);
    // A run without "Data" repeats the text before it.
    EXPECT_EQ(texts[0], u"FirstFirst");
    EXPECT_EQ(texts[1], u"");
    // A run of one blank survives the parser.
    EXPECT_EQ(texts[2], u" ");
}

TEST_F(TextRunsAndFormatsTest, TheDesignReportListsTheMergeFieldsOfAText) {
    LayoutBuilder builder(file.File(), u"Merge", file.customers.occurrence);
    builder.AddText(u"Dear <<Customers::Name>> of <<Customers::City>>");
    builder.AddText(u"No fields");
    // The layout has to be committed before it can be opened by its key.
    const HBAbstractKey key = builder.Commit();
    TFLayout source(file->GetLayoutCatalog(), key);
    ByteBuffer bytes;
    // The last argument is true here and false in Written; with it the text object is expected to
    // carry a FieldList.
    XMLOStreamLayout writer(&xml, source, file->GetFontCatalog(), bytes, false, true);
    for (LayoutObject* object : source.GetObjectStore().GetRoot()) writer.SaveLayoutObjects(*object, false, false);
    const std::string written(bytes.AsStringView());
    const size_t list = written.find("<FieldList quickFind=\"");
    ASSERT_NE(list, std::string::npos) << written;
    // The second text has no merge fields and must not add an empty list of its own.
    EXPECT_EQ(written.find("<FieldList", list + 1), std::string::npos);
    // The search starts at the list, so a field name that occurs earlier in the output does not
    // count.
    EXPECT_NE(written.find("Name", list), std::string::npos);
    EXPECT_NE(written.find("City", list), std::string::npos);
    // The first closing tag is meant, so the list has to stand before the first text object ends.
    EXPECT_LT(list, written.find("</TextObj>"));
}

TEST_F(TextRunsAndFormatsTest, ParagraphRunsAreMeasuredInNameForm) {
    // "<<Customers::Name>>" is longer as a name than as a key; the centred paragraph starts after it.
    const std::string objects =
        "<Object type=\"Text\" key=\"1\"><TextObj flags=\"8\"><CharacterStyleVector>"
        "<Style><Data>&lt;&lt;Customers::Name&gt;&gt;&#13;Centred</Data><CharacterStyle mask=\"0\"/></Style>"
        "</CharacterStyleVector><ParagraphStyleVector>"
        "<Style><Data>&lt;&lt;Customers::Name&gt;&gt;&#13;</Data><ParagraphStyle mask=\"0\"/></Style>"
        "<Style><Data>Centred</Data><ParagraphStyle mask=\"128\"><Justification>2</Justification>"
        "</ParagraphStyle></Style>"
        "<Style><Data>past the end</Data><ParagraphStyle mask=\"128\"><Justification>3</Justification>"
        "</ParagraphStyle></Style>"
        "</ParagraphStyleVector></TextObj></Object>";
    const HBAbstractKey key =
        Paste(file.File(), file.customers.occurrence,
              "<tfxmlsnippet type=\"LayoutObjectList\"><Layout>" + objects + "</Layout></tfxmlsnippet>");
    TFLayout pasted(file->GetLayoutCatalog(), key);
    // The snippet holds a single object, so the first root object is the pasted text.
    auto* text = (*pasted.GetObjectStore().GetRoot().begin())->As<TextLayoutObject>();
    ASSERT_TRUE(text);
    DBData data(file.File());
    text->LoadData(data);
    Text stored = data.GetAsText();
    // The stored text refers to the merge field by key, so it is turned back into names before it
    // is compared.
    TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(file.File(), stored);
    ASSERT_EQ(stored.GetString(), u"<<Customers::Name>>\rCentred");
    // The merge field takes 19 units as a name, the return is at index 19, and so "Centred" starts
    // at 20.
    const size_t centred = stored.GetString().find(u'\r') + 1;
    EXPECT_EQ(stored.GetParagraphStyle(centred).justification, ParagraphStyle::Justification::kCenter);
    EXPECT_EQ(stored.GetParagraphStyle(0).justification, ParagraphStyle::Justification::kLeft);
    // The text has 27 units, so this is index 26. The run "past the end" asks for another
    // justification but has no text left to cover, and the last character stays centred.
    EXPECT_EQ(stored.GetParagraphStyle(stored.size() - 1).justification, ParagraphStyle::Justification::kCenter);
}

}  // namespace
}  // namespace Zelto::Test
