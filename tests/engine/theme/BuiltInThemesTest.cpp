/*
 * Checks the themes that ship with the application: how a new file comes by them, whether their
 * CSS survives parsing and writing, and whether the default theme covers and contrasts enough.
 * Each test gets a database of its own and mostly looks at the default theme in that database's
 * catalog. The CSS test starts from the theme folders instead and compares three results: the
 * parsed source, its written form read back, and the theme imported into the file. Parsing goes
 * through one helper, which also fails the test when the parser reports anything.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <regex>

#include "datacore/resource/DBLogger.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/style/css/CSSParser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/theme/ThemeFileMgr.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

// Keeps what the parser reports so that the lines can be counted. The number passed along with the
// text is ignored.
struct RecordingLogger : DBLogger {
    void LogString(const unistring& text, int) override { lines.push_back(text.ToUTF8()); }

    std::vector<std::string> lines;
};

class BuiltInThemesTest : public testing::Test {
protected:
    ThemeDef Parse(const std::string& css) {
        RecordingLogger logger;
        ImageMemoryManager images(db.File());
        ThemeDef styles(db.File());
        CSSParser(db.File(), images, &logger, {}).PopulateThemeFromCSS(styles, css);
        // A complaint from the parser would add a second line. The check is an EXPECT because a
        // function that returns a value cannot use ASSERT.
        EXPECT_THAT(logger.lines, testing::SizeIs(1)) << "Only the opening line is expected";
        return styles;
    }

    EngineDatabase db;
};

TEST_F(BuiltInThemesTest, ANewFileHoldsTheDefaultThemeAndGetsTheClassicOneOnDemand) {
    TFThemeCatalog& catalog = db.Reopen().GetThemeCatalog();
    ASSERT_EQ(catalog.GetMemberCount(), 1u);
    EXPECT_TRUE(catalog.HasMemberData(KDefaults));
    const TFTheme theme(catalog, catalog.GetDefaultThemeKey());
    EXPECT_EQ(theme.GetName(), kTFLAYOUT_DESKTOP_THEME_ID);
    EXPECT_EQ(theme.GetLocale(), u"en");
    EXPECT_TRUE(theme.HasStyles());
    for (const char16_t* key :
         {u"kBaseFontSize", u"kBodyPartPaddingTop", u"kBodyPartPaddingBottom", u"kTitleHeaderMinSize",
          u"kHeaderMinSize", u"kBodyMinSize", u"kFooterMinSize", u"kTitleFooterMinSize", u"kSummaryPartMinSize",
          u"kTopNavPartMinSize", u"kBottomNavPartMinSize"}) {
        // A key that is not set reads as a negative coordinate, so this also proves that the key
        // is there.
        EXPECT_GT(theme.GetMetadataValueAsCoord(ThemeMetadata::kLayoutBuilder, key), Coord(0));
    }
    for (const auto& [key, style] : theme.GetStyles()->GetCustomStyleMap()) {
        EXPECT_FALSE(theme.GetDisplayNameForNamedStyle(key.first).empty()) << key.first.ToUTF8();
    }

    // The classic theme is absent until its key is asked for; the call below adds it to the
    // catalog.
    EXPECT_EQ(catalog.GetClassicTheme(), nullptr);
    HBAbstractKey key;
    ASSERT_FALSE(catalog.GetClassicThemeKey(key));
    ASSERT_NE(catalog.GetClassicTheme(), nullptr);
    EXPECT_TRUE(catalog.GetClassicTheme()->IsClassicTheme());
    ASSERT_FALSE(catalog.GetDefaultPrintThemeKey(key));
    // Printing uses the default theme itself, so asking for the print theme adds nothing and the
    // count stays at two.
    EXPECT_EQ(key, theme.GetKey());
    EXPECT_EQ(catalog.GetMemberCount(), 2u);
}

TEST_F(BuiltInThemesTest, TheirCSSLosesNothingAndReadsBackEqual) {
    // Passing false keeps retired themes in the list.
    ThemeFileMgr::Instance().ScanThemes(false);
    const ThemeFileMgr::ItemList folders = ThemeFileMgr::Instance().GetThemeFiles();
    ASSERT_EQ(folders.size(), 2u);
    for (const ThemeFileItem& folder : folders) {
        SCOPED_TRACE(folder.mManifest.mName.ToUTF8());
        std::string css;
        ASSERT_FALSE(TFTheme::LoadCSSFiles(folder.mPath, folder.mManifest.mCSSFiles, css));
        const std::string written = Parse(css).GetCSS();
        // The written form is compared with itself after another round, not with the source, whose
        // layout and spelling may differ without any loss.
        EXPECT_EQ(Parse(written).GetCSS(), written);

        HBAbstractKey key;
        ASSERT_FALSE(ThemeFileMgr::Instance().GetThemeKeyByID(folder.mManifest.mID, db.File(), key));
        EXPECT_EQ(TFTheme(db->GetThemeCatalog(), key).GetCSS(), written);

        // The grammar skips what is malformed without a word, so each declaration is also tried by itself.
        css = std::regex_replace(css, std::regex(R"(/\*[^/]*\*/)"), "");
        // The first group takes the selector list and the second the declarations. Neither may
        // contain braces, so nested blocks are not covered.
        const std::regex rule(R"(([^{}]+)\{([^}]*)\})");
        for (std::sregex_iterator match(css.begin(), css.end(), rule), end; match != end; ++match) {
            std::istringstream selectors((*match)[1]);
            // Every selector is paired with every declaration: "a, b { x: 1; y: 2 }" is tried as
            // four separate rules.
            for (std::string selector; std::getline(selectors, selector, ',');) {
                std::istringstream declarations((*match)[2]);
                // Skipping white space first matters after the last semicolon: the stream then
                // reaches its end and the loop stops, instead of trying a blank declaration.
                for (std::string declaration; std::getline(declarations >> std::ws, declaration, ';');) {
                    const ThemeDef alone = Parse(selector + '{' + declaration + '}');
                    std::vector<const IStyle*> styles;
                    alone.GetAllStyles(styles);
                    // A declaration that was dropped leaves no style or an empty one, which the
                    // log would not reveal.
                    EXPECT_TRUE(styles.size() == 1 && styles[0]->CountAllProperties() > 0) << selector << declaration;
                }
            }
        }
    }
}

TEST_F(BuiltInThemesTest, TheDefaultThemeStylesEveryKindOfObjectAndPart) {
    const TFTheme theme(db->GetThemeCatalog(), db->GetThemeCatalog().GetDefaultThemeKey());
    for (const TFStyle::ObjectType* type : TFStyle::ObjectType::GetAll()) {
        if (*type == TFStyle::kUnknown || *type == TFStyle::kListViewFiller) continue;
        // A type may inherit its look, so the search climbs through the parents. It ends with null
        // when not even the topmost one is styled.
        const TFStyle::ObjectType* styled = type;
        while (styled && !theme.GetStyles()->HasStyle(*styled)) styled = styled->GetParent();
        EXPECT_NE(styled, nullptr) << type->GetName();
    }
}

/// As the web accessibility guidelines define it. A transparent colour shows the white layout.
double Luminance(const TFStyle::Color& color) {
    // Turns an encoded sRGB component between 0 and 1 into linear light.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // Only an alpha of exactly 0 counts as transparent; other values of alpha do not enter the
    // result.
    if (color.alpha == 0) return 1;
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

TEST_F(BuiltInThemesTest, TextOfTheDefaultThemeIsReadableInEveryState) {
    using namespace TFStyle;
    TFLayout layout(db->GetLayoutCatalog());
    Must(layout.Create(u"Form", kFirstOccurrence));
    layout.SetThemeKey(db->GetThemeCatalog().GetDefaultThemeKey());
    for (const ObjectType* type : ObjectType::GetAll()) {
        if (!type->HasBaseType(kLayoutObject)) continue;
        // The empty name stands for the plain style. The named style is tried on every type of
        // layout object, not just on buttons.
        for (const char16_t* name : {u"", u"primary_button"}) {
            ObjectStyle style(&layout, *type);
            style.SetCustomStyleName(name);
            for (const State* state : State::GetAll()) {
                const double text = Luminance(style.GetValue(kSelf, *state, kColor)) + 0.05;
                const double fill = Luminance(style.GetValue(kSelf, *state, kBackgroundColor)) + 0.05;
                // Either colour may be the lighter one, so the larger of the two quotients is the
                // contrast. Black on white gives 1.05 / 0.05 = 21, and 4.5 is the least accepted
                // here.
                EXPECT_GE(std::max(text / fill, fill / text), 4.5) << type->GetName() << ':' << state->GetName();
            }
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
