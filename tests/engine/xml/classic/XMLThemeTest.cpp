/*
 * Checks that a theme can be written as classic XML, read into another file and copied within its
 * own file. MakeTheme prepares a custom theme in the first database; it is then written and parsed
 * back, or handed directly to a DBThemeEx that creates and fills the copy. Import notices go to a
 * recording log, which the tests compare as text. Two further tests cover the shorter styles form
 * and what a direct read into an open theme takes or leaves alone.
 */
#include "engine/xml/classic/XMLTheme.h"

#include "ClassicFixture.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/theme/ThemeMetadata.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/ThemeItemEx.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

constexpr std::string_view kPicture = "<svg width='8' height='8'></svg>";

// Records each message as "item|code|text" on its own line. A message logged while no item is
// current begins with the bare separator.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

/// The document, without the ids, which differ from file to file.
std::string WrittenWithoutIds(const TFTheme& theme, bool stylesForm = false) {
    // A fresh tree for each call keeps the output free of earlier writes, so two results can be
    // compared directly.
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* element = XMLTheme(tree, theme).Write(SetupDestinationXMLDocument(tree), stylesForm, true, false);
    // The attribute stays and only its value is emptied. Write may return no element, hence the
    // test before it is touched.
    if (element) tree->SetAttribute(u"id", u"", element);
    return WriteDocument(tree);
}

struct XMLThemeTest : testing::Test {
    /// A custom theme of the first file with every part that travels.
    HBAbstractKey MakeTheme(const unistring& displayName) {
        TFThemeCatalog& catalog = first->GetThemeCatalog();
        TFTheme theme(catalog);
        // Starts from the default theme's contents; being made custom comes before the changes
        // that follow.
        Must(theme.Duplicate(TFTheme(catalog, catalog.GetDefaultThemeKey())));
        Must(theme.MakeCustom());
        theme.SetDisplayName(displayName);
        // Contains an ampersand and angle brackets, so the document is only well formed if the
        // description is escaped.
        theme.SetDescription(u"Blue & <grey>");
        theme.SetGroup(u"Mine");
        theme.SetPlatform(TFTheme::Platform::kTouch);
        theme.SetPreviewPicture(kPicture, QuadChar::kType_SVG);
        theme.LoadFromCSS("line { color: #ff0000 }");
        ThemeMetadata metadata;
        metadata.SetValue(ThemeMetadata::kLayoutBuilder, u"kBaseFontSize", u"13.5");
        theme.SetMetadata(metadata);
        // The tests open the theme again by the returned key, so the changes have to be stored by
        // then.
        Must(theme.Commit());
        return theme.GetKey();
    }

    EngineDatabase first;
    EngineDatabase second;
    WatchedLog log;
};

TEST_F(XMLThemeTest, AThemeComesBackTheSameInAnotherFile) {
    const TFTheme theme(first->GetThemeCatalog(), MakeTheme(u"Harbour"));
    const std::string written = WrittenWithoutIds(theme);
    EXPECT_TRUE(IsWellFormed(written)) << written;
    EXPECT_NE(written.find("platform=\"touch\""), std::string::npos) << written;
    EXPECT_NE(written.find("<previewImage imageType=\".svg\">"), std::string::npos) << written;

    const auto parsed = ParseDocument(written);
    // Asking for the peer after null gives the first top-level element; the theme is looked for
    // among its children.
    const XMLThemeEx source(parsed, parsed->GetNextChildByName(u"Theme", parsed->GetNextPeer(nullptr)));
    ASSERT_TRUE(source.IsValid());
    DBThemeEx pasted(second->GetThemeCatalog(), &log);
    // Create comes first and gives the new theme its key and names; Read then fills in the
    // contents. False from either means that no error occurred.
    EXPECT_FALSE(pasted.Create(source));
    EXPECT_FALSE(pasted.Read(source));
    const TFTheme copy(second->GetThemeCatalog(), pasted.GetKey());
    EXPECT_EQ(copy.GetDisplayName(), u"Harbour");
    EXPECT_TRUE(copy.IsCustom());
    // The copy keeps the catalog name that it was made with.
    EXPECT_NE(copy.GetName(), theme.GetName());
    // A paste keeps the names and the group that the new theme was given.
    auto differsInName = [](std::string text, const TFTheme& of) {
        // Replaces the first quoted occurrence of the catalog name, then of the group. The quotes
        // make it match a whole attribute value and not part of a longer one. Both values must
        // occur in the text, since replacing at a position that was not found throws.
        for (const unistring& value : {of.GetName(), of.GetGroup()}) {
            const std::string name = "\"" + value.ToUTF8() + "\"";
            text.replace(text.find(name), name.size(), "NAME");
        }
        return text;
    };
    // With names and group masked, everything else has to match to the letter: description,
    // platform, picture, CSS and metadata.
    EXPECT_EQ(differsInName(WrittenWithoutIds(copy), copy), differsInName(written, theme));
    EXPECT_EQ(log.lines, "");
}

TEST_F(XMLThemeTest, ACopyIntoItsOwnFileGetsAnotherDisplayName) {
    const HBAbstractKey key = MakeTheme(u"Harbour");
    // The source is a theme of the same file, so no XML is involved and its display name is
    // already taken.
    const DBThemeEx source(first->GetThemeCatalog(), key, DBThemeEx::kKeep);
    DBThemeEx copy(first->GetThemeCatalog(), &log);
    EXPECT_FALSE(copy.Create(source));
    EXPECT_FALSE(copy.Read(source));
    EXPECT_EQ(copy.GetDisplayName(), u"Harbour 2");
    // Renaming is reported with code 0 and without a current item, as a notice and not as an
    // error.
    EXPECT_EQ(log.lines, "|0|The theme \"Harbour\" was imported as \"Harbour 2\".\n");
    EXPECT_EQ(TFTheme(first->GetThemeCatalog(), copy.GetKey()).GetDescription(), u"Blue & <grey>");

    DBThemeEx replacing(first->GetThemeCatalog(), key, DBThemeEx::kReplace);
    // Names the theme to be overwritten. Create then settles on that existing key and makes no
    // second theme.
    replacing.SetReplaceKey(key);
    DBThemeEx replaced(first->GetThemeCatalog(), &log);
    EXPECT_FALSE(replaced.Create(replacing));
    EXPECT_EQ(replaced.GetKey(), key);
}

TEST_F(XMLThemeTest, TheStylesFormListsNamedStylesAndNoBaseTheme) {
    const TFTheme theme(first->GetThemeCatalog(), MakeTheme(u"Harbour"));
    const std::string written = WrittenWithoutIds(theme, true);
    // Compared with the full form, the styles form drops the base theme and the CSS, lists custom
    // styles, and gives the group as "Custom" where the theme's own group is "Mine".
    EXPECT_EQ(written.find("base_id"), std::string::npos) << written;
    EXPECT_NE(written.find("group=\"Custom\""), std::string::npos) << written;
    EXPECT_NE(written.find("<CustomStyles>"), std::string::npos) << written;
    EXPECT_EQ(written.find("<CSS>"), std::string::npos) << written;
    const std::string full = WrittenWithoutIds(theme);
    EXPECT_NE(full.find("base_id=\""), std::string::npos) << full;
    EXPECT_NE(full.find("group=\"Mine\""), std::string::npos) << full;
}

TEST_F(XMLThemeTest, ReadingTakesWhatItKnows) {
    TFTheme theme(first->GetThemeCatalog(), MakeTheme(u"Harbour"));
    const unistring catalogName = theme.GetName();
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"Theme", {});
    // The first pair spells out its type so that the others can be bare braces. One attribute is
    // unknown and must simply be passed over.
    for (const auto& [name, value] : {std::pair{u"internalName", u"other"},
                                      {u"name", u"Other"},
                                      {u"group", u"G"},
                                      {u"platform", u"Print"},
                                      {u"version", u"7"},
                                      {u"unknown", u"x"}}) {
        TF_XML_Translation::SetAttribute(tree, element, name, value);
    }
    // A picture without its type is passed over.
    TF_XML_Translation::AppendChild(tree, element, u"previewImage", u"AAAA");
    TF_XML_Translation::AppendChild(tree, element, u"CustomStyles", {});
    // Read changes the theme in place, so it is opened first; Abort at the end discards all that
    // was read.
    Must(theme.Open());
    // With the last argument true the theme keeps its own names and group, while platform and
    // version are still taken from the element.
    EXPECT_FALSE(XMLTheme(tree, theme).Read(element, &log, true));
    EXPECT_EQ(theme.GetName(), catalogName);
    EXPECT_EQ(theme.GetDisplayName(), u"Harbour");
    EXPECT_EQ(theme.GetGroup(), u"Mine");
    EXPECT_EQ(theme.GetPlatform(), TFTheme::Platform::kPrint);
    EXPECT_EQ(theme.GetOriginalVersion(), 7);
    DBBinaryData preview;
    theme.GetPreviewPicture(preview);
    // The length is still that of the picture set in MakeTheme, so the untyped one has not
    // replaced it.
    EXPECT_EQ(preview.GetData(QuadChar::kType_SVG).size(), kPicture.size());

    // The same element with the flag off: now the display name and the group are taken as well.
    EXPECT_FALSE(XMLTheme(tree, theme).Read(element, &log, false));
    EXPECT_EQ(theme.GetDisplayName(), u"Other");
    EXPECT_EQ(theme.GetGroup(), u"G");
    theme.Abort();
}

}  // namespace
}  // namespace Zelto::Test
