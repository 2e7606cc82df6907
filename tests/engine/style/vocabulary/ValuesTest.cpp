#include <gmock/gmock.h>

#include "engine/style/properties/PropertyValue.h"
#include "engine/style/values/ParaStyleTabInfo.h"
#include "engine/style/values/background/BackgroundSize.h"
#include "engine/style/values/background/Gradient.h"

namespace TFStyle {
namespace {

using testing::ElementsAre;

TEST(CSSTextTest, PrintsSixSignificantDigits) {
    const std::pair<double, const char*> cases[] = {{12, "12"},         {0.1, "0.1"},        {1234567, "1.23457e+06"},
                                                    {0.00001, "1e-05"}, {999999.7, "1e+06"}, {-0.0, "-0"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(FormatCSSNumber(number), text);
}

TEST(CSSTextTest, ReadsNumbersFromTheFront) {
    EXPECT_EQ(ReadCSSNumber("1.5em"), 1.5);
    EXPECT_EQ(ReadCSSNumber(" \t+.5e1x"), 5);
    EXPECT_EQ(ReadCSSNumber("1e-999"), 0);
    EXPECT_LT(ReadCSSNumber("-1e999"), -1e300);
    for (const char* text : {"", ".", "--1", "inf", "nan", "pt"}) EXPECT_EQ(ReadCSSNumber(text), std::nullopt) << text;
    EXPECT_EQ(ReadCSSInteger(" -12px"), -12);
    EXPECT_EQ(ReadCSSInteger("99999999999"), 2147483647);
}

TEST(CSSTextTest, SplitsListsOutsideParentheses) {
    EXPECT_THAT(SplitCSSList("a(b,c),  d , e"), ElementsAre("a(b,c)", "d ", "e"));
    EXPECT_THAT(SplitCSSList("a)b, c"), ElementsAre("a)b, c"));
    EXPECT_THAT(SplitCSSList("a,"), ElementsAre("a", ""));
    EXPECT_THAT(SplitCSSList(""), ElementsAre(""));
}

TEST(LengthTest, AutoAndFailuresKeepTheNumber) {
    Length length = Length::Points(12);
    EXPECT_FALSE(length.InitFromCSS("3furlong"));
    EXPECT_TRUE(length.InitFromCSS("auto"));
    EXPECT_EQ(length, (Length{12, UnitValue::kPoints, AutoValue::kAuto}));
    EXPECT_TRUE(length.InitFromCSS("1.23457e+06px"));
    EXPECT_EQ(length, (Length{1234570, UnitValue::kPixels}));
}

TEST(LengthTest, EmBecomesWholePointsOfAFontInPoints) {
    Length length{-1.5, UnitValue::kEm};
    length.ConvertEmToPt({13, UnitValue::kPixels});
    EXPECT_EQ(length.GetCSS(), "-1.5em");
    length.ConvertEmToPt(Length::Points(13));
    EXPECT_EQ(length.GetCSS(), "-20pt");
}

TEST(ColorTest, ReadsEveryNotation) {
    const std::pair<const char*, Color> cases[] = {
        {"transparent", kNoColor},
        {"#FfF", kWhiteColor},
        {"#ff000080", {1, 0, 0, 1}},
        {"#3366", {0.2f, 0.4f, 0, 1}},
        {"rgb(51, 102, 255)", {0.2f, 0.4f, 1, 1}},
        {"rgb(300,-5,50%)", {1, 0, 0.5f, 1}},
        {"rgb(0,0,255,0.5)", {0, 0, 1, 0.5f}},
        {"rgba(0,0,1e999,2)", {0, 0, 1, 1}},
        {"rgba(0,0,0,0,0", kBlackColor},
    };
    for (const auto& [text, expected] : cases) {
        Color color(0.9f, 0.9f, 0.9f, 0.9f);
        EXPECT_TRUE(color.InitFromCSS(text)) << text;
        EXPECT_EQ(color, expected) << text << " gave " << color.GetCSS();
    }
}

TEST(ColorTest, EveryByteSurvivesEveryForm) {
    for (int byte = 0; byte < 256; ++byte) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02X0000", byte);
        Color color, reread;
        ASSERT_TRUE(color.InitFromCSS(hex) && reread.InitFromCSS(color.GetCSS()));
        EXPECT_EQ(reread, color) << hex;
        EXPECT_EQ(color.GetXWPCSS(), hex);
        EXPECT_EQ(color.GetCompatibleCSS(), "rgb(" + std::to_string(byte) + ",0,0)");
        // Read back from its theme form, whose percentages are rounded, it is still the same byte.
        EXPECT_EQ(reread.GetXWPCSS(), hex);
        EXPECT_EQ(reread.GetCompatibleCSS(), "rgb(" + std::to_string(byte) + ",0,0)");
    }
    EXPECT_EQ(Color(1, 0, 0, 0).GetCompatibleCSS(), "none");
}

TEST(ColorTest, FillAndDarkening) {
    EXPECT_FALSE(Color(0, 0, 0, 0.000001f).HasColorFill());
    EXPECT_TRUE(Color(0, 0, 0, 0.000002f).HasColorFill());
    EXPECT_EQ(kWhiteColor.Dark(), Color(0.671f, 0.671f, 0.671f, 1));
    EXPECT_EQ(Color(1, 0.5f, 0, 0.5f).Dark(), Color(0.67f, 0.335f, 0, 0.5f));
    EXPECT_EQ(kBlackColor.Dark(), kBlackColor);
}

TEST(BackgroundSizeTest, EqualityIgnoresUnits) {
    BackgroundSize points, pixels;
    ASSERT_TRUE(points.InitFromCSS("10pt") && pixels.InitFromCSS("10px 10px"));
    EXPECT_EQ(points, pixels);
    ASSERT_TRUE(pixels.InitFromCSS("10px 11px"));
    EXPECT_NE(points, pixels);
}

TEST(ParaStyleTabInfoTest, ReadsQuotedCharactersOfAnyKind) {
    ParaStyleTabInfo stops;
    ASSERT_TRUE(stops.InitFromCSS("1in left ; 2 decimal ',' \"'\" junk, 3 right '·'"));
    EXPECT_EQ(stops.GetCSS(), "1 left, 2 decimal ',' \"'\", 3 right '·'");
    EXPECT_EQ(stops[2].fillChar, u'·');
}

Gradient Linear(const std::string& points, const std::string& stops = "from(#000), to(#fff)") {
    Gradient gradient;
    EXPECT_TRUE(gradient.InitFromCSS("-webkit-gradient(linear," + points + ", " + stops + ")")) << points;
    return gradient;
}

/// Rounded, so that the noise of the trigonometry does not show.
std::vector<double> Points(const Gradient& gradient) {
    std::vector<double> numbers;
    for (const Coordinate point : {gradient.startPos, gradient.endPos}) {
        for (double number : {point.x.value, point.y.value}) numbers.push_back(std::round(number * 100) / 100);
    }
    return numbers;
}

TEST(GradientTest, SortsStopsAndPassesOverOtherCalls) {
    EXPECT_EQ(
        Linear("left top,0% 9pt", "to(#fff), stop(0.2, #f00),, color-stop(0.5,rgb(0, 0, 255)) from(#000)").GetCSS(),
        "-webkit-gradient(linear,left top,0% 9pt, from(rgba(0%,0%,0%,1)), color-stop(0.5, rgba(0%,0%,100%,1)), "
        "to(rgba(100%,100%,100%,1)))");
}

TEST(GradientTest, AGradientThatSpansTheBoxStillDoesWhenTurned) {
    const std::pair<double, std::vector<double>> turns[] = {
        {90, {25, 100, 25, 0}},  {180, {100, 25, 0, 25}}, {270, {25, 0, 25, 100}}, {45, {0, 100, 100, 0}},
        {135, {100, 100, 0, 0}}, {225, {100, 0, 0, 100}}, {315, {0, 0, 100, 100}}, {30, {-9.15, 84.15, 109.15, 15.85}},
        {360, {0, 25, 100, 25}},
    };
    Gradient gradient = Linear("0% 25%,100% 25%");
    for (const auto& [angle, points] : turns) {
        gradient.SetAngle(angle);
        EXPECT_EQ(Points(gradient), points) << angle;
        EXPECT_NEAR(gradient.GetAngle(), std::fmod(angle, 360), 1e-9);
    }
}

TEST(GradientTest, AShortGradientTurnsAboutItsMiddle) {
    Gradient gradient = Linear("20% 50%,60% 50%");
    gradient.SetAngle(90);
    EXPECT_THAT(Points(gradient), ElementsAre(40, 70, 40, 30));
    gradient.SetAngle(45);
    EXPECT_THAT(Points(gradient), ElementsAre(25.86, 64.14, 54.14, 35.86));
}

TEST(GradientTest, BrowsersGetStopsAlongTheWholeLine) {
    const std::string stops = "from(#000), color-stop(0.5, #f00), to(#fff)";
    EXPECT_EQ(Linear("20% 50%,60% 50%", stops).GetXWPCSS(XWPClientType::kMicrosoft),
              "-ms-linear-gradient(0deg, #000000 20%, #FF0000 40%, #FFFFFF 60%)");
    EXPECT_EQ(Linear("25% 25%,75% 75%").GetXWPCSS(XWPClientType::kWebKit),
              "-webkit-linear-gradient(315deg, #000000 25%, #FFFFFF 75%)");
    EXPECT_EQ(Linear("20% 50%,60% 50%", stops).GetFirefoxCSS(),
              "-moz-linear-gradient(0deg, #000000 0%, #FF0000 50%, #FFFFFF 100%)");
    EXPECT_EQ(Linear("left top,left bottom").GetXWPCSS(XWPClientType::kOther), "");
}

TEST(GradientTest, WritingForBrowsersKeepsKeywordPositions) {
    Gradient gradient = Linear("left top,right top");
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(gradient.GetXWPCSS(XWPClientType::kWebKit),
                  "-webkit-linear-gradient(0deg, #000000 0%, #FFFFFF 100%)");
    }
    double start = -1, end = -1;
    EXPECT_EQ(gradient.CalculateStartAndEndPoints(start, end), 1);
    EXPECT_THAT(Points(gradient), ElementsAre(0, 0, 0, 100));
}

/// Counts its copies that are alive; `Size` decides whether it is held inline.
template <std::size_t Size>
struct Counted {
    std::shared_ptr<int> token;
    char padding[Size];
};

template <class T>
void ExpectOwnsExactlyItsCopy() {
    const auto token = std::make_shared<int>();
    Zelto::PropertyValue value(T{token});
    Zelto::PropertyValue copy = value;
    Zelto::PropertyValue moved = std::move(value);
    copy = *&copy;
    copy.SetValue(copy.GetValue<T>());
    EXPECT_EQ(token.use_count(), 3);
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(moved.GetIf<int>(), nullptr);

    moved.SetInherited();
    EXPECT_EQ(copy.GetValue<T>().token, token);
    copy = moved;
    EXPECT_TRUE(copy.IsInherited() && !copy.IsEmpty() && !copy.Holds<T>());
    EXPECT_EQ(token.use_count(), 1);
}

TEST(PropertyValueTest, OwnsSmallAndLargeValues) {
    ExpectOwnsExactlyItsCopy<Counted<8>>();
    ExpectOwnsExactlyItsCopy<Counted<200>>();
}

}  // namespace
}  // namespace TFStyle
