/*
 * Checks how a copied style is adapted when it is pasted onto another object or layout part. A
 * test styles a source with CSS, Copy records it in the shared CopiedObjectStyle, and Paste lets
 * the target choose the strategy that applies it. The results are read per component and state,
 * because the same padding or text setting may belong to different components in different kinds.
 * What was copied stays in force for every later paste until the next copy.
 */
#include <gmock/gmock.h>

#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/paste/CopiedObjectStyle.h"
#include "engine/layout/paste/PasteStyleStrategy.h"
#include "engine/style/css/CSSParser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/theme/TFThemeCatalog.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

using namespace TFStyle;

constexpr Length Pt(double points) { return Length::Points(points); }

// Members are initialized in the order declared, and the layout and the image manager both need
// the database, so db comes first.
class PasteStyleTest : public testing::Test {
protected:
    PasteStyleTest() { Create(layout, u"First"); }

    void Create(TFLayout& newLayout, const unistring& name) {
        Must(newLayout.Create(name, kFirstOccurrence));
        // The theme is set before the default parts are added, so new objects have base values
        // beneath their local styles.
        newLayout.SetThemeKey(db->GetThemeCatalog().GetDefaultThemeKey());
        newLayout.AddDefaultParts(400);
    }
    void Style(ObjectStyle& style, std::string_view css) {
        CSSParser(db.File(), images, nullptr, {}).PopulateIStyleFromCSS(style, css);
    }
    // Further arguments go to the object's constructor, as for a shape that needs its type. The
    // CSS comes first and has to be given, even if empty, when there are any.
    template <class T, class... Args>
    T& Add(std::string_view css = {}, Args... args) {
        T& object = *layout.GetObjectStore().GetRoot().AddNew<T>(args...);
        Style(object.GetStyle(), css);
        return object;
    }
    LayoutPart& Part(PartType type) { return layout.GetPartList()[layout.GetPartList().FindPart(type)]; }

    const ObjectStyle& Paste(LayoutObject& target, const State* state = nullptr) {
        // The target picks the strategy, with the copied style as input. A null state pastes the
        // style as a whole, otherwise the values go into that one state. The reference returned is
        // the target's live style, so it also shows later changes.
        target.GetPasteStyleStrategy(copied)->PasteStyle(images, db.File(), copied, target, state);
        return target.GetStyle();
    }
    void Copy(const LayoutObject& source, const State* state = nullptr) { copied.Copy(source, db.File(), state); }

    EngineDatabase db;
    TFLayout layout{db->GetLayoutCatalog()};
    ImageMemoryManager images{db.File()};
    CopiedObjectStyle copied;
};

TEST_F(PasteStyleTest, AStyleOfTheSameKindReplacesTheTargetsAndBringsItsNameWithinTheLayout) {
    auto& target = Add<TextLayoutObject>("self { text-indent: 5pt } self:hover { font-size: 40pt }");
    EXPECT_EQ(Paste(target).GetValue(kSelf, kNormal, kTextIndent), Pt(5)) << "Nothing is copied yet";

    auto& source = Add<TextLayoutObject>("self { border-width: 3pt }");
    source.GetStyle().SetCustomStyleName(u"header_text");
    Copy(source);
    const ObjectStyle& style = Paste(target);
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kBorderLeftWidth), Pt(3));
    // The target's own indent and its hover size of 40 are gone, not merged: they fall back to 0
    // and 18, values that no CSS here sets.
    EXPECT_EQ(style.GetValue(kSelf, kNormal, kTextIndent), Pt(0));
    EXPECT_EQ(style.GetValue(kSelf, kHover, kFontSize), Pt(18));
    EXPECT_EQ(style.GetCustomStyleName(), u"header_text");

    TFLayout other(db->GetLayoutCatalog());
    Create(other, u"Second");
    const ObjectStyle& far = Paste(*other.GetObjectStore().GetRoot().AddNew<TextLayoutObject>());
    // In another layout the values arrive but the custom style name stays behind.
    EXPECT_FALSE(far.HasCustomStyleNames());
    EXPECT_EQ(far.GetValue(kSelf, kNormal, kFontSize), Pt(18));
    EXPECT_EQ(far.GetValue(kSelf, kNormal, kFontFamily), source.GetStyle().GetValue(kSelf, kNormal, kFontFamily));
}

TEST_F(PasteStyleTest, PaddingMovesToWhereTheTargetKeepsIt) {
    // The CSS order is top, right, bottom, left, so the four sides are 1, 2, 3 and 4 and any
    // mix-up of sides is visible.
    Copy(Add<FieldLayoutObject>("self .text { margin: 1pt 2pt 3pt 4pt } self { font-size: 12pt }"));

    const ObjectStyle& graphic = Paste(Add<GraphicLayoutObject>());
    // A graphic has its padding on the inner border, so the right margin of 2 moves there. It
    // takes neither the text margin nor the font size.
    EXPECT_EQ(graphic.GetValue(kInnerBorder, kNormal, kPaddingRight), Pt(2));
    EXPECT_FALSE(graphic.IsSet(kText, kNormal, kMarginRight));
    EXPECT_FALSE(graphic.IsSet(kSelf, kNormal, kFontSize));

    const ObjectStyle& text = Paste(Add<TextLayoutObject>());
    EXPECT_EQ(text.GetValue(kInnerBorder, kNormal, kPaddingLeft), Pt(4));
    // The padding may arrive only once: it is on the inner border, so the text margin must be 0.
    EXPECT_EQ(text.GetValue(kText, kNormal, kMarginLeft), Pt(0));

    auto& popover = Add<PopoverLayoutObject>();
    EXPECT_EQ(Paste(popover).GetValue(kText, kNormal, kHeight), Pt(13));
    // The top of the contents equals the text height of 13 plus the top padding of 1, and the left
    // edge equals the left padding of 4.
    EXPECT_EQ(popover.GetStyle().GetValue(kContents, kNormal, kTop), Pt(14));
    EXPECT_EQ(popover.GetStyle().GetValue(kContents, kNormal, kLeft), Pt(4));

    auto& slides = Add<DotLayoutObject>("self .dot_container { height: 10pt }");
    // The bottom of 16 equals the dot container's height of 10 plus twice the bottom padding of 3.
    // Copying from the slides afterwards has to recover that 3, along with the top padding of 1.
    EXPECT_EQ(Paste(slides).GetValue(kContents, kNormal, kBottom), Pt(16));
    EXPECT_FALSE(slides.GetStyle().IsSet(kSelf, kHover, kBorderTopColor));

    Copy(slides);
    const ObjectStyle& field = Paste(Add<FieldLayoutObject>());
    EXPECT_EQ(field.GetValue(kText, kNormal, kMarginBottom), Pt(3));
    EXPECT_EQ(field.GetValue(kText, kNormal, kMarginTop), Pt(1));
}

TEST_F(PasteStyleTest, OneStateIsPastedIntoAnother) {
    auto& source = Add<TextLayoutObject>("self { font-size: 9pt; border-width: 4pt } self:hover { font-size: 20pt }");
    // Only the hover values are copied. They land in the pressed state as 20, and the target's
    // normal size of 11 is left alone.
    Copy(source, &kHover);
    const ObjectStyle& pressed = Paste(Add<FieldLayoutObject>("self { font-size: 11pt }"), &kPressed);
    EXPECT_EQ(pressed.GetValue(kSelf, kPressed, kFontSize), Pt(20));
    EXPECT_EQ(pressed.GetValue(kSelf, kNormal, kFontSize), Pt(11));

    Copy(source);
    const ObjectStyle& placeholder = Paste(Add<FieldLayoutObject>(), &kPlaceholder);
    EXPECT_EQ(placeholder.GetValue(kSelf, kPlaceholder, kFontSize), Pt(9));
    // The placeholder state takes the font size but not the border.
    EXPECT_FALSE(placeholder.IsSet(kSelf, kPlaceholder, kBorderTopWidth));
}

TEST_F(PasteStyleTest, AllSegmentsOfABarTakeTheStyle) {
    auto& bar = Add<SegmentedBarLayoutObject>();
    for (int i = 0; i < 3; ++i) bar.AddNew<ScriptStepButtonLayoutObject>();
    auto& bystander = Add<ScriptStepButtonLayoutObject>();
    Copy(Add<TextLayoutObject>("self { font-size: 21pt }"));
    // Pasting onto the middle segment restyles all three. The button outside the bar shows that
    // the effect ends there.
    Paste(*bar.At(1));
    for (const LayoutObject* segment : bar) {
        EXPECT_EQ(segment->GetStyle().GetValue(kSelf, kNormal, kFontSize), Pt(21));
        EXPECT_FALSE(segment->GetStyle().IsSet(kSelf, kNormal, kBoxShadow));
    }
    EXPECT_FALSE(bystander.GetStyle().IsSet(kSelf, kNormal, kFontSize));
}

TEST_F(PasteStyleTest, TheTextOfATabIsThatOfItsControl) {
    LayoutObject& source = *Add<TabLayoutObject>("self { font-size: 10pt }").CreatePanel();
    Style(source.GetStyle(),
          "self .tab_inner_border { padding: 1.5em } self:checked .tab_inner_border { padding: 7pt }");
    Copy(source);
    // The padding reported for the panel is that of its checked state, 7, not the 1.5em of the
    // normal state.
    EXPECT_EQ(copied.GetPaddingLeft(nullptr), Pt(7));

    auto& control = Add<TabLayoutObject>();
    // The em value is resolved against the source control's font size: 1.5 * 10 = 15. The font
    // size itself goes to the target's control, not to its panel.
    EXPECT_EQ(Paste(*control.CreatePanel()).GetValue(kTabInnerBorder, kNormal, kPaddingLeft), Pt(15));
    EXPECT_EQ(control.GetStyle().GetValue(kSelf, kNormal, kFontSize), Pt(10));
}

TEST_F(PasteStyleTest, TargetsKeepWhatMakesThemTheirKind) {
    // Left and right differ so that the source side can be told: the line takes its style from the
    // left border.
    Copy(Add<TextLayoutObject>("self { border-left-style: dashed; border-right-style: solid }"));
    EXPECT_EQ(Paste(Add<ShapeLayoutObject>({}, LayoutObjectType::kLine)).GetValue(kSelf, kNormal, kBorderTopStyle),
              BorderStyleValue::kDashed);

    auto& boxes = Add<FieldLayoutObject>();
    boxes.SetDisplayType(FieldDisplayType::kCheckboxSet);
    Style(boxes.GetStyle(), "self .icon { -tf-use-default-appearance: true; border-radius: 1pt }");
    Copy(boxes);
    auto& radios = Add<FieldLayoutObject>();
    radios.SetDisplayType(FieldDisplayType::kRadioButtonSet);
    // A radio button stays round and keeps its icon type, whatever radius the copied checkbox had.
    EXPECT_EQ(Paste(radios).GetValue(kIcon, kNormal, kBorderTopLeftRadius), Coordinate::Percent(50, 50));
    EXPECT_EQ(radios.GetStyle().GetValue(kIcon, kChecked, kIconType), IconType::kRadio);
}

TEST_F(PasteStyleTest, EachKindLeavesOutWhatItPlacesItself) {
    auto& button = Add<ScriptStepButtonLayoutObject>("self .text { margin-top: 5pt }");
    Copy(button);
    const ObjectStyle& other = Paste(Add<ScriptStepButtonLayoutObject>());
    // A button's text margin is copied as padding and ends up on the inner border of the other
    // button.
    EXPECT_EQ(other.GetValue(kInnerBorder, kNormal, kPaddingTop), Pt(5));

    Copy(Add<PortalLayoutObject>("self { font-size: 19pt; text-align: center } self .contents { top: 3pt }"));
    // The portal's contents offset is not carried over to the slides.
    EXPECT_FALSE(Paste(Add<DotLayoutObject>()).IsSet(kContents, kNormal, kTop));
    auto& chart = Add<ExternalLayoutObject>();
    chart.SetExternalTypeID(QuadChar::kObjType_Chart);
    const ObjectStyle& external = Paste(chart);
    EXPECT_EQ(external.GetValue(kSelf, kNormal, kFontSize), Pt(19));
    EXPECT_FALSE(external.IsSet(kSelf, kNormal, kTextAlign));

    // The return type is written out because the lambda would otherwise return a copy and not the
    // object in the layout.
    const auto field = [&](FieldDisplayType type, std::string_view css = {}) -> FieldLayoutObject& {
        auto& object = Add<FieldLayoutObject>();
        object.SetDisplayType(type);
        Style(object.GetStyle(), css);
        return object;
    };
    // A set of boxes takes padding only into its left text margin.
    Copy(Add<TextLayoutObject>("self .inner_border { padding: 6pt } self .text { margin: 1pt }"));
    const ObjectStyle& padded = Paste(field(FieldDisplayType::kCheckboxSet));
    // The left margin becomes the padding of 6, not the sum 7, while the right margin keeps the
    // copied 1.
    EXPECT_EQ(padded.GetValue(kText, kNormal, kMarginLeft), Pt(6));
    EXPECT_EQ(padded.GetValue(kText, kNormal, kMarginRight), Pt(1));

    // One state pasted onto a set of boxes also brings the check mark.
    Copy(field(FieldDisplayType::kCheckboxSet, "self:checked .icon { -tf-icon-color: rgb(0, 0, 255) }"), &kHover);
    const ObjectStyle& boxes = Paste(field(FieldDisplayType::kCheckboxSet), &kHover);
    EXPECT_TRUE(boxes.IsSet(kIcon, kChecked, kIconColor));
}

TEST_F(PasteStyleTest, ABodyPartBringsItsAlternateStyleAndNoText) {
    LayoutPart& body = Part(PartType::kBody);
    LayoutPart& topmost = layout.GetPartList()[0];
    const auto paste = [&](LayoutPart& part) {
        part.GetPasteStyleStrategy(copied)->PasteStyleToParts(images, db.File(), copied, part, nullptr, false);
    };
    const auto width = [](const ObjectStyle& style) { return style.GetValue(kSelf, kNormal, kBorderTopWidth).value; };
    Style(body.GetStyle(), "self { border-width: 2pt; font-size: 30pt }");
    Style(body.GetAltStyle(), "self { border-width: 5pt }");
    copied.Copy(body, db.File(), nullptr, false);
    // The body's font size of 30 must not reach a text object.
    EXPECT_FALSE(Paste(Add<TextLayoutObject>()).IsSet(kSelf, kNormal, kFontSize));
    paste(topmost);
    EXPECT_EQ(width(topmost.GetStyle()), 2);
    // A part that is not the body gets the main style only; its alternate style is left without
    // the border.
    EXPECT_FALSE(topmost.GetAltStyle().IsSet(kSelf, kNormal, kBorderTopWidth));

    for (const bool fromAlternate : {false, true}) {
        copied.Copy(body, db.File(), nullptr, fromAlternate);
        // The alternate style is cleared after the copy, so the 5 found below can only come from
        // what was copied. Both rounds must give 2 and 5, whichever of the two styles the copy
        // started from, and the second round copies the alternate style that the first one
        // restored.
        body.GetAltStyle().ClearAllLocalProperties();
        paste(body);
        EXPECT_EQ(width(body.GetStyle()), 2);
        EXPECT_EQ(width(body.GetAltStyle()), 5);
    }
}

}  // namespace
}  // namespace Zelto::Test
