/*
 * Checks which of an object's written styles wins on pasting and which ones are written on
 * copying. A document can carry the object's local style, the names of custom styles, the fully
 * resolved style and the name of its theme. The paste tests give the local and resolved styles
 * different colours, so the colour that arrives tells which one was used. The last test shows that
 * an object of the classic theme makes a paste add that theme to the receiving file.
 */
#include "LayoutClipboardFixture.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto::Test {
namespace {

struct StylesTest : LayoutClipboardFixture {
    /// The background colour of the one rectangle that a document of one "Styles" element pastes.
    TFStyle::Color PastedBackground(const std::string& styles) {
        // Each call pastes into a new layout of the same file, so the cases do not affect each
        // other's rectangle. The colour is returned by value because the layout it was read from
        // ends with the function.
        const std::string document =
            "<tfxmlsnippet type=\"LayoutObjectList\"><Layout><Object type=\"Rect\" key=\"1\">" + styles +
            "</Object></Layout></tfxmlsnippet>";
        const HBAbstractKey key = Paste(file.File(), file.customers.occurrence, document);
        TFLayout pasted(file->GetLayoutCatalog(), key);
        const LayoutObject* rect = *pasted.GetObjectStore().GetRoot().begin();
        return rect->GetStyle().GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor);
    }
    static std::string Background(const char* color) {
        // The line breaks and the tab are written as character references, so the parser hands
        // them over as part of the style text.
        return std::string("self:normal .self&#10;{&#10;&#9;background-color: ") + color + ";&#10;}&#10;";
    }
    unistring ThemeName() {
        // The name is read from an existing layout instead of being written out. The "same theme"
        // case relies on pasted layouts having this theme.
        TFLayout layout(file->GetLayoutCatalog(), file.customers.layout);
        return layout.GetTheme()->GetName();
    }

    SmallSolution file;
};

TEST_F(StylesTest, TheResolvedStyleServesOnlyAnotherTheme) {
    const TFStyle::Color red(1, 0, 0, 1);
    const TFStyle::Color blue(0, 0, 1, 1);
    const std::string local = "<LocalCSS>" + Background("rgba(100%,0%,0%,1)") + "</LocalCSS>";
    const std::string full = "<FullCSS>" + Background("rgba(0%,0%,100%,1)") + "</FullCSS>";
    // Only one combination gives blue: a theme name that differs, together with a resolved style.
    // With either of them missing, the local red stays.
    const struct {
        const char* why;
        std::string themeName;
        bool withFull;
        TFStyle::Color expected;
    } cases[] = {
        {"same theme", ThemeName().ToUTF8(), true, red},
        {"no theme name", "", true, red},
        {"another theme", "com.example.elsewhere", true, blue},
        {"another theme without a resolved style", "com.example.elsewhere", false, red},
    };
    for (const auto& entry : cases) {
        std::string styles = "<Styles>" + local;
        if (entry.withFull) styles += full;
        // An empty name stands for a document with no theme element at all, not for one with an
        // empty element.
        if (!entry.themeName.empty()) styles += "<ThemeName>" + entry.themeName + "</ThemeName>";
        styles += "</Styles>";
        EXPECT_EQ(PastedBackground(styles), entry.expected) << entry.why;
    }
    // A later "LocalCSS" replaces an earlier one.
    EXPECT_EQ(
        PastedBackground("<Styles><LocalCSS>" + Background("rgba(0%,0%,100%,1)") + "</LocalCSS>" + local + "</Styles>"),
        red);
}

TEST_F(StylesTest, NamedStylesAreWrittenEscapedOnceAndTheResolvedStyleWithItsTheme) {
    LayoutBuilder builder(file.File(), u"Styled", file.customers.occurrence);
    auto& box = builder.Add<ShapeLayoutObject>({10, 10}, nullptr, LayoutObjectType::kRect);
    box.GetStyle().SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBackgroundColor, TFStyle::Color(1, 0, 0, 1));
    // The name holds characters that need escaping. Written once, "&" becomes "&amp;"; a second
    // pass would turn that into "&amp;amp;" and the search below would fail.
    box.GetStyle().SetCustomStyleNames({u"A & <B>"});
    const HBAbstractKey key = builder.Commit();

    const std::string document = Copy(file.File(), key);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("<CustomStyles>\n<Name>A &amp; &lt;B&gt;</Name></CustomStyles>\n"), std::string::npos)
        << document;
    EXPECT_NE(document.find("<ThemeName>" + ThemeName().ToUTF8() + "</ThemeName></Styles>\n"), std::string::npos);
    const size_t localCSS = document.find("<LocalCSS>\n");
    ASSERT_NE(localCSS, std::string::npos);
    // The order is part of the format: local style, then custom names, then the resolved style.
    EXPECT_LT(localCSS, document.find("<CustomStyles>"));
    EXPECT_LT(document.find("<CustomStyles>"), document.find("<FullCSS>"));

    const std::string reference =
        Copy(file.File(), key, [](XMLOStreamLayout& writer) { writer.SetOutputFlavour(LayoutXMLFlavour::kReference); });
    // The reference flavour leaves out the resolved style and the theme name together, and keeps
    // the local style.
    EXPECT_EQ(reference.find("<FullCSS>"), std::string::npos);
    EXPECT_EQ(reference.find("<ThemeName>"), std::string::npos);
    EXPECT_NE(reference.find("<LocalCSS>"), std::string::npos);
}

TEST_F(StylesTest, AStyleOfTheClassicThemeBringsThatThemeAlong) {
    HBAbstractKey classic;
    Must(file->GetThemeCatalog().GetClassicThemeKey(classic));
    LayoutBuilder builder(file.File(), u"Classic", file.customers.occurrence);
    // The theme is set before the object is added and the layout committed, so the box is created
    // in a layout that already has the classic theme.
    builder->SetThemeKey(classic);
    builder.Add<ShapeLayoutObject>({10, 10}, nullptr, LayoutObjectType::kRect);
    const HBAbstractKey key = builder.Commit();
    const std::string document = Copy(file.File(), key);
    // This property in the written style is the sign that the object comes from the classic theme.
    EXPECT_NE(document.find("-tf-override-with-classic: true"), std::string::npos) << document;

    SmallSolution second;
    // The second file must start without the classic theme; otherwise finding it after the paste
    // would prove nothing.
    ASSERT_EQ(second->GetThemeCatalog().GetClassicTheme(), nullptr);
    Paste(second.File(), second.customers.occurrence, document);
    EXPECT_NE(second->GetThemeCatalog().GetClassicTheme(), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
