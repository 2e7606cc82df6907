// Making a table view look like a grid, whatever the design of the source.

#include <algorithm>

#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {
namespace {

using namespace TFStyle;

// Bundles the three properties of one side, so that a loop over the sides can replace four copies
// of the same code. It holds references, so the properties must outlive it.
struct Side {
    const BorderStyleProperty& style;
    const LengthProperty& width;
    const ColorProperty& color;
};

const Side kLeftSide{kBorderLeftStyle, kBorderLeftWidth, kBorderLeftColor};
const Side kTopSide{kBorderTopStyle, kBorderTopWidth, kBorderTopColor};
const Side kRightSide{kBorderRightStyle, kBorderRightWidth, kBorderRightColor};
const Side kBottomSide{kBorderBottomStyle, kBorderBottomWidth, kBorderBottomColor};
// Points at the objects above, not at copies: AddClassicFocusFrame recognises the left side by its
// address.
const Side* const kSides[] = {&kLeftSide, &kTopSide, &kRightSide, &kBottomSide};
// Leaves out kPressedFocus, which the classic focus frame sets for itself.
const State* const kCellStates[] = {&kNormal, &kHover, &kPressed, &kFocus};

constexpr Length kNoWidth = Length::Points(0);
constexpr Length kOnePoint = Length::Points(1);
constexpr Length kOuterGridLineWidth = Length::Points(6);

constexpr float kLightGrey = 242 / 255.0f;
constexpr float kTransparentBodyGrey = 0.949f;
/// Parts are this much darker than the body, or lighter when its three channels add up to no more than the threshold.
constexpr float kPartContrast = 44 / 255.0f;
// Compared with the sum of the three channels, not their average: a grey of 42 out of 255 adds up
// to 126 and is dark, one of 43 adds up to 129 and is not.
constexpr float kDarkBodyThreshold = 128 / 255.0f;

constexpr Color Grey(float level) { return {level, level, level, 1}; }

// Reads any colour property of the normal state, border colours and the table background included.
Color GetFill(const IStyle& style, const ColorProperty& property = kBackgroundColor) {
    return style.GetValue(kSelf, kNormal, property);
}

void SetFill(BaseStyle& style, const Color& color) { style.SetValue(kSelf, kNormal, kBackgroundColor, color); }

bool HasBackgroundImage(const BaseStyle& style, ImageType type) {
    const auto& images = style.GetValue(kSelf, kNormal, kBackgroundImage);
    return std::ranges::find(images, type, &Image::type) != images.end();
}

void SetBorder(BaseStyle& style, const Component& component, const State& state, const Side& side,
               BorderStyleValue kind, const Length& width, const Color& color) {
    style.SetValue(component, state, side.style, kind);
    style.SetValue(component, state, side.width, width);
    style.SetValue(component, state, side.color, color);
}

// States that there is no border instead of clearing the properties, so the style has a value of
// its own here. Width and colour are left as they were.
void RemoveBorders(BaseStyle& style, const Component& component) {
    for (const Side* side : kSides) style.SetValue(component, kNormal, side->style, BorderStyleValue::kNone);
}

/// A list of the first item alone.
template <class Item>
PropertyValueList<Item> KeepFirst(const PropertyValueList<Item>& list) {
    // An empty list gives one default item, so callers such as Flatten may use front() without a
    // check.
    return PropertyValueList<Item>(list.empty() ? Item() : list.front());
}

void StyleRepeatBorder(BaseStyle& style, const Length& width) {
    if (style.GetValue(kRepeatBorder, kNormal, kBorderBottomStyle) == BorderStyleValue::kNone) {
        // The repeat border borrows the style of the first side that is drawn, in the order left,
        // top, right, bottom: with just a dashed right side it becomes dashed. With none drawn it
        // is solid.
        const auto styleOf = [&](const Side* side) { return style.GetValue(kSelf, kNormal, side->style); };
        const auto drawn =
            std::ranges::find_if(kSides, [&](auto side) { return styleOf(side) != BorderStyleValue::kNone; });
        style.SetValue(kRepeatBorder, kNormal, kBorderBottomStyle,
                       drawn != std::end(kSides) ? styleOf(*drawn) : BorderStyleValue::kSolid);
    }
    style.SetValue(kRepeatBorder, kNormal, kBorderBottomWidth, width);
    style.SetValue(kRepeatBorder, kNormal, kBorderBottomColor, GetFill(style, kBorderBottomColor));
}

/// A cell does not change its fill or its icon under the pointer or with the focus.
void KeepNormalLookInAllStates(BaseStyle& style) {
    const Color fill = GetFill(style);
    const auto image = KeepFirst(style.GetValue(kSelf, kNormal, kBackgroundImage));
    for (const State* state : {&kHover, &kPressed, &kFocus}) {
        // A fill that is not fully opaque is not copied to the focus state, which then has none of
        // its own, because UpdateTableViewGridStyles has just cleared that state.
        if (state != &kFocus || fill.alpha == 1) style.SetValue(kSelf, *state, kBackgroundColor, fill);
        style.SetValue(kSelf, *state, kBackgroundImage, image);
    }

    const Color iconFill = style.GetValue(kIcon, kNormal, kBackgroundColor);
    const Color iconColor = style.GetValue(kIcon, kNormal, kIconColor);
    const auto iconImage = KeepFirst(style.GetValue(kIcon, kNormal, kBackgroundImage));
    for (const State* state : {&kHover, &kFocus}) {
        style.SetValue(kIcon, *state, kBackgroundImage, iconImage);
        style.SetValue(kIcon, *state, kBackgroundColor, iconFill);
        // A fully transparent icon colour is not passed on, so the other states keep whatever
        // colour they have.
        if (iconColor.alpha > 0) style.SetValue(kIcon, *state, kIconColor, iconColor);
    }
}

void Flatten(BaseStyle& style) {
    for (const auto* corner :
         {&kBorderTopLeftRadius, &kBorderTopRightRadius, &kBorderBottomRightRadius, &kBorderBottomLeftRadius}) {
        style.SetValue(kSelf, kNormal, *corner, {kNoWidth, kNoWidth});
    }
    // One shadow of type none is written to both the cell and its inner border, replacing the
    // values they had before.
    auto shadow = KeepFirst(style.GetValue(kSelf, kNormal, kBoxShadow));
    shadow.front().type = BoxShadowType::kNone;
    shadow.front().inset = false;
    style.SetValue(kSelf, kNormal, kBoxShadow, shadow);
    style.SetValue(kInnerBorder, kNormal, kBoxShadow, shadow);
}

void AddClassicFocusFrame(BaseStyle& style, bool firstColumn) {
    for (const State* state : {&kFocus, &kPressedFocus}) {
        for (const Side* side : kSides) {
            // The colour is set on the left of the first column too, although style and width are
            // skipped there. AddLeftBorderStyleToObject may later draw that side and leaves this
            // black in place.
            style.SetValue(kSelf, *state, side->color, kBlackColor);
            if (side == &kLeftSide && firstColumn) continue;
            SetBorder(style, kSelf, *state, *side, BorderStyleValue::kSolid, kOnePoint, kBlackColor);
        }
        // Moves the inner border up by a point, and also to the left except in the first column,
        // which has no neighbour there.
        style.SetValue(kInnerBorder, *state, kMarginTop, Length::Points(-1));
        if (!firstColumn) style.SetValue(kInnerBorder, *state, kMarginLeft, Length::Points(-1));
    }
    // Gives the first column its left width as well, which the loop passed over.
    style.SetValue(kSelf, kPressedFocus, kBorderLeftWidth, kOnePoint);
}

// Runs after the grid has been styled, since it puts back an inner border for pop-up menus and
// replaces the focus borders that the grid has set.
void StyleClassicCell(BaseStyle& style, FieldDisplayType control, bool firstColumn) {
    if (control == FieldDisplayType::kPopUpMenu) {
        for (const Side* side : kSides) {
            SetBorder(style, kInnerBorder, kNormal, *side, BorderStyleValue::kSolid, kOnePoint, kBlackColor);
        }
    }
    style.SetValue(kSelf, kNormal, kTextVerticalAlign, TextVerticalAlignValue::kCenter);
    AddClassicFocusFrame(style, firstColumn);

    for (const auto* margin : {&kMarginLeft, &kMarginRight, &kMarginTop, &kMarginBottom}) {
        style.SetValue(kText, kNormal, *margin, kNoWidth);
    }
    // Full height without margins, position or edges lets the text box fill the cell, so centring
    // works over the whole height.
    style.SetValue(kText, kNormal, kHeight, Length::Percent(100));
    style.Clear(kText, kNormal, kPosition);
    for (const auto* edge : {&kTop, &kRight, &kBottom, &kLeft}) style.Clear(kText, kNormal, *edge);
}

}  // namespace

// Writes a list with one empty image instead of clearing the property, so the style itself says
// that it has no image.
void TableLayoutBuilder::ClearBackgroundImage(BaseStyle& style, const State& state) {
    style.SetValue(kSelf, state, kBackgroundImage, PropertyValueList(Image()));
}

void TableLayoutBuilder::ClearImages(BaseStyle& style) {
    style.SetValue(kSelf, kNormal, kBorderImageSource, Image());
    ClearBackgroundImage(style);
}

// The colours of the body

const LayoutPart* TableLayoutBuilder::GetBody(WhichLayoutType which) const {
    // Null for any other kind of layout, and also when the parts have no valid body index, so
    // callers have to test the result.
    if (which != WhichLayoutType::kSource && which != WhichLayoutType::kTableView) return nullptr;
    const LayoutPartList& parts = which == WhichLayoutType::kSource ? mSourceParts : *mParts;
    const int16_t index = parts.GetMeasurements().bodyIndex;
    return parts.IsValidIndex(index) ? &parts[index] : nullptr;
}

bool TableLayoutBuilder::DoesBodyPartHaveFillColor(WhichLayoutType which, Color* color) const {
    const LayoutPart* body = GetBody(which);
    const auto has = [body](const Property& property) {
        return body && body->GetStyle().IsSetOnAnyLevel(kSelf, kNormal, property);
    };
    if (color) {
        // `color` is both input and output: if the body sets no colour, the caller's value stays.
        // The table background is tried only while there is no visible colour.
        if (has(kBackgroundColor)) *color = GetFill(body->GetStyle());
        if (!color->HasColorFill() && has(kTableBackgroundColor)) {
            *color = GetFill(body->GetStyle(), kTableBackgroundColor);
        }
        // A caller that asks for a colour gets a usable one: if it is still fully transparent, the
        // grey is handed out and the answer is true, even without a body. Without `color`, the
        // answer depends on the body's properties alone.
        if (color->alpha == 0) {
            *color = Grey(kTransparentBodyGrey);
            return true;
        }
    }
    return has(kBackgroundColor) || has(kBackgroundImage) || has(kBorderImageSource) || has(kTableBackgroundColor);
}

bool TableLayoutBuilder::DoesBodyPartHaveAlternateBackgroundColor(WhichLayoutType which, Color* color) const {
    const LayoutPart* body = GetBody(which);
    // Needs alternate styling switched on as well as a visible fill. `color` is untouched when the
    // answer is false.
    if (!body || !body->GetDefinition().UseAltStyling()) return false;
    const Color fill = GetFill(body->GetAltStyle());
    if (color && fill.HasColorFill()) *color = fill;
    return fill.HasColorFill();
}

bool TableLayoutBuilder::DoesBodyPartHaveFillColor(TFLayout& layout, WhichLayoutType which, Color* color) {
    return TableLayoutBuilder(layout).DoesBodyPartHaveFillColor(which, color);
}

bool TableLayoutBuilder::DoesBodyPartHaveAlternateBackgroundColor(TFLayout& layout, WhichLayoutType which,
                                                                  Color* color) {
    return TableLayoutBuilder(layout).DoesBodyPartHaveAlternateBackgroundColor(which, color);
}

Color TableLayoutBuilder::GetBodyPartFillColor() const {
    const LayoutPart* body = GetBody(WhichLayoutType::kTableView);
    const Color fill = body ? GetFill(body->GetStyle()) : kNoColor;
    // A missing body and a fully transparent one both give the light grey of 242 out of 255, so
    // MakeFiller has a colour to darken.
    return fill.alpha != 0 ? fill : Grey(kLightGrey);
}

Color TableLayoutBuilder::ComputeDefaultPartFillcolor() const {
    Color color = kWhiteColor;
    // White is what remains if the body has an image but no colour of its own. The table view's
    // body is asked only when the source's has no fill at all.
    if (!DoesBodyPartHaveFillColor(WhichLayoutType::kSource, &color)) {
        DoesBodyPartHaveFillColor(WhichLayoutType::kTableView, &color);
    }
    // White adds up to 3, so each channel drops from 255 to 211; black rises to 44. Pure blue adds
    // up to 1 and is darkened: blue drops to 211, while red and green are held at 0 by the clamp.
    const float step = color.red + color.green + color.blue > kDarkBodyThreshold ? -kPartContrast : kPartContrast;
    for (float* channel : {&color.red, &color.green, &color.blue}) *channel = std::clamp(*channel + step, 0.0f, 1.0f);
    return color;
}

// The parts

/// `level` counts the sub-summaries of a side from 0.
std::optional<Color> TableLayoutBuilder::GetThemeFill(PartType type, int level) const {
    const TFTheme* theme = mLayout.GetTheme();
    const ThemeDef* styles = theme ? theme->GetStyles() : nullptr;
    // Relies on the order of PartType, where the types from kHeader to kFooter lie together.
    const bool shownInTables = (type >= PartType::kHeader && type <= PartType::kFooter) || IsNavigationPart(type);
    if (!styles || !shownInTables) return std::nullopt;

    // A throwaway part works out which object type a part of this kind would have. Its count
    // starts at 1, hence the `level + 1`, and it must live as long as `kind` points into its
    // style.
    LayoutPart sample(type, 0);
    sample.CalculateObjectType(level + 1);
    const BaseStyle* style = nullptr;
    // Climbs from the exact type to its parents and stops at the first style the theme has. If
    // that one sets neither colour, there is no result; the search does not go on upwards.
    for (const ObjectType* kind = &sample.GetStyle().GetObjectType(); kind && !style; kind = kind->GetParent()) {
        style = styles->GetStyle(*kind);
    }
    for (const ColorProperty* property : {&kBackgroundColor, &kTableBackgroundColor}) {
        if (style && style->IsSet(kSelf, kNormal, *property)) return GetFill(*style, *property);
    }
    return std::nullopt;
}

void TableLayoutBuilder::SetPartColor(LayoutPart& part, int level) const {
    const PartType type = part.GetType();
    const bool headerOrFooter = type == PartType::kHeader || type == PartType::kFooter;
    const bool headerLike = headerOrFooter || IsNavigationPart(type);
    ObjectStyle& style = part.GetStyle();
    style.SetValue(kSelf, kNormal, kBorderImageSource, Image());
    part.GetAltStyle().SetValue(kSelf, kNormal, kBorderImageSource, Image());

    const Color fill = GetFill(style);
    const bool filled = fill.HasColorFill();
    // A summary part that the source lacks, with a fill that is not set in its own style, takes
    // the default instead, so it stands apart from the body.
    if (mLayout.IsClassicTheme() && IsSummaryPart(type) && filled && !style.IsSet(kSelf, kNormal, kBackgroundColor) &&
        !GetPart(mSourceParts, type)) {
        SetFill(style, mDefaultPartFill);
        return;
    }

    // Asked before the image is cleared below, or both answers would be false.
    const bool gradient = !filled && HasBackgroundImage(style, ImageType::kGradient);
    const bool picture = !filled && !gradient && HasBackgroundImage(style, ImageType::kPicture);
    if (!headerLike && !gradient) ClearBackgroundImage(style);
    if (IsSummaryPart(type) || type == PartType::kBody) RemoveBorders(style, kSelf);
    // Comes after images and borders have been dealt with, because a part that keeps its colour
    // has to lose those too.
    if (filled) return;

    // A theme that fills a part with a picture names a colour to stand in for it.
    if (const Color standIn = GetFill(style, kTableBackgroundColor); picture && standIn.HasColorFill()) {
        SetFill(style, standIn);
        // The colour now stands in for the picture of a header or footer. A navigation part keeps
        // its picture on top of the colour.
        if (headerOrFooter) ClearBackgroundImage(style);
    } else if (const Color themed = GetThemeFill(type, level).value_or(fill); themed.HasColorFill()) {
        SetFill(style, themed);
    } else if (!headerLike) {
        SetFill(style, mDefaultPartFill);
    }
}

// The cells

BorderStyleValue TableLayoutBuilder::GetGridStyle() const {
    // The top border of the grid style speaks for all grid lines, vertical ones included;
    // GetGridColor reads the same side.
    return mLayout.GetLayoutDef().tableGridStyle.GetValue(kSelf, kNormal, kBorderTopStyle);
}

Color TableLayoutBuilder::GetGridColor() const {
    return GetFill(mLayout.GetLayoutDef().tableGridStyle, kBorderTopColor);
}

void TableLayoutBuilder::UpdateTableViewGridStyles(ObjectStyle& style, const FieldLayoutObject& cell,
                                                   bool fromText) const {
    const auto lineWidth = [&](LayoutFlag::Bits lines) {
        // Cells that are not columns, such as those of summaries, get a width of zero;
        // CreateGridLines draws the lines of their parts instead.
        return cell.HasFlag(ObjectFlag::kTableColumn) && mLayout.HasLayoutFlag(lines) ? kOnePoint : kNoWidth;
    };
    const Length vertical = lineWidth(LayoutFlag::kVerticalGridLines);
    const Length horizontal = lineWidth(LayoutFlag::kHorizontalGridLines);

    style.ClearAllPropertiesForComponentState(kSelf, kFocus);
    style.ClearAllPropertiesForComponentState(kInnerBorder, kFocus);
    RemoveBorders(style, kInnerBorder);
    RemoveBorders(style, kBaseline);
    // Must precede the loop below, because it reads the sides and the bottom colour that the cell
    // had before the grid replaced them.
    StyleRepeatBorder(style, vertical);
    for (const State* state : kCellStates) {
        style.SetValue(kSelf, *state, kBorderLeftStyle, BorderStyleValue::kNone);
        style.SetValue(kSelf, *state, kBorderTopStyle, BorderStyleValue::kNone);
        // A cell draws just its bottom and right lines, so neighbours do not double them. The open
        // left end of the row is closed by AddLeftBorderStyleToObject.
        SetBorder(style, kSelf, *state, kBottomSide, GetGridStyle(), horizontal, GetGridColor());
        SetBorder(style, kSelf, *state, kRightSide, GetGridStyle(), vertical, GetGridColor());
    }
    if (fromText) ClearBackgroundImage(style);
    // Follows the clearing of the image, because it copies the normal image to the other states.
    KeepNormalLookInAllStates(style);
    Flatten(style);
    // Last, since the classic focus frame has to override the borders set above. A left edge of
    // zero marks the first column, so the cell's bounds must already be set.
    if (mLayout.IsClassicTheme()) StyleClassicCell(style, cell.GetDisplayType(), cell.GetStoredBounds().left.IsZero());
}

/// Closes the grid at the left of a row, where it has vertical lines.
void TableLayoutBuilder::AddLeftBorderStyleToObject(FieldLayoutObject& cell) const {
    if (!mLayout.HasLayoutFlag(LayoutFlag::kVerticalGridLines)) return;
    TLayoutObjectAttrs attrs = GetAttrs(cell);
    for (const State* state : kCellStates) {
        attrs.style.SetValue(kSelf, *state, kBorderLeftStyle, GetGridStyle());
        attrs.style.SetValue(kSelf, *state, kBorderLeftWidth, kOnePoint);
        // The focus frame of the classic theme is black, so its left side gets style and width
        // here but not the colour of the grid.
        const bool keepsFocusFrame = state == &kFocus && mLayout.IsClassicTheme();
        if (!keepsFocusFrame) attrs.style.SetValue(kSelf, *state, kBorderLeftColor, GetGridColor());
    }
    cell.SetExtendedAttrs(attrs);
}

// The lines of the summary parts, whose cells do not fill their rows

LayoutObject& TableLayoutBuilder::AddGridLine(const CoordRect& bounds) {
    // A rectangle without width makes a vertical line and one without height a horizontal line,
    // which is why the left and the top side are both styled.
    LayoutObject& line = *mStore.GetRoot().AddNew<ShapeLayoutObject>(LayoutObjectType::kLine);
    line.GetStoredBounds() = bounds;
    for (const Side* side : {&kLeftSide, &kTopSide}) {
        line.GetStyle().SetValue(kSelf, kNormal, side->style, GetGridStyle());
        line.GetStyle().SetValue(kSelf, kNormal, side->color, GetGridColor());
    }
    return line;
}

void TableLayoutBuilder::CreateGridLines() {
    std::vector<Coord> lines;
    for (FieldLayoutObject* column : ListFieldObjects(mStore)) {
        if (!column->HasFlag(ObjectFlag::kTableColumn) || column->IsHiddenColumn()) continue;
        if (lines.empty()) AddLeftBorderStyleToObject(*column);
        // Relies on columns that are already laid out. Widths of 100 and 75 give lines at 99 and
        // 174, each on the last unit of its column.
        lines.push_back(column->GetStoredBounds().Right() - 1);
    }
    if (lines.empty()) return;

    // What lies over the last column is marked like the filler, with which it comes and goes.
    const Coord lastLeft = lines.size() > 1 ? lines[lines.size() - 2] : Coord::kZero;
    for (const LayoutPart& part : mParts->GetParts()) {
        if (!IsSummaryPart(part.GetType())) continue;
        LayoutObject* line = &AddGridLine({0, part.GetOffset(), 0, part.GetSize()});
        line->GetStyle().SetValue(kSelf, kNormal, kBorderLeftWidth, kOuterGridLineWidth);
        // One line for every visible column; afterwards `line` is the one at the right end of the
        // last column.
        for (const Coord left : lines) line = &AddGridLine({left, part.GetOffset(), 0, part.GetSize()});
        if (!mLayout.HasLayoutFlag(LayoutFlag::kHorizontalGridLines)) continue;

        line->SetFlag(ObjectFlag::kFillerColumn, true);
        const Coord top = part.GetBottom() - 1;
        // With lines at 99 and 174, this piece starts at 0 and is 98 wide, and the next starts at
        // 99 and is 75 wide. With a single column `lastLeft` is zero, and the second piece covers
        // the whole row.
        if (!lastLeft.IsZero()) AddGridLine({0, top, lastLeft - 1, 0});
        AddGridLine({lastLeft, top, lines.back() - lastLeft, 0}).SetFlag(ObjectFlag::kFillerColumn, true);
    }
}

}  // namespace Zelto
