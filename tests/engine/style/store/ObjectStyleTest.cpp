/*
 * Checks how an ObjectStyle finds, caches, stores and merges its values. The first tests use
 * styles without a layout, where a value comes from the style itself or from a default.
 * CascadeTest opens a layout with a theme and puts rules into both, so that lookups pass through
 * local values, custom names, object types and states. Answers are cached in the style: changing
 * the style itself refreshes them, while a change to the layout or the theme shows after
 * ClearCache.
 */
#include "engine/style/store/ObjectStyle.h"

#include "StyleFixture.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto {
namespace {

using namespace TFStyle;

/// Styles that are bound to no layout.
using ObjectStyleTest = Test::StyleFixture;

// Matches whatever it is asked about, so DeletePropertiesIf empties the style.
struct RemoveEverything final : BaseStyle::DeletePropertyFunctor {
    bool operator()(const Component*, const State*, const Property*) const override { return true; }
};

TEST_F(ObjectStyleTest, ResolvesInheritOnlyForTheObjectItself) {
    ObjectStyle style;
    // Assigning a BaseStyle replaces the values but keeps the object type, the layout and the
    // custom names, which is why the tests construct first and assign afterwards.
    style = StyleOf("self{ font-size: inherit } self .text{ font-size: inherit }");
    // For the object itself the base lookup already gives a real size; for a component it hands
    // the inherit marker back, and GetValue is what resolves it. The hover lookup falls back to
    // normal and ends at 12pt.
    EXPECT_FALSE(style.GetValueBase(kSelf, kNormal, kFontSize).IsInherited());
    EXPECT_TRUE(style.GetValueBase(kText, kNormal, kFontSize).IsInherited());
    EXPECT_EQ(style.GetValue(kText, kHover, kFontSize), Length::Points(12));
}

TEST_F(ObjectStyleTest, EveryWayOfClearingReachesTheCache) {
    const std::function<void(ObjectStyle&)> ways[] = {
        [](ObjectStyle& style) { style.Clear(kSelf, kNormal, kColor); },
        [](ObjectStyle& style) { style.ClearAllPropertiesForComponent(kSelf); },
        [](ObjectStyle& style) { style.ClearAllExceptComponent(kText); },
        [](ObjectStyle& style) { style.ClearAllPropertiesForComponentState(kSelf, kNormal); },
        [](ObjectStyle& style) { style.ClearForThemeSwitch(); },
        [](ObjectStyle& style) { style.NormalizeAgainstDefaultStyle(BaseStyle()); },
        [](ObjectStyle& style) { style.DeletePropertiesIf(RemoveEverything()); },
    };
    for (const auto& clear : ways) {
        ObjectStyle style;
        style.SetValue(kSelf, kNormal, kColor, kWhiteColor);
        // This also fills the cache. Without a lookup before the clearing, a way that forgot to
        // drop cached data would still pass.
        ASSERT_EQ(style.GetCharacterStyle(kSelf, kNormal).color, 0xFFFFFFFF);
        clear(style);
        EXPECT_EQ(style.GetValue(kSelf, kNormal, kColor), kBlackColor) << &clear - ways;
        // The packed colour has its alpha in the lowest byte, so opaque black is 0xFF.
        EXPECT_EQ(style.GetCharacterStyle(kSelf, kNormal).color, 0xFFu) << &clear - ways;
    }
}

TEST_F(ObjectStyleTest, TheIconFollowsTheBorderColour) {
    ObjectStyle style(nullptr, kButton);
    style = StyleOf("self{ border-top-color: #fff } self .inner_border{ border-top-color: #ff0 }");
    const auto iconColor = [&style] { return style.GetValue(kIcon, kNormal, kIconColor); };

    // The icon takes the object's own border colour at first. The inner border's yellow takes over
    // when the fill effect is embossed and the texty field is on, both together; one of them
    // changes nothing. Under those two settings a missing inner colour gives the default colour,
    // not the object's white.
    EXPECT_EQ(iconColor(), kWhiteColor);
    style.SetValue(kSelf, kNormal, kFillEffect, FillEffectValue::kEmbossed);
    EXPECT_EQ(iconColor(), kWhiteColor);
    style.SetValue(kSelf, kNormal, kTextyField, true);
    EXPECT_EQ(iconColor(), kHighlightYellowColor);
    style.Clear(kInnerBorder, kNormal, kBorderTopColor);
    EXPECT_EQ(iconColor(), kDefaultColor);
    style.SetValue(kSelf, kNormal, kFillEffect, FillEffectValue::kNone);
    EXPECT_EQ(iconColor(), kWhiteColor);
}

TEST_F(ObjectStyleTest, APictureSurvivesAChangeOfThemeExceptOnParts) {
    for (const ObjectType* type : {&kButton, &kBodyPartAlt, &kLayoutBackground}) {
        ObjectStyle style(nullptr, *type);
        style = StyleOf("self{ background-size: cover; color: #fff; font-weight: bold }");
        style.SetValue(kSelf, kNormal, kBackgroundImage, PropertyValueList(Picture()));
        style.ClearForThemeSwitch();
        // Four values go in. A button loses the colour and keeps three, the picture among them;
        // for the body part and the layout background a single value is left.
        EXPECT_EQ(style.CountAllProperties(), type == &kButton ? 3u : 1u) << type->GetName();
    }
}

TEST_F(ObjectStyleTest, ReadsBackItsStoredForm) {
    ObjectStyle style(nullptr, kPortal);
    style = StyleOf("self:hover .row{ top: 1pt }");
    // Given out of order on purpose: the names are stored sorted.
    style.SetCustomStyleNames({u"B", u"Ä", u"A"});
    TFLayoutPB::ObjectStyle message;
    style.Serialize(&message);
    EXPECT_THAT(message.customstylename(), testing::ElementsAre("A", "B", "Ä"));

    ObjectStyle read;
    // Deserialize has to replace what the style held, so this value must be gone afterwards. The
    // object type likewise comes from the message.
    read = StyleOf("self{ left: 2pt }");
    read.Deserialize(message);
    EXPECT_EQ(Values(read), "row:hover top=1pt;");
    EXPECT_EQ(read.GetCustomStyleNames(), style.GetCustomStyleNames());
    EXPECT_TRUE(read.GetObjectType() == kPortal);

    // An id that belongs to no type reads as the unknown type instead of keeping the earlier one.
    message.set_objecttypeid(9999);
    read.Deserialize(message);
    EXPECT_TRUE(read.GetObjectType() == kUnknown);
}

TEST_F(ObjectStyleTest, PastesByState) {
    // Without a state, each state the source sets replaces that state in the target as a whole, so
    // left: 9pt goes once the source has normal values. With a state, that one is filled and
    // normal stays: the source's normal values come first, its values for that state go over them,
    // here right: 3pt over 1pt, and hover is ignored. A source with hover alone supplies those
    // values instead.
    const struct {
        const char* source;
        const State* state;
        std::string result;
    } cases[] = {
        {"self:hover{ top: 1pt }", nullptr, "self{ left: 9pt } self:hover{ top: 1pt }"},
        {"self{ top: 1pt } self:hover{ top: 2pt }", nullptr, "self{ top: 1pt } self:hover{ top: 2pt }"},
        {"self:hover{ top: 1pt }", &kPressed, "self{ left: 9pt } self:pressed{ top: 1pt }"},
        {"self{ top: 1pt; right: 1pt } self:hover{ top: 2pt } self:pressed{ right: 3pt }", &kPressed,
         "self{ left: 9pt } self:pressed{ top: 1pt; right: 3pt }"},
    };
    // The target's texty setting has to outlast each paste, even one that replaces the normal
    // state.
    const std::string texty = "self{ -tf-texty-field: true }";
    for (const auto& [css, state, result] : cases) {
        ObjectStyle source;
        ObjectStyle target;
        source = StyleOf(css);
        target = StyleOf(texty + "self{ left: 9pt }");
        ObjectStyle::ProcessForPaste(target, source, state);
        // The expected text goes through the same parser and listing, so spelling and order cannot
        // cause a difference.
        EXPECT_EQ(Values(target), Values(StyleOf(texty + result)));
    }
}

TEST(ObjectTypeTest, AFieldTakesTheTypeOfItsControl) {
    using enum FieldDisplayType;
    using Field = FieldLayoutObject;
    // An edit box with a scroll bar counts as a text area at -1 repetitions but not at 2. A
    // drop-down calendar without flags is an edit box, and a control without a type of its own is
    // unknown.
    const struct {
        FieldDisplayType control;
        std::uint32_t flags;
        std::int16_t repetitions;
        const ObjectType& type;
    } cases[] = {
        {kEditBox, Field::kFieldFlagScrollBar, -1, kFieldTextArea},
        {kEditBox, Field::kFieldFlagScrollBar, 2, kFieldEditBox},
        {kDropDownList, Field::kFieldFlagShowIcon, 1, kFieldDropDownList},
        {kDropDownCalendar, 0, 1, kFieldEditBox},
        {kCheckboxSet, 0, 1, kFieldCheckboxSet},
        {kSelectionList, 0, 1, kUnknown},
    };
    for (const auto& [control, flags, repetitions, type] : cases) {
        Field field;
        field.SetDisplayType(control);
        field.SetFieldFlags(flags);
        field.SetNumOfReps(repetitions);
        EXPECT_EQ(ObjectStyle::GetObjectType(field).GetName(), type.GetName());
    }
}

/// An open layout with the default theme, whose styles the tests replace in memory.
class CascadeTest : public Test::StyleFixture {
protected:
    void SetUp() override {
        // Create reports success as false. The theme key has to be set before GetTheme is of use,
        // and Define dereferences that theme; a failed assertion here keeps the test body from
        // running.
        ASSERT_FALSE(layout.Create(u"Cascade", Zelto::Test::kFirstOccurrence));
        layout.SetThemeKey(db->GetThemeCatalog().GetDefaultThemeKey());
        ASSERT_NE(layout.GetTheme(), nullptr);
    }

    // Replaces the local styles of the layout and the styles of the theme completely, so rules
    // from an earlier call are gone. It does not touch the cache of `style`: a test that has
    // already looked something up must call ClearCache or assign to the style.
    void Define(std::string_view layoutCSS, std::string_view themeCSS) {
        *layout.LocalStyles() = ThemeOf(layoutCSS);
        *layout.GetTheme()->Styles() = ThemeOf(themeCSS);
    }

    static double Top(const IStyle& style, const State& state = kNormal) {
        return style.GetValue(kSelf, state, kTop).value;
    }

    // Declared ahead of the style that points to it, so it is built first and destroyed last.
    TFLayout layout{db->GetLayoutCatalog()};
    ObjectStyle style{&layout, kFieldEditBox};
};

TEST_F(CascadeTest, EachSourceBeatsAllThatFollowIt) {
    enum Source { kLocal, kLayout, kTheme };
    // Strongest first. A rule for exactly focushover on a distant type beats a local rule for
    // focus alone. Among the fallback states the order turns round: all of an edit box's states,
    // down to normal, come before field:focus. Of the two custom names, B beats A.
    const std::pair<Source, std::string> precedence[] = {
        {kLocal, "self:focushover"},
        {kLayout, "edit_box.B:focushover"},
        {kLayout, ".B:focushover"},
        {kTheme, "edit_box.B:focushover"},
        {kTheme, ".B:focushover"},
        {kLayout, "edit_box.A:focushover"},
        {kTheme, ".A:focushover"},
        {kLayout, "edit_box:focushover"},
        {kTheme, "edit_box:focushover"},
        {kTheme, "field.A:focushover"},
        {kLayout, "field:focushover"},
        {kTheme, "layout_object:focushover"},
        {kLocal, "self:focus"},
        {kTheme, "edit_box:focus"},
        {kTheme, "edit_box:hover"},
        {kLocal, "self"},
        {kTheme, "edit_box"},
        {kLayout, "field:focus"},
        {kTheme, "layout_object"},
    };
    style.SetCustomStyleNames({u"A", u"B"});

    // The sources are added from the weakest on, each with its own number.
    std::string css[3];
    // Starts with rank 19, the weakest, where the theme's rule for layout_object stands alone.
    // Each round adds one stronger rule with a smaller number, so the newest has to win over all
    // added before it.
    for (int rank = std::size(precedence); rank > 0; --rank) {
        const auto& [source, selector] = precedence[rank - 1];
        css[source] += selector + "{ top: " + std::to_string(rank) + "pt }";
        Define(css[kLayout], css[kTheme]);
        // Also drops the answers cached in the round before.
        style = StyleOf(css[kLocal]);
        EXPECT_EQ(Top(style, kFocusHover), rank) << selector;
    }
}

TEST_F(CascadeTest, ANameDeletedOnTheLayoutHidesTheThemesStyle) {
    Define("", "edit_box.A{ top: 1pt } edit_box{ top: 2pt } field:hover .icon{ top: 3pt }");
    style.SetCustomStyleName(u"A");
    EXPECT_EQ(Top(style), 1);
    EXPECT_TRUE(style.CustomStyleNameExistsOnLayout());

    // The deletion is recorded on the layout although the style itself belongs to the theme, and
    // the lookup then passes on to the plain edit_box rule.
    layout.LocalStyles()->DeleteStyle(u"A", kFieldEditBox);
    style.ClearCache();
    EXPECT_EQ(Top(style), 2);
    EXPECT_FALSE(style.CustomStyleNameExistsOnLayout());

    // Both are found through the theme's rule for the parent type, field: checked-hover counts as
    // set because it falls back to hover, while pressed has nothing to fall back to.
    // IsSetOnAnyLevel does not count that rule.
    EXPECT_TRUE(style.IsComponentSet(kIcon));
    EXPECT_TRUE(style.IsStateSet(kCheckedHover));
    EXPECT_FALSE(style.IsStateSet(kPressed));
    EXPECT_FALSE(style.IsSetOnAnyLevel(kIcon, kHover, kTop));
}

TEST_F(CascadeTest, CachedValuesOutliveTheStylesThatSetThem) {
    Define("edit_box{ top: 1pt }", "edit_box{ left: 2pt }");
    // Neither rule names a font size, and the value still differs from the property's own default,
    // so it must come from further down the cascade.
    const double baseFontSize = style.GetValue(kSelf, kNormal, kFontSize).value;
    EXPECT_NE(baseFontSize, kFontSize.GetDefault().value);
    // Held as a reference on purpose: it has to stay readable after the cache it came through is
    // cleared.
    const Length& top = style.GetValue(kSelf, kNormal, kTop);
    style.ClearCache();
    EXPECT_EQ(top.value, 1);

    // Fills the cache again with a value from the layout, one from the theme and one from below
    // both, before their sources are replaced.
    Top(style);
    style.GetValue(kSelf, kNormal, kLeft);
    style.GetValue(kSelf, kNormal, kFontSize);
    layout.GetTheme()->ClearCachedData();
    Define("edit_box{ top: 5pt }", "");
    EXPECT_EQ(Top(style), 1);
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kLeft).value, 2);
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kFontSize).value, baseFontSize);
    style.ClearCache();
    EXPECT_EQ(Top(style), 5);
}

TEST_F(CascadeTest, TheClassicOverrideReplacesTheThemeAndTheLayoutsStyles) {
    HBAbstractKey classicKey;
    ASSERT_FALSE(db->GetThemeCatalog().GetClassicThemeKey(classicKey));
    *db->GetThemeCatalog().GetClassicTheme()->Styles() = ThemeOf("edit_box{ top: 3pt }");
    Define("edit_box{ top: 1pt }", "edit_box{ top: 2pt }");

    EXPECT_EQ(Top(style), 1);
    style.SetValue(kSelf, kNormal, kOverrideWithClassicTheme, true);
    EXPECT_EQ(Top(style), 3);
    style.Clear(kSelf, kNormal, kOverrideWithClassicTheme);
    EXPECT_EQ(Top(style), 1);
}

TEST_F(CascadeTest, NormalisingDropsOnlyWhatTheCascadeGivesAnyway) {
    Define("", "field{ top: 1pt; left: 1pt }");
    style = StyleOf("self{ top: 1pt; left: 2pt; padding-top: 0pt } self:hover{ left: 1pt } self:focus{ left: 2pt }");
    style.NormalizeLocalStyles();
    // top matches the theme, padding-top matches the default, and focus would fall back to the
    // local 2pt anyway, so all three go. The hover value stays although the theme also says 1pt:
    // without it, hover would fall back to the local 2pt.
    EXPECT_EQ(Values(style), "self:normal left=2pt; self:hover left=1pt;");
}

TEST_F(CascadeTest, MergesAllThatApplies) {
    Define("", "tab_panel:checked{ top: 1pt } tab_panel .tab_inner_border{ padding-top: 4pt }");
    style.SetObjectType(kTabPanel);
    style = StyleOf("self{ top: 2pt; left: 3pt }");

    // For one state the result is written out under that state: the theme's checked rule beats the
    // local top, and the local left, set for normal, appears as a checked value.
    EXPECT_EQ(Values(style.GetMergedStyle(/*withDefaults=*/false, &kChecked)),
              "self:checked top=1pt; self:checked left=3pt; tab_inner_border:checked padding-top=4pt;");
    const BaseStyle whole = style.GetMergedStyle(/*withDefaults=*/true);
    EXPECT_EQ(Top(whole), 2);
    // No rule here sets this colour; it is present because the defaults were asked for.
    EXPECT_TRUE(whole.IsSet(kPanel, kNormal, kBackgroundColor));
    EXPECT_EQ(whole.GetValue(kTabInnerBorder, kCheckedFocus, kPaddingTop).value, 4);
}

TEST_F(CascadeTest, FindsANamedStyleAgainByItsDisplayName) {
    layout.Metadata()->SetValue(ThemeMetadata::kNamedStyles, u"Old", u"Accent");
    // The name has to be set while the metadata still links Old to Accent, since that entry is
    // cleared before the styles are validated.
    style.SetCustomStyleName(u"Old");
    ObjectStyle ofAnotherType = style;
    ofAnotherType.SetObjectType(kButton);

    layout.Metadata()->ClearValue(ThemeMetadata::kNamedStyles, u"Old");
    layout.Metadata()->SetValue(ThemeMetadata::kNamedStyles, u"New", u"Accent");
    Define("edit_box.New{ top: 1pt }", "");
    // Both styles look for another name shown as Accent and come to New. The layout defines New
    // for edit boxes alone, so the button loses its name instead of taking one without a style.
    style.ValidateCustomStyleName(&layout);
    ofAnotherType.ValidateCustomStyleName(&layout);
    EXPECT_EQ(style.GetCustomStyleName(), u"New");
    EXPECT_FALSE(ofAnotherType.HasCustomStyleNames());
}

}  // namespace
}  // namespace Zelto
