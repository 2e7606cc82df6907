/*
 * Builds a layout of one styled text and four shapes, copies it to a clipboard document, pastes
 * that into a second file and compares each object with its original. The objects are found by
 * name on both sides, because keys belong to one file only. The second file is reopened before the
 * comparison, so what is read is what was stored. At the end the pasted layout is copied once
 * more, and the two documents must agree apart from keys and font ids.
 */
#include <regex>

#include "LayoutClipboardFixture.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"

namespace Zelto::Test {
namespace {

struct LayoutObjectsTest : LayoutClipboardFixture {
    /// Stores `text`, written with merge fields by name, as the object's text.
    void SetStyledText(TFFileUser& file, TFLayout& layout, TextLayoutObject& object, Text text) {
        // The conversion looks the names up from the layout's table occurrence, so it must run
        // before the text is stored. The flag set after it marks the object's text as holding
        // symbols.
        TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(file, layout.GetTableAliasKey(), text);
        object.SetTextFlag(ITextFlags::kTextFlagHasSymbols, true);
        DBData data;
        Must(data.SetAsText(text, file));
        object.SaveData(data);
    }
    // The id comes from the catalog of the given file, so it means nothing in another file, and a
    // style must be built with the fonts of the file that will hold it.
    FontID Font(TFFileUser& file, const unistring& name, const unistring& postscript = {}) {
        return file.GetFontCatalog().FontInfoToFontId({kNoFont, name, SystemFontID::CodeSet::kRoman, postscript});
    }
    /// A document without what differs between two files that hold the same: keys and font ids.
    static std::string WithoutKeys(const std::string& document) {
        // The leading space ties each match to a whole attribute name, so an attribute that merely
        // ends in "key" is kept. An attribute goes with its value: <Object type="Rect" key="12">
        // becomes <Object type="Rect">. The expression is static and so compiled once.
        static const std::regex keys(" (key|LabelKey|fontId)=\"[0-9]*\"");
        return std::regex_replace(document, keys, "");
    }

    SmallSolution source;
    SmallSolution second;
};

TEST_F(LayoutObjectsTest, TextAndShapesComeBackInASecondFile) {
    LayoutBuilder builder(source.File(), u"Objects", source.customers.occurrence);
    auto& greeting = builder.Add<TextLayoutObject>({200, 40});
    greeting.SetObjectName(u"greeting");
    Text text;
    const CharacterStyle bold(Font(source.File(), u"Helvetica", u"Helvetica-Bold"), 14, CharacterStyle::kBold,
                              CharacterStyle::Color::FromRGB(255, 128, 0));
    const CharacterStyle italic(Font(source.File(), u"Courier"), 9, CharacterStyle::kItalic,
                                CharacterStyle::Color::FromRGB(0, 0, 255));
    Must(text.Append(bold, u"Dear "));
    // The merge field has a font, size and colour of its own, so a lost or shifted style run
    // around it shows up in the comparison.
    Must(text.Append(italic, u"<<Customers::Name>>, "));
    Must(text.Append(bold, u"welcome\rSecond line"));
    ParagraphStyle centered;
    centered.SetJustification(ParagraphStyle::Justification::kCenter);
    centered.SetLeftMargin(12);
    centered.SetLineSpacing(2, ParagraphStyle::SpaceUnits::kPoints);
    centered.InsertTab({72, ParagraphStyle::TabType::kDecimal, u'.', u','});
    ParagraphStyle right;
    right.SetJustification(ParagraphStyle::Justification::kRight);
    right.SetSpaceBefore(3, ParagraphStyle::SpaceUnits::kInches);
    // The return belongs to the first paragraph, hence the + 1. "Dear " is 5 characters, the field
    // with its comma and space 21 and "welcome" 7, so the return is at 33 and the second paragraph
    // starts at 34. This is worked out while the text still has the field by name.
    const size_t secondLine = text.GetString().find(u'\r') + 1;
    text.SetStyle(centered, Text::StyleOption::kApply, 0, secondLine);
    text.SetStyle(right, Text::StyleOption::kApply, secondLine);
    SetStyledText(source.File(), builder.Layout(), greeting, text);

    auto& box = builder.Add<ShapeLayoutObject>({100, 30}, nullptr, LayoutObjectType::kRoundedRect);
    box.SetObjectName(u"box");
    box.SetRenderFormat(3);
    box.SetRotation(900);
    // The label is a reference by key from one object to another. The pasted objects have keys of
    // their own, so the reference has to follow its target; the check after the loop covers that.
    box.SetLabelKey(greeting.GetKey());
    box.SetFlag(ObjectFlag::kLocked, true);
    builder.Add<ShapeLayoutObject>({40, 40}, nullptr, LayoutObjectType::kOval).SetObjectName(u"ring");
    builder.Add<ShapeLayoutObject>({40, 1}, nullptr, LayoutObjectType::kLine).SetObjectName(u"rule");
    builder.Add<ShapeLayoutObject>({40, 40}, nullptr, LayoutObjectType::kRect).SetObjectName(u"frame");
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    // The count takes in the text, the rounded rectangle, the oval, the line and the rectangle.
    EXPECT_EQ(count, 5u);

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    for (const char16_t* name : {u"greeting", u"box", u"ring", u"rule", u"frame"}) {
        SCOPED_TRACE(unistring(name).ToUTF8());
        LayoutObject* from = Named(original, name);
        LayoutObject* to = Named(pasted, name);
        // An assertion ends the test here, since everything below reads through both pointers.
        ASSERT_TRUE(from && to);
        EXPECT_EQ(to->GetType(), from->GetType());
        EXPECT_EQ(to->GetBounds(), from->GetBounds());
        EXPECT_EQ(to->GetFlags(), from->GetFlags());
        EXPECT_EQ(to->GetRotation(), from->GetRotation());
        // Each style is resolved against its own object's file.
        EXPECT_EQ(ResolvedCSS(reopened, *to), ResolvedCSS(source.File(), *from));
        // The cast gives null for an object of another kind, so the render format is compared for
        // the four shapes and the text flags and content for the greeting.
        if (const auto* shape = from->As<ShapeLayoutObject>()) {
            EXPECT_EQ(to->As<ShapeLayoutObject>()->GetRenderFormat(), shape->GetRenderFormat());
        }
        if (const auto* textObject = from->As<TextLayoutObject>()) {
            EXPECT_EQ(to->As<TextLayoutObject>()->GetTextFlags(), textObject->GetTextFlags());
            EXPECT_EQ(Comparable(reopened, *to->As<TextLayoutObject>()), Comparable(source.File(), *textObject));
        }
    }
    EXPECT_EQ(Named(pasted, u"box")->GetLabelKey(), Named(pasted, u"greeting")->GetKey());

    // A copy of the copy says the same.
    EXPECT_EQ(WithoutKeys(Copy(reopened, pastedKey)), WithoutKeys(document));
}

}  // namespace
}  // namespace Zelto::Test
