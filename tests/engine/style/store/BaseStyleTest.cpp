/*
 * Tests styles from several sides: their stored protobuf form, typed access, merging and
 * comparing, normalising, and conversion to line, character and paragraph settings. Many cases
 * build a style from CSS with StyleOf, apply one operation and compare the text from Values, which
 * names component, state, property and value for each entry. The last test instead asks which
 * properties the default styles carry for a given type.
 */
#include "StyleFixture.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/store/DefaultStylesMapping.h"

namespace Zelto {
namespace {

using namespace TFStyle;
using BaseStyleTest = Test::StyleFixture;

// The returned reference points into the given set and is good only while that set lives. The ids
// are written unchecked, which lets a test store pairs such as -5 and 99.
TFLayoutPB::PropertySet& AddPair(TFLayoutPB::StyleSet& set, int componentId, int stateId) {
    TFLayoutPB::ComponentStatePropSet& pair = *set.add_cs_propset();
    pair.set_componentid(componentId);
    pair.set_stateid(stateId);
    return *pair.mutable_propset();
}

// Without a value the record holds just the property id, a form that differs from a stored zero.
void AddInt(TFLayoutPB::PropertySet& set, int propertyId, std::optional<int> value) {
    TFLayoutPB::Property& record = *set.add_prop();
    record.set_propertyid(propertyId);
    if (value) record.set_intval(*value);
}

TEST_F(BaseStyleTest, KeepsWhatANewerVersionStored) {
    constexpr int kUnknownId = 4000;
    TFLayoutPB::StyleSet stored;
    TFLayoutPB::PropertySet& self = AddPair(stored, 1, 1);
    AddInt(self, kUnknownId, 7);
    // A field that a later schema added travels with the record it came in.
    self.mutable_prop(0)->GetReflection()->MutableUnknownFields(self.mutable_prop(0))->AddVarint(99, 5);
    AddInt(self, kRotation.GetId(), 900);
    AddInt(self, kGridSizeWidth.GetId(), 3);
    // A later record without a value cancels the earlier 3, so the grid width is absent from the
    // expected output.
    AddInt(self, kGridSizeWidth.GetId(), std::nullopt);
    AddInt(self, kTabSpacing.GetId(), -2);
    AddInt(AddPair(stored, -5, 99), kRotation.GetId(), 1);
    // This pair has neither a state nor properties and is not written back.
    stored.add_cs_propset()->set_componentid(2);

    TFLayoutPB::StyleSet expected;
    // The order matters, since the texts are compared whole. Component -5 is written before 1
    // although it was stored after it, and tab spacing, rotation and the unknown id 4000 come out
    // in that order, not in the stored one.
    AddInt(AddPair(expected, -5, 99), kRotation.GetId(), 1);
    TFLayoutPB::PropertySet& expectedSelf = AddPair(expected, 1, 1);
    AddInt(expectedSelf, kTabSpacing.GetId(), -2);
    AddInt(expectedSelf, kRotation.GetId(), 900);
    AddInt(expectedSelf, kUnknownId, 7);
    expectedSelf.mutable_prop(2)->GetReflection()->MutableUnknownFields(expectedSelf.mutable_prop(2))->AddVarint(99, 5);

    BaseStyle style;
    style.Deserialize(stored);
    TFLayoutPB::StyleSet saved;
    // Saving from a moved style checks that the unknown records move along with the known ones.
    BaseStyle(std::move(style)).Serialize(&saved);
    EXPECT_EQ(saved.DebugString(), expected.DebugString());
}

TEST_F(BaseStyleTest, TypedAccessTakesInheritForTheDefault) {
    BaseStyle style = StyleOf("self{ font-size: inherit }");
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kFontSize), Length::Points(12));
    EXPECT_TRUE(style.IsInherited(kSelf, kNormal, kFontSize));

    // Writable access first replaces "inherit" with the default, so 12pt + 1 is stored as a local
    // 13pt.
    style.Value(kSelf, kNormal, kFontSize).value += 1;
    EXPECT_EQ(Values(style), "self:normal font-size=13pt;");
    style.Clear(kSelf, kNormal, kFontSize);
    EXPECT_EQ(style.CountSet(), 0u);
}

TEST_F(BaseStyleTest, MergesOneStateAndHandsOnTheNormalOne) {
    BaseStyle style = StyleOf("self:hover{ top: 9pt; left: 9pt }");
    BaseStyle target;
    // The given state limits the merge to hover: top becomes 2pt, and left keeps its 9pt because
    // the source does not set it. The source's normal top of 1pt goes to target, filed under
    // hover, and the focus value goes nowhere.
    style.Merge(StyleOf("self{ top: 1pt } self:hover{ top: 2pt } self:focus{ top: 3pt }"), &kHover, &target);
    EXPECT_EQ(Values(style), "self:hover top=2pt; self:hover left=9pt;");
    EXPECT_EQ(Values(target), "self:hover top=1pt;");
}

TEST_F(BaseStyleTest, DerivesStyles) {
    const BaseStyle style = StyleOf("self{ top: 1pt; left: 1pt } self:hover{ top: 2pt; width: 2pt; left: 2pt }");
    const BaseStyle other = StyleOf("self{ top: 1pt; left: 5pt } self:hover{ top: 2pt } self .text{ top: 6pt }");

    // The result takes its values from other. Without the flag it holds just what style does not
    // set at all, so left is omitted although 1pt differs from 5pt.
    EXPECT_EQ(Values(BaseStyle(style).Diff(other, false, nullptr)), "text:normal top=6pt;");
    // With the flag, values set on both sides but different are included too, which adds left=5pt.
    // The equal tops stay out, and so do the hover width and left that other lacks.
    EXPECT_EQ(Values(BaseStyle(style).Diff(other, true, nullptr)), "self:normal left=5pt; text:normal top=6pt;");
    // Covers the hover properties that other does not set for hover, with the value they fall back
    // to there: left takes other's normal 5pt, and width, set nowhere in other, takes the default
    // auto. Top is set by other's own hover and is left out.
    EXPECT_EQ(Values(style.GetNonNormalCascadingStyle(other)), "self:hover width=auto; self:hover left=5pt;");
    EXPECT_EQ(Values(other.ConvertAndExtractState(kHover, kPressed)), "self:pressed top=2pt;");
    EXPECT_EQ(Values(other.ConvertAndExtractComponent(kText, kIcon)), "icon:normal top=6pt;");

    BaseStyle reduced = StyleOf("self:focus{ left: 1pt; width: 1pt } self .icon{ top: 1pt }");
    // Left survives because other sets it on the same component, if only for the normal state.
    // Other sets no width and nothing on the icon, so those two entries go.
    reduced.NormalizeAgainstDefaultStyle(other);
    EXPECT_EQ(Values(reduced), "self:focus left=1pt;");
    EXPECT_EQ(reduced.CountSet(), 1u);
}

TEST_F(BaseStyleTest, ClearsPicturesButNotGradients) {
    PropertyValueList<Image> layers({.type = ImageType::kGradient});
    BaseStyle style;
    style.SetValue(kSelf, kNormal, kBackgroundImage, layers);
    // The normal state was given the gradient alone. From here on the list also holds a picture,
    // and that is what hover gets.
    layers.push_back(Picture());
    style.SetValue(kSelf, kHover, kBackgroundImage, layers);
    style.SetValue(kIcon, kNormal, kBorderImageSource, Picture());

    // One picture is enough to drop a whole list, gradient layer included, so hover loses its
    // value along with the icon's border image.
    style.ClearAllImageProperties();
    EXPECT_EQ(style.CountAllProperties(), 1u);
    EXPECT_TRUE(style.IsSet(kSelf, kNormal, kBackgroundImage));
}

TEST_F(BaseStyleTest, NormalisingKeepsNoImageBesideALocalFill) {
    // Makes each property except the background colour look the same as in the theme, so that the
    // fill is the one truly local value.
    struct AllButTheFillMatches : BaseStyle {
        bool PropertyValueMatchesThemeOrDefault(const Component&, const State&, const Property& property,
                                                const PropertyValue&) const override {
            return property != kBackgroundColor;
        }
    } style;
    const std::string none = "background-image: none; border-image-source: none; top: 1pt;";
    style.Merge(StyleOf("self{" + none + " background-color: #000; font-size: 9pt } self:hover{" + none + "}"));

    style.NormalizeLocalCharacterAndParagraphStyles();
    // Eight values were merged, five for normal and three for hover. This step removes only the
    // font size.
    EXPECT_EQ(style.CountAllProperties(), 7u);
    style.NormalizeLocalStyles();
    // Top matches the theme and goes. The two "none" values match as well, yet they stay in the
    // normal state because a local fill stands beside them; hover has no fill and loses all three
    // of its values.
    EXPECT_EQ(Values(style), Values(StyleOf("self{ background-image: none; border-image-source: none;"
                                            "background-color: #000 }")));
}

TEST_F(BaseStyleTest, TreatsTheBordersAsOneLine) {
    // The width is the mean of the four sides: 0.5, 0, 0.5 and 0 give 0.25, which stays a
    // fraction, while 1 and 2.7 give 1.85, which becomes 2. The result stops at 127, and a
    // negative width counts by its size.
    const std::pair<std::string, double> widths[] = {
        {"0.5pt 0pt", 0.25}, {"1pt 2.7pt", 2}, {"300pt", 127}, {"0pt", 0}, {"-3pt", 3}};
    for (const auto& [css, width] : widths) {
        EXPECT_EQ(StyleOf("self{ border-width: " + css + " }").GetLineWidth(kSelf, kNormal), width) << css;
    }

    BaseStyle style = StyleOf("self{ border-top-width: 1px; background-color: rgba(0,0,0,0.1) }");
    style.SetLineWidth(kSelf, kNormal, Length::Points(1));
    // The top side was already given in pixels and keeps that unit, while a side without a value
    // receives the points that were passed in.
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kBorderTopWidth).unit, UnitValue::kPixels);
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kBorderRightWidth), Length::Points(1));

    EXPECT_TRUE(style.IsBackgroundTransparent(kSelf, kNormal));
    EXPECT_TRUE(style.IsBorderTransparent(kSelf, kNormal));
    // An alpha of 0.05 is enough to make the border visible, whereas the background above counts
    // as transparent at 0.1, so the two are judged by different rules.
    style.SetLineColor(kSelf, kNormal, {0, 0, 0, 0.05f});
    EXPECT_FALSE(style.IsBorderTransparent(kSelf, kNormal));
}

TEST_F(BaseStyleTest, ConvertsCharacterStyles) {
    const CharacterStyle text = StyleOf(
                                    "self{ font-weight: 700; font-stretch: semi-condensed; font-size: 11.9pt;"
                                    "text-transform: capitalize; -tf-underline: word-underline; color: #ff0000 }")
                                    .GetCharacterStyle(kSelf, kNormal);
    EXPECT_EQ(text.faces, 0x100 | 0x2000 | 0x30 | 0x40);
    // The size is cut to a whole number, not rounded: 11.9 gives 11.
    EXPECT_EQ(text.size, 11);
    // Alpha sits in the lowest byte: #ff0000 is opaque, so FF, 00 and 00 are followed by FF.
    EXPECT_EQ(text.color, 0xFF0000FFu);
    EXPECT_EQ(text.mask, 0x7FB7);
    // The mask differs from the one above by the bit 0x2 alone, which is absent when the size is
    // 0.
    EXPECT_EQ(StyleOf("self{ font-size: 0pt }").GetCharacterStyle(kSelf, kNormal).mask, 0x7FB5);

    BaseStyle style = StyleOf("self{ font-style: italic }");
    style.SetFromCharacterStyle(text, kSelf, kNormal);
    // The style was italic before the call and text is not, so the two can be equal only if the
    // old face is replaced and not added to.
    EXPECT_EQ(style.GetCharacterStyle(kSelf, kNormal), text);
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kFontWeight), FontWeightValue::kBold);
    EXPECT_FALSE(style.IsSet(kSelf, kNormal, kFontFamily));
    EXPECT_FALSE(style.IsFontFaceCleared(kSelf, kNormal));

    // An empty character style leaves the font face marked as cleared, a state that the real one
    // above did not cause.
    style.SetFromCharacterStyle(CharacterStyle(), kSelf, kNormal);
    EXPECT_TRUE(style.IsFontFaceCleared(kSelf, kNormal));
}

TEST_F(BaseStyleTest, ConvertsParagraphStyles) {
    BaseStyle style = StyleOf("self{ text-indent: 2em; line-height: 2cm }");
    ParagraphStyle paragraph = style.GetParagraphStyle(kSelf, kNormal);
    EXPECT_EQ(paragraph.indent, 2);
    EXPECT_EQ(paragraph.lineSpacingUnits, ParagraphStyle::SpaceUnits::kCentimeters);

    paragraph.SetJustification(ParagraphStyle::Justification::kRight);
    paragraph.SetSpaceAfter(1, ParagraphStyle::SpaceUnits::kInches);
    paragraph.SetRightMargin(4);
    paragraph.InsertTab({.position = 36});
    style.SetFromParagraphStyle(paragraph, kSelf, kNormal);
    // The indent comes back as 2em although the paragraph holds a bare 2, so an unchanged number
    // keeps the unit it had. Settings that were not touched, such as the left margin, add nothing,
    // and a tab without an alignment is a left one.
    EXPECT_EQ(Values(style), Values(StyleOf("self{ text-indent: 2em; line-height: 2cm; text-align: right;"
                                            "-tf-space-after: 1in; -tf-paragraph-margin-right: 4pt;"
                                            "-tf-tab-stops: 36 left }")));
}

TEST(DefaultStylesTest, EachTypeCarriesItsOwnProperties) {
    // The answers hold for the hover mapping built below. For a body part it carries the alternate
    // background and not the plain one, while a sub-summary part carries the plain one.
    const struct {
        const ObjectType& type;
        const Component& component;
        const Property& property;
        bool carried;
    } cases[] = {
        {kLeadingSubSummaryPart3, kSelf, kBackgroundColor, true},
        {kBodyPartAlt, kSelf, kBodyPartAltBackground, false},
        {kBodyPart, kSelf, kBodyPartAltBackground, true},
        {kBodyPart, kSelf, kBackgroundColor, false},
        {kShapeOval, kSelf, kFillEffect, true},
        {kShapeOval, kInnerBorder, kPaddingTop, false},
        {kLine, kSelf, kBackgroundColor, false},
        {kPortal, kSelf, kTextyField, false},
        {kFieldTextArea, kRepeatBorder, kBorderBottomWidth, true},
        {kFieldContainer, kBaseline, kBorderTopWidth, false},
        {kDotControl, kInnerBorder, kBoxShadow, false},
        {kTabPanel, kDot, kWidth, true},
        {kLabel, kSelf, kColor, false},
    };
    const DefaultStylesMapping hover(&kHover);
    for (const auto& [type, component, property, carried] : cases) {
        EXPECT_EQ(hover.IsInDefaultStyles(type, component, property), carried)
            << type.GetName() << ' ' << property.GetName();
    }
    // Being carried for hover and being set in the default style are separate questions: the table
    // denies this padding for the oval's inner border, yet the returned style sets it for the
    // normal state.
    EXPECT_TRUE(hover.GetDefaultStyles(kShapeOval).IsSet(kInnerBorder, kNormal, kPaddingTop));
}

}  // namespace
}  // namespace Zelto
