/*
 * Checks a ThemeDef as a whole: writing it as CSS, saving and loading it, merging, comparing and
 * listing its named styles. Most tests start from the same small theme and compare the CSS or the
 * keys that result.
 */
#include "StyleFixture.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {
namespace {

using namespace TFStyle;
using ThemeDefTest = Test::StyleFixture;

// Covers a plain type, a type inside another, a named style and a named style without values. The
// header's name is filed under part, which the header shares with the footer.
constexpr char kThemeCSS[] = "line{ top: 1pt } portal line{ top: 2pt } header.Bold{ top: 3pt } button.Empty{}";

TEST_F(ThemeDefTest, WritesCSSThatReadsBack) {
    const std::string css = ThemeOf(kThemeCSS).GetCSS();
    EXPECT_EQ(css,
              "/* Object Styles */\nline:normal .self\n{\n\ttop: 1pt;\n}\n\n"
              "portal line:normal .self\n{\n\ttop: 2pt;\n}\n\n"
              "/* Custom Styles */\npart.Bold:normal .self\n{\n\ttop: 3pt;\n}\n\nbutton.Empty\n{\n}\n\n");
    EXPECT_EQ(ThemeOf(css).GetCSS(), css);
}

TEST_F(ThemeDefTest, LoadsWhatItSavedAndSurvivesDamage) {
    ThemeDef saved = ThemeOf(kThemeCSS);
    const std::string css = saved.GetCSS();
    // An empty style and a deletion are added after the CSS was taken: neither shows up in the
    // text, yet the deletion has to survive saving.
    saved.Style(kChart);
    saved.DeleteStyle(u"Gone", kFooterPart);
    HBTempPosition node;
    // Save gives false on success, whereas Load gives true.
    ASSERT_FALSE(saved.Save(node, KType));

    ThemeDef loaded = ThemeOf("popover{ top: 1pt }");
    ASSERT_TRUE(loaded.Load(node, KType));
    EXPECT_EQ(loaded.GetCSS(), css);
    EXPECT_TRUE(loaded.IsDeleted(u"Gone", kHeaderPart));

    // A failed load, from damaged bytes or from a key without a theme, must leave the loaded theme
    // as it was.
    HBCharOStream(node, KType).WriteBytes(std::string("\x0A\x7F"));
    EXPECT_FALSE(loaded.Load(node, KType));
    EXPECT_FALSE(loaded.Load(node, KList));
    EXPECT_EQ(loaded.GetCSS(), css);
}

TEST_F(ThemeDefTest, MergingAppliesDeletionsWithoutKeepingThem) {
    ThemeDef theme = ThemeOf(kThemeCSS);
    ThemeDef changes = ThemeOf("line{ left: 4pt } chart{ top: 5pt }");
    changes.DeleteStyle(u"Bold", kPart);

    theme.Merge(changes);
    EXPECT_EQ(Values(*theme.GetStyle(kLine)), "self:normal top=1pt; self:normal left=4pt;");
    // The chart's style is a copy, so later edits to one theme do not reach the other.
    EXPECT_NE(theme.GetStyle(kChart), changes.GetStyle(kChart));
    EXPECT_FALSE(theme.HasCustomStyle(u"Bold", kPart));
    EXPECT_FALSE(theme.IsDeleted(u"Bold", kPart));
}

TEST_F(ThemeDefTest, TheDifferenceHoldsOnlyWhatIsNew) {
    const ThemeDef theme = ThemeOf(kThemeCSS);
    // Bold exists in both themes, but its top goes from 3pt to 6pt, so it counts as new when
    // values are compared.
    const std::string added = "line:hover{ top: 4pt } chart{ top: 5pt } part.Bold{ top: 6pt }";

    EXPECT_EQ(theme.Diff(ThemeOf(kThemeCSS + added), /*compareValues=*/true).GetCSS(), ThemeOf(added).GetCSS());
    EXPECT_EQ(theme.GetCSS(), ThemeOf(kThemeCSS).GetCSS());
}

TEST_F(ThemeDefTest, ListsNamedStylesByStylableType) {
    ThemeDef theme = ThemeOf(kThemeCSS);
    // A name registered without a style must not appear in the lists.
    theme.SetCustomStyle(u"Null", kPart, nullptr);

    ThemeDef::StylesByKey ofParts;
    theme.GetCustomStylesForType(kFooterPart, ofParts);
    EXPECT_THAT(ofParts, testing::ElementsAre(testing::Key(ThemeDef::CustomStyleKey{u"Bold", {kPart.GetId()}})));

    std::map<int, ThemeDef::StylesByKey> byType;
    theme.GetCustomStylesByType(byType, ofParts);
    // The part styles stay out of this map; the button is listed although its named style is
    // empty.
    EXPECT_THAT(byType, testing::ElementsAre(testing::Key(kButton.GetId())));
}

}  // namespace
}  // namespace Zelto
