/*
 * Checks how the lengths in a style become points, rectangles and offsets. The tests parse CSS
 * into a style, hand it to a BaseStyleConverter or a StyleMetrics, mostly with bounds, and compare
 * the numbers that come back. A converter goes on reading the style it was built on, so later
 * edits to the fixture's member change the answers of converters that already exist.
 */
#include "StyleFixture.h"
#include "engine/style/metrics/StyleMetrics.h"

namespace Zelto {
namespace {

using namespace TFStyle;

class MetricsTest : public Test::StyleFixture {
protected:
    /// Stands on the object itself, with these declarations.
    BaseStyleConverter Converter(const std::string& declarations, const CoordRect& bounds) {
        // Replaces the shared member, so a converter from an earlier call now sees these
        // declarations too.
        style = StyleOf("self{" + declarations + "}");
        return {bounds, style, kSelf, kNormal};
    }

    BaseStyle style;
};

TEST_F(MetricsTest, ConvertsLengthsToPoints) {
    const struct {
        Length length;
        const Property& property;
        double points;
    } cases[] = {
        {{3, UnitValue::kInches}, kTop, 216},
        {{1, UnitValue::kPicas}, kTop, 12},
        {{25.4, UnitValue::kMillimeters}, kTop, 72},
        {{2, UnitValue::kLines}, kTop, 0},
        {{1.4, UnitValue::kEm}, kTop, 18},
        {Length::Percent(50), kBorderTopWidth, 45},
        {Length::Percent(150), kLineHeight, 20},
        {Length::Percent(50), kMarginTop, 0},
        {Length::Percent(50), kBorderImageOutset, 0.5},
    };
    // Ems count from the object's 13pt, not from the text's 99pt, and are rounded: 1.4 x 13 = 18.2
    // gives 18. A line height of 150% is 19.5 and gives 20. The border's percentage is of the
    // bounds' width: 50% of 90 is 45.
    style = StyleOf("self{ font-size: 13pt } self .text{ font-size: 99pt }");
    const BaseStyleConverter text({0, 0, 90, 10}, style, kText, kNormal);
    for (const auto& [length, property, points] : cases) {
        EXPECT_NEAR(text.Convert(length, property).AsDouble(), points, 1e-9) << length.GetCSS();
    }
    // The em in the font size itself counts from 12pt, which makes 24pt, and top is then 2 x 24.
    EXPECT_EQ(Converter("font-size: 2em; top: 2em", {}).GetValue(kTop), 48);
}

TEST_F(MetricsTest, PlacesBackgroundLayers) {
    // The left border has no style and takes no room: x is 5, y is 2 + 5, the width 100 - 5 - 7
    // and the height 50 - 14.
    EXPECT_EQ(Converter("border-width: 2pt; border-style: solid solid solid none; padding: 5pt", {0, 0, 100, 50})
                  .GetValueRect(BackgroundBoxValue::kContentBox),
              CoordRect(5, 7, 88, 36));

    const BaseStyleConverter layers = Converter(
        "background-size: cover, contain, 25% auto, auto; background-position: right bottom", {10, 10, 200, 100});
    const CoordSize image{40, 40};
    // On 200 x 100, cover scales the image by 5 and contain by 2.5; 25% of 200 is 50, and the
    // height follows. Layer 4 is past the four entries and starts over with cover.
    const CoordSize sizes[] = {{200, 200}, {100, 100}, {50, 50}, {40, 40}, {200, 200}};
    for (unsigned layer = 0; layer < std::size(sizes); ++layer) {
        EXPECT_EQ(layers.GetValue(kBackgroundSize, image, layer), sizes[layer]) << layer;
    }
    // The room left over is 200 - 40 by 100 - 40; the origin of the bounds is not added.
    EXPECT_EQ(layers.GetValue(kBackgroundPosition, image, 3), (CoordPoint{160, 60}));

    style.SetValue(kSelf, kNormal, kBackgroundSize, {});
    style.SetValue(kSelf, kNormal, kBackgroundPosition, {});
    EXPECT_EQ(layers.GetValue(kBackgroundSize, image, 1), image);
    EXPECT_EQ(layers.GetValue(kBackgroundPosition, image, 1), CoordPoint());

    // A box or repeat list does not start over: the layers past its end take the default.
    const BaseStyleConverter boxes = Converter("background-origin: content-box; background-repeat: no-repeat", {});
    EXPECT_EQ(boxes.GetValue(kBackgroundOrigin, 0).value, BackgroundBoxValue::kContentBox);
    EXPECT_EQ(boxes.GetValue(kBackgroundOrigin, 1).value, kBackgroundOrigin.GetDefault().front().value);
    EXPECT_EQ(boxes.GetValue(kBackgroundRepeat, 2).GetCSS(), kBackgroundRepeat.GetDefault().front().GetCSS());
    EXPECT_NE(boxes.GetValue(kBackgroundRepeat, 0).GetCSS(), kBackgroundRepeat.GetDefault().front().GetCSS());
    style.SetValue(kSelf, kNormal, kBackgroundOrigin, {});
    EXPECT_EQ(boxes.GetValue(kBackgroundOrigin, 0).value, kBackgroundOrigin.GetDefault().front().value);
}

TEST_F(MetricsTest, CutsAndPlacesTheBorderImage) {
    const CoordSize image{40, 30};
    // The result holds the positions of the cuts as left, top, right, bottom: 20% of 40 is 8, so
    // the right cut is at 40 - 8 = 32.
    EXPECT_EQ(Converter("border-image-slice: 10 20% 10 25%", {}).GetValue(kBorderImageSlice, image),
              (CoordEdges{10, 10, 32, 20}));
    // A plain number multiplies the border width: 2 x 3pt moves each edge out by 6.
    EXPECT_EQ(Converter("border-width: 3pt; border-image-outset: 2", {10, 10, 100, 50}).GetValue(kBorderImageOutset),
              CoordRect(4, 4, 112, 62));

    const BaseStyleConverter wide = Converter("border-image-width: 40pt", {0, 0, 60, 100});
    // Two widths of 40 exceed the 60 available, so fitting scales all four sides by 60 / 80, to
    // 30. Without it the left cut, 40, lies beyond the right one, 20.
    EXPECT_EQ(wide.GetValue(kBorderImageWidth, image, /*fit=*/true), (CoordEdges{30, 30, 30, 70}));
    EXPECT_EQ(wide.GetValue(kBorderImageWidth, image, /*fit=*/false), (CoordEdges{40, 40, 20, 60}));

    style.Value(kSelf, kNormal, kBorderImageSlice).lengths.resize(2);
    EXPECT_EQ(wide.GetValue(kBorderImageSlice, image), (CoordEdges{40, 30, 40, 30}));
}

TEST_F(MetricsTest, RepetitionsShareTheOuterBorder) {
    style = StyleOf(
        "self{ border-style: solid; border-width: 5pt }"
        "self .repeat_border{ border-bottom-style: solid; border-width: 0pt 2pt 1pt }");
    const struct {
        std::int16_t count, number;
        CoordEdges offsets;
    } cases[] = {{1, 0, {5, 5, 5, 5}}, {3, 1, {5, 5, 5, 1}},  {3, 2, {5, 0, 5, 1}},
                 {3, 3, {5, 0, 5, 5}}, {-3, 1, {5, 5, 2, 5}}, {-3, 3, {0, 5, 5, 5}}};
    // A positive count runs downwards and a negative one across. The line between neighbours is
    // counted once, at the bottom or right of the earlier one: in a row the first has 2 on its
    // right and the last 0 on its left.
    for (const auto& [count, number, offsets] : cases) {
        EXPECT_EQ(StyleMetrics(style, count, number, kNormal).GetContentRectForObjectBounds({0, 0, 100, 40}),
                  CoordRect::FromEdges(offsets.left, offsets.top, 100 - offsets.right, 40 - offsets.bottom))
            << number << " of " << count;
    }
}

TEST_F(MetricsTest, AddsUpBordersMarginsAndPaddings) {
    style = StyleOf(
        "self{ border-top-style: solid; border-width: 2pt; padding-top: 3pt }"
        "self .inner_border{ border-top-style: hidden; border-width: 1pt } self .text{ margin-top: 2pt }");
    // 2 border + 1 inner border, counted although hidden, + 3 padding + 2 text margin. Leaving out
    // the padding drops the text margin as well.
    EXPECT_EQ(StyleMetrics(style, 1, 0, kNormal).GetContentOffsetTop(), 8);
    EXPECT_EQ(StyleMetrics(style, 1, 0, kNormal, false, /*withoutText=*/true).GetContentOffsetTop(), 6);
    EXPECT_EQ(StyleMetrics(style, 1, 0, kNormal, /*withoutPadding=*/true).GetContentOffsetTop(), 3);
    EXPECT_EQ(StyleMetrics(style, 1, 0, kNormal).GetContentOffsetLeft(true, true), 2);
}

}  // namespace
}  // namespace Zelto
