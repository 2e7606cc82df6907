/*
 * Checks that text keeps its runs, fonts, merge fields, code sets and languages when it is written
 * and read back. AddFont enters a font in the file's catalog and gives the id that a character
 * style refers to, and RoundTrip passes a text through rendered markup. A character style has a
 * mask that says which of its parts count, and much of the code tests how that mask decides what
 * is written and what is read. Some tests compare the exact markup, and others change attributes
 * by hand to see which of them prevails.
 */
#include "basekit/locale/Locale.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/ParagraphStyle.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/library/StoredFontInfo.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using CodeSet = SystemFontID::CodeSet;
using Mask = BaseCharacterStyle::Mask;

struct StyledTextTransferTest : TransferFixture {
    // The PostScript name is derived from the name, so Gothic would become Gothic-Regular. The id
    // belongs to the catalog of File() and should be used with that file's texts.
    FontID AddFont(const unistring& name, CodeSet codeSet = CodeSet::kRoman) {
        StoredFontInfo font;
        font.name = name;
        font.postscript = name + u"-Regular";
        font.codeset = codeSet;
        return File().GetFontCatalog().FontInfoToFontId(font);
    }
    /// Writes, renders, parses and reads back, as a copy and a paste do.
    Text RoundTrip(const Text& text) {
        EXPECT_TRUE(OTU::EmbedStyledText(transfer.get(), *tree, root, text, File(), u"Note"));
        const auto pasted = Parse(Document());
        Text read;
        EXPECT_TRUE(OTU::ExtractStyledText(transfer.get(), *pasted, pasted->GetNextPeer(nullptr), read, File()));
        return read;
    }
};

TEST_F(StyledTextTransferTest, ARunOverTheWholeTextIsWrittenToTheOpenEnd) {
    Text text(u"Hi");
    CharacterStyle bold;
    bold.SetFaces(BaseCharacterStyle::kBold);
    text.SetStyle(bold);
    ASSERT_TRUE(OTU::EmbedStyledText(transfer.get(), *tree, root, text, File(), u"Note"));
    // A run over the whole text ends at 4294967295, the largest unsigned 32-bit value, and not at
    // 2, the length of the text. The mask has more bits than the one face that is set, so the run
    // also speaks for faces that are off.
    EXPECT_EQ(Document(),
              "<Root><StyledText><Data><![CDATA[Hi]]></Data><CharacterStyleList membercount=\"1\">"
              "<CharacterStyle End=\"4294967295\" Start=\"0\"><Text><![CDATA[Hi]]></Text><Style>"
              "<FontStyle face=\"256\" mask=\"16304\"></FontStyle></Style></CharacterStyle></CharacterStyleList>"
              "</StyledText></Root>");
}

TEST_F(StyledTextTransferTest, RunsOfBothKindsComeBackWithFontsByName) {
    Text text(u"Plain, big and red\rIndented");
    // The mask names font and size alone, so the black given here is not a part of the style that
    // counts.
    CharacterStyle big(AddFont(u"Ampersand & Co"), 24, 0, BaseCharacterStyle::kColor_Black, Mask::kFont | Mask::kSize);
    CharacterStyle red;
    red.SetColor(BaseCharacterStyle::Color::FromRGB(255, 0, 0));
    // The ranges are half open: 7 to 10 covers "big" and 15 to 18 covers "red". The return stands
    // at 18, so the second paragraph starts at 19.
    text.SetStyle(big, Text::StyleOption::kApply, 7, 10);
    text.SetStyle(red, Text::StyleOption::kApply, 15, 18);
    ParagraphStyle indented;
    indented.SetLeftMargin(12.7);
    indented.SetSpaceBefore(6, ParagraphStyle::SpaceUnits::kPoints);
    indented.SetJustification(ParagraphStyle::Justification::kCenter);
    indented.InsertTab({36, ParagraphStyle::TabType::kDecimal, u'.', u','});
    indented.InsertTab({72, ParagraphStyle::TabType::kRight, 0, 0});
    text.SetStyle(indented, Text::StyleOption::kApply, 19, Text::kEnd);

    const Text read = RoundTrip(text);
    EXPECT_EQ(read.GetString(), text.GetString());
    // The runs hold font ids, so they are equal just when the written font leads back to the id
    // that AddFont gave.
    EXPECT_EQ(read.GetCharacterRuns(), text.GetCharacterRuns());
    // The margin of 12.7 comes back as 12, so the fraction is cut off and not rounded up to 13.
    ParagraphStyle expected = indented;
    expected.leftMargin = 12;  // whole points only
    // Position 20 lies in the second paragraph. Position 0 lies in the first, which was given no
    // style and must read as the default.
    EXPECT_EQ(read.GetParagraphStyle(20), expected);
    EXPECT_EQ(read.GetParagraphStyle(0), ParagraphStyle());
    // The font name stands in an attribute, so its ampersand is escaped, unlike text in a CDATA
    // section.
    EXPECT_NE(Document().find("name=\"Ampersand &amp; Co\""), std::string::npos);
}

TEST_F(StyledTextTransferTest, RunsWithNothingToSayAreDropped) {
    Text text(u"Plain");
    ParagraphStyle nothing;
    // This sets a paragraph style that has no property of its own. The writer leaves out the run
    // and the list around it, and just Data remains.
    text.SetStyle(nothing);
    ASSERT_TRUE(OTU::EmbedStyledText(transfer.get(), *tree, root, text, File(), u"Note"));
    EXPECT_EQ(Document(), "<Root><StyledText><Data><![CDATA[Plain]]></Data></StyledText></Root>");
    EXPECT_FALSE(OTU::EmbedStyledText(transfer.get(), *tree, root, Text(), File(), u"Note"));
    EXPECT_FALSE(OTU::EmbedLayoutText(transfer.get(), *tree, root, Text(), false, File(), u"Note"));

    Text read(u"kept?");
    tree->AddChild(u"StyledText", {}, root);
    // The StyledText just added stands ahead of the one that holds Plain, so the reader meets the
    // empty one. It fails and also clears read, so old content does not outlast a failed read.
    EXPECT_FALSE(OTU::ExtractStyledText(transfer.get(), *tree, root, read, File()));
    EXPECT_TRUE(read.empty());
}

TEST_F(StyledTextTransferTest, LayoutTextCarriesMergeFieldsByName) {
    Text text(u"Dear <<Customers::Name>>");
    // Replaces the names in the text with keys. The assertion below makes sure that this took
    // place, since otherwise finding the name in the document would prove nothing.
    TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(File(), customers.occurrence, text);
    ASSERT_NE(text.GetString(), u"Dear <<Customers::Name>>");
    ASSERT_TRUE(OTU::EmbedLayoutText(transfer.get(), *tree, root, text, true, File(), u"Label"));
    // Writing turns the keys back into names, and CDATA lets the angle brackets stand as they are.
    EXPECT_NE(Document().find("<![CDATA[Dear <<Customers::Name>>]]>"), std::string::npos) << Document();
    Text read;
    ASSERT_TRUE(OTU::ExtractLayoutText(transfer.get(), *tree, root, read, true, File(), customers.occurrence));
    // The reader turned the names into keys again, starting from the same table occurrence, so
    // both texts agree in their key form.
    EXPECT_EQ(read.GetString(), text.GetString());
}

TEST_F(StyledTextTransferTest, FontStylesKeepTheirMasksAndFaces) {
    // A style is written when its mask holds a bit that the writer knows. The first two rows have
    // none, even though the second has a mask that is not zero.
    const struct {
        const char* name;
        CharacterStyle style;
        bool written;
    } cases[] = {
        {"12-point black plain", CharacterStyle(), false},
        {"mask bit outside those written", CharacterStyle(kNoFont, 12, 0, {}, 0x08), false},
        {"size", CharacterStyle(kNoFont, 9, 0, {}, Mask::kSize), true},
        {"face", CharacterStyle(kNoFont, 12, BaseCharacterStyle::kItalic, {}, Mask::kFaces), true},
        {"colour", CharacterStyle(kNoFont, 12, 0, BaseCharacterStyle::Color::FromRGB(0, 128, 0), Mask::kColor), true},
    };
    for (const auto& c : cases) {
        TF_XML_Result* run = tree->AddChild(u"Run", {}, root);
        EXPECT_EQ(OTU::EmbedCharacterStyle(transfer.get(), *tree, run, c.style, File()) != nullptr, c.written)
            << c.name;
        if (!c.written) continue;
        CharacterStyle read;
        // The size is set beforehand because a document need not carry one. The face and colour
        // rows have no size in their mask, and still the whole style is compared.
        read.size = BaseCharacterStyle::kDefaultSize;
        EXPECT_TRUE(OTU::ExtractCharacterStyle(transfer.get(), *tree, run, read, File())) << c.name;
        EXPECT_EQ(read, c.style) << c.name;
    }
    // A face sets all face bits, and a later mask overrides them.
    TF_XML_Result* style = tree->AddChild(u"Style", {}, tree->AddChild(u"Run", {}, root));
    TF_XML_Result* fontStyle = tree->AddChild(u"FontStyle", {}, style);
    tree->SetAttribute(u"face", u"256", fontStyle);
    CharacterStyle read;
    ASSERT_TRUE(OTU::ExtractFontStyle(transfer.get(), *tree, style, read));
    EXPECT_EQ(uint16_t{read.mask}, Mask::kFaces);
    // The mask from the face is still in read, so a result of exactly 2 shows that this attribute
    // replaces it and is not joined to it.
    tree->SetAttribute(u"mask", u"2", fontStyle);
    ASSERT_TRUE(OTU::ExtractFontStyle(transfer.get(), *tree, style, read));
    EXPECT_EQ(uint16_t{read.mask}, 2);
}

TEST_F(StyledTextTransferTest, CodeSetsAreNamedByTheGrammarOfTheDocument) {
    const struct {
        const char16_t* version;
        CodeSet written;
        const char* attributes;
        CodeSet read;
    } cases[] = {
        {u"2.3.0.0", CodeSet::kKorean, "kind=\"11\" type=\"Korean\"", CodeSet::kKorean},
        {u"2.3.0.0", CodeSet::kOEM, "kind=\"7\" type=\"Roman\"", CodeSet::kOEM},
        {u"1", CodeSet::kOEM, "kind=\"Roman\"", CodeSet::kRoman},
        {u"1", CodeSet::kPostScriptName, "kind=\"Any\"", CodeSet::kPostScriptName},
    };
    for (const auto& c : cases) {
        tree = MakeRefCounted<TF_XML_Results>();
        root = tree->AddPeer(u"Root", {});
        // The version chooses the form of the reference, so it has to be set before the font is
        // written.
        SetVersion(c.version);
        StoredFontInfo font{3, u"Gothic", c.written, u"Gothic-PS"};
        ASSERT_TRUE(OTU::EmbedFontReference(transfer.get(), *tree, root, font));
        EXPECT_NE(Document().find(std::string("<FontReference id=\"3\" name=\"Gothic\" postscriptName=\"Gothic-PS\" ") +
                                  c.attributes + "></FontReference>"),
                  std::string::npos)
            << Document();
        StoredFontInfo read;
        ASSERT_TRUE(OTU::ExtractFontReference(transfer.get(), *tree, root, read));
        EXPECT_EQ(read.codeset, c.read) << c.attributes;
    }
    // The tree is the one from the last row, written in version 1, where kind is a name. The name
    // is accepted in lower case too.
    tree->SetAttribute(u"kind", u"korean", tree->GetFirstChild(root));
    StoredFontInfo read;
    ASSERT_TRUE(OTU::ExtractFontReference(transfer.get(), *tree, root, read));
    EXPECT_EQ(read.codeset, CodeSet::kKorean);
}

TEST_F(StyledTextTransferTest, LanguagesAreReadOnlyBelowTheirLimit) {
    ASSERT_TRUE(OTU::EmbedLanguageReference(transfer.get(), *tree, root, LocaleType::kUnicode));
    EXPECT_EQ(Document(), "<Root><LanguageReference name=\"Unicode\" id=\"2\"></LanguageReference></Root>");
    EXPECT_EQ(OTU::ExtractLanguageReference(transfer.get(), *tree, root), LocaleType::kUnicode);
    // kNone is no language to refer to, so nothing is returned for it.
    EXPECT_FALSE(OTU::EmbedLanguageReference(transfer.get(), *tree, root, LocaleType::kNone));
    // 76 is the highest id that is read as a language. 77 and -1 both give kNone, so the range is
    // checked at its upper end and below zero.
    for (const auto& [id, expected] :
         {std::pair{u"76", LocaleType{76}}, std::pair{u"77", LocaleType::kNone}, std::pair{u"-1", LocaleType::kNone}}) {
        tree->SetAttribute(u"id", id, tree->GetFirstChild(root));
        EXPECT_EQ(OTU::ExtractLanguageReference(transfer.get(), *tree, root), expected) << unistring(id);
    }
    OTU::EmbedLanguageReference(transfer.get(), *tree, root, LocaleType::kGerman);
    // The German reference now stands ahead of the Unicode one. Its name is the one that does not
    // depend on the user's language.
    EXPECT_EQ(tree->GetAttribute(u"name", tree->GetFirstChild(root)), Locale::GetNonLocalizedName(LocaleType::kGerman));
}

}  // namespace
}  // namespace Zelto::Test
