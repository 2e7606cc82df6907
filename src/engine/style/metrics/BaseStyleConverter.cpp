/*
 * Resolves style values, given as units, percentages or lists with one entry per layer, into
 * coordinates for one component and state within mBounds. Lengths go through Convert, which hands
 * percentages to ComputePercentage and may come back to GetValue for the font size. For a
 * background, the layer's entry is picked first, then its box, then the drawn size, and from these
 * the position. Border images start from the outset rectangle and the slices, and their edges are
 * positions counted from the left and top, not thicknesses.
 */
#include "engine/style/metrics/BaseStyleConverter.h"

#include <algorithm>
#include <optional>
#include <span>

namespace Zelto {

using namespace TFStyle;

namespace {

constexpr Coord kPointsPerInch = Coord::kPointsPerInch;
constexpr Coord kPointsPerCentimeter = Coord::kPointsPerCM;
constexpr Coord kPointsPerMillimeter = kPointsPerCentimeter / 10;
constexpr Coord kPointsPerPica = 12;
// A pixel counts as one point, so no screen resolution enters the conversion.
constexpr Coord kPointsPerPixel = 1;

// What a percentage of each property is taken of.
constexpr const Property* kOfWidth[] = {&kBorderTopWidth, &kBorderRightWidth, &kBorderBottomWidth, &kBorderLeftWidth,
                                        &kTextIndent};
// kFontSize must stay out of this list: a percentage found here asks for the font size, and a font
// size in percent would then recurse without end.
constexpr const Property* kOfFontSize[] = {&kLineHeight, &kSpaceBefore, &kSpaceAfter};
constexpr const Property* kOfNothing[] = {&kWidth,      &kHeight,       &kTop,           &kBottom,       &kLeft,
                                          &kRight,      &kMarginTop,    &kMarginRight,   &kMarginBottom, &kMarginLeft,
                                          &kPaddingTop, &kPaddingRight, &kPaddingBottom, &kPaddingLeft};

bool IsAmong(const Property& property, std::span<const Property* const> properties) {
    // Compares addresses, not contents, so the argument must be the global property object itself;
    // a copy would match no list.
    return std::ranges::find(properties, &property) != properties.end();
}

bool IsPercent(const Length& length) { return length.unit == UnitValue::kPercent; }

// Leaves rounding to the caller. 25 percent of 80 is 25 * 80 / 100 = 20.
Coord PercentOf(const Length& percent, Coord whole) { return percent.value * whole / 100; }

// Tells what a layer beyond the end of a list gets: kRepeats starts the list again, kEnds takes
// the property's default.
enum class ShortList { kRepeats, kEnds };

template <class Item>
const Item& GetLayer(const BaseStyleConverter& converter, const TypedProperty<PropertyValueList<Item>>& property,
                     unsigned layer, ShortList shortList) {
    const PropertyValueList<Item>& items = converter.GetValue(property);
    // With two items, layer 3 reads item 3 % 2 = 1. The empty test prevents a modulo by zero; an
    // empty list goes on to the default, which must hold at least one item.
    if (shortList == ShortList::kRepeats && !items.empty()) layer %= items.size();
    return layer < items.size() ? items[layer] : property.GetDefault().front();
}

struct SideLengths {
    Length top;
    Length right;
    Length bottom;
    Length left;
};

std::optional<SideLengths> GetSides(const BorderImageInfo& info) {
    // The lengths run clockwise from the top. Callers have their own fallback for a list that is
    // too short.
    if (info.lengths.size() < 4) return std::nullopt;
    return SideLengths{info.lengths[0], info.lengths[1], info.lengths[2], info.lengths[3]};
}

}  // namespace

// Gives a position counted from the near edge, whichever edge the length starts at. 30 percent of
// an extent of 50 is 15, or 50 - 15 = 35 from the far edge. The clamp keeps the result inside the
// extent: 60 from the far edge of 50 would be -10 and becomes 0.
Coord GetSliceAmountFromLength(const Length& length, Coord extent, bool fromFarEdge) {
    const Coord amount = IsPercent(length) ? PercentOf(length, extent).Rounded() : length.value;
    const Coord position = BaseStyleConverter::GetSliceLengthFromAmount(amount, extent, fromFarEdge);
    return std::max(std::min(extent, position), Coord::kZero);
}

Coord BaseStyleConverter::GetValue(const LengthProperty& property) const {
    // The font size is read from kSelf whatever the component, so an em means the same in all
    // components of a style.
    return Convert(mStyle.GetValue(property == kFontSize ? kSelf : mComponent, mState, property), property);
}

CoordSize BaseStyleConverter::GetValue(const BorderRadiusProperty& property) const {
    // Radii are sizes, not places, so magnitude drops the origin of the bounds and the sign.
    const CoordPoint radii = Convert(mStyle.GetValue(mComponent, mState, property), property, /*magnitude=*/true);
    return {radii.x, radii.y};
}

Coord BaseStyleConverter::Convert(const Length& length, const Property& property) const {
    switch (length.unit) {
        case UnitValue::kNone:
        case UnitValue::kPoints: return length.value;
        case UnitValue::kPercent: return ComputePercentage(length, property);
        case UnitValue::kCentimeters: return length.value * kPointsPerCentimeter;
        case UnitValue::kInches: return length.value * kPointsPerInch;
        case UnitValue::kMillimeters: return length.value * kPointsPerMillimeter;
        case UnitValue::kPicas: return length.value * kPointsPerPica;
        case UnitValue::kPixels: return length.value * kPointsPerPixel;
        case UnitValue::kEm: {
            // A font size cannot be measured against itself.
            const Coord em = property == kFontSize ? Convert(kFontSize.GetDefault(), kFontSize) : GetValue(kFontSize);
            // At a font size of 10, 1.5em gives 15. For kFontSize itself the em is its default,
            // which must not be in em, or the conversion would call itself forever.
            return (length.value * em).Rounded();
        }
        case UnitValue::kLines: break;
    }
    return 0;
}

Coord BaseStyleConverter::ComputePercentage(const Length& length, const Property& property) const {
    // Top and bottom borders also go by the width, not the height: 10 percent at a width of 200 is
    // 20 on each side.
    if (IsAmong(property, kOfWidth)) return PercentOf(length, mBounds.width).Rounded();
    if (IsAmong(property, kOfFontSize)) return PercentOf(length, GetValue(kFontSize)).Rounded();
    // A property in none of the lists gets a plain fraction, 50 percent giving 0.5. Callers that
    // need a share of an area must therefore take the percentage themselves, before Convert.
    return IsAmong(property, kOfNothing) ? Coord::kZero : PercentOf(length, Coord::kOne);
}

CoordPoint BaseStyleConverter::Convert(const Coordinate& coordinate, const Property& property, bool magnitude) const {
    const auto convert = [&](const Length& length, Coord origin, Coord extent) {
        // Percentages are taken of the extent along the same axis and so never reach
        // ComputePercentage.
        const Coord distance = IsPercent(length) ? PercentOf(length, extent).Rounded() : Convert(length, property);
        // With bounds starting at 20 and 200 wide, an x of 10 percent is 20 + 20 = 40 as a place,
        // but 20 as a magnitude.
        return magnitude ? distance.Abs() : origin + distance;
    };
    return {convert(coordinate.x, mBounds.left, mBounds.width), convert(coordinate.y, mBounds.top, mBounds.height)};
}

// Images, positions and sizes repeat when there are more layers than entries, so layer 2 of a
// two-entry list uses entry 0.
const Image& BaseStyleConverter::GetValueImage(const BackgroundImageProperty& property, unsigned layer) const {
    return GetLayer(*this, property, layer, ShortList::kRepeats);
}

const BackgroundPosition& BaseStyleConverter::GetValue(const BackgroundPositionProperty& property,
                                                       unsigned layer) const {
    return GetLayer(*this, property, layer, ShortList::kRepeats);
}

const BackgroundSize& BaseStyleConverter::GetValue(const BackgroundSizeProperty& property, unsigned layer) const {
    return GetLayer(*this, property, layer, ShortList::kRepeats);
}

// Unlike the image, a box is not repeated: a layer past the end of the list gets the default box.
// The repeat mode below follows the same rule.
const BackgroundBox& BaseStyleConverter::GetValue(const BackgroundBoxProperty& property, unsigned layer) const {
    return GetLayer(*this, property, layer, ShortList::kEnds);
}

const BackgroundRepeat& BaseStyleConverter::GetValue(const BackgroundRepeatProperty& property, unsigned layer) const {
    return GetLayer(*this, property, layer, ShortList::kEnds);
}

CoordRect BaseStyleConverter::GetValueRect(BackgroundBoxValue box) const {
    using enum BackgroundBoxValue;
    if (box == kBorderBox) return mBounds;
    // An unset box is treated as the padding box. A value outside the known ones gives the zero
    // rectangle.
    if (box != kUnset && box != kPaddingBox && box != kContentBox) return CoordRect::kZero;

    const auto inset = [&](const BorderStyleProperty& style, const LengthProperty& width,
                           const LengthProperty& padding) {
        // A side whose style is none takes no room, even if a width is set for it. With a left
        // edge at 10, a border of 2 and a padding of 3, the padding box starts at 12 and the
        // content box at 15.
        const Coord border = GetValue(style) == BorderStyleValue::kNone ? Coord::kZero : GetValue(width);
        return box == kContentBox ? border + GetValue(padding) : border;
    };
    return CoordRect::FromEdges(mBounds.left + inset(kBorderLeftStyle, kBorderLeftWidth, kPaddingLeft),
                                mBounds.top + inset(kBorderTopStyle, kBorderTopWidth, kPaddingTop),
                                mBounds.Right() - inset(kBorderRightStyle, kBorderRightWidth, kPaddingRight),
                                mBounds.Bottom() - inset(kBorderBottomStyle, kBorderBottomWidth, kPaddingBottom));
}

CoordRect BaseStyleConverter::GetValueRect(const BackgroundBoxProperty& property, unsigned layer) const {
    return GetValueRect(GetValue(property, layer).value);
}

CoordSize BaseStyleConverter::GetValue(const BackgroundSize& size, BackgroundBoxValue box, CoordSize image) const {
    const CoordRect area = GetValueRect(box);
    const Coord imageRatio = image.width / image.height;

    switch (size.sizeValue) {
        case BackgroundSizeValue::kUnset:
        case BackgroundSizeValue::kAuto: return image;
        case BackgroundSizeValue::kExplicit: {
            const auto& [x, y] = size.coord;
            if (x.IsAuto() && y.IsAuto()) return image;
            // Percentages refer to the background box, not to mBounds, and stay unrounded. For an
            // auto side the number computed here is not used.
            const Coord width = IsPercent(x) ? PercentOf(x, area.width) : Convert(x, kBackgroundSize);
            const Coord height = IsPercent(y) ? PercentOf(y, area.height) : Convert(y, kBackgroundSize);
            // The auto side follows the image's ratio: an image of 40 by 20 has ratio 2, so a
            // width of 100 gives a height of 50.
            return {x.IsAuto() ? imageRatio * height : width, y.IsAuto() ? width / imageRatio : height};
        }
        case BackgroundSizeValue::kContain:
        case BackgroundSizeValue::kCover: {
            const bool areaIsWider = area.width / area.height > imageRatio;
            // Contain takes the smaller scale and cover the larger. An image of 50 by 50 in an
            // area of 200 by 100 has the wider area, so contain fits the height, scale 2, giving
            // 100 by 100; cover fits the width, scale 4, giving 200 by 200.
            const bool fitsHeight = areaIsWider == (size.sizeValue == BackgroundSizeValue::kContain);
            const Coord scale = fitsHeight ? area.height / image.height : area.width / image.width;
            return {image.width * scale, image.height * scale};
        }
    }
    return {};
}

CoordSize BaseStyleConverter::GetValue(const BackgroundSizeProperty& property, CoordSize image, unsigned layer) const {
    // The area to fill is the origin box of the same layer.
    return GetValue(GetValue(property, layer), GetValue(kBackgroundOrigin, layer).value, image);
}

CoordPoint BaseStyleConverter::GetValue(BackgroundBoxValue box, const BackgroundPosition& position,
                                        const BackgroundSize& size, CoordSize image) const {
    const auto offset = [this](const Length& length, Coord room) {
        // A percentage is a share of the room left over, so 50 percent centres: an area of 200
        // with 50 drawn leaves 150 and gives 75. If the image is larger than the area, the room
        // and the offset turn negative.
        return IsPercent(length) ? PercentOf(length, room).Rounded() : Convert(length, kBackgroundPosition);
    };
    const Coordinate coordinate = position;
    const CoordSize drawn = GetValue(size, box, image);
    const CoordRect area = GetValueRect(box);
    // Offsets count from the corner of the box; a caller that needs a place must add the box's own
    // left and top.
    return {offset(coordinate.x, area.width - drawn.width), offset(coordinate.y, area.height - drawn.height)};
}

CoordPoint BaseStyleConverter::GetValue(const BackgroundPositionProperty& property, CoordSize image,
                                        unsigned layer) const {
    return GetValue(GetValue(kBackgroundOrigin, layer).value, GetValue(property, layer),
                    GetValue(kBackgroundSize, layer), image);
}

CoordEdges BaseStyleConverter::Convert(const BorderImageInfo& slices, CoordSize image) {
    const std::optional<SideLengths> sides = GetSides(slices);
    if (!sides) return {image.width, image.height, image.width, image.height};
    // Right and bottom are positions too: in an image 90 wide, a right slice of 30 gives 60.
    return {GetSliceAmountFromLength(sides->left, image.width, /*fromFarEdge=*/false),
            GetSliceAmountFromLength(sides->top, image.height, /*fromFarEdge=*/false),
            GetSliceAmountFromLength(sides->right, image.width, /*fromFarEdge=*/true),
            GetSliceAmountFromLength(sides->bottom, image.height, /*fromFarEdge=*/true)};
}

CoordEdges BaseStyleConverter::GetValue(const BorderImageSliceProperty& property, CoordSize image) const {
    return Convert(GetValue(property), image);
}

Coord BaseStyleConverter::GetSliceLengthFromAmount(Coord amount, Coord extent, bool fromFarEdge) {
    // The formula is its own inverse, so it also turns a far-edge position back into an amount.
    return fromFarEdge ? extent - amount : amount;
}

CoordRect BaseStyleConverter::GetValue(const BorderImageOutsetProperty& property) const {
    // Reads mStyle directly, because GetValue(property) would choose this same overload and never
    // return.
    const std::optional<SideLengths> sides = GetSides(mStyle.GetValue(mComponent, mState, property));
    if (!sides) return mBounds;
    return CoordRect::FromEdges(mBounds.left - GetOutsetAmountFromLength(sides->left, kBorderLeftWidth),
                                mBounds.top - GetOutsetAmountFromLength(sides->top, kBorderTopWidth),
                                mBounds.Right() + GetOutsetAmountFromLength(sides->right, kBorderRightWidth),
                                mBounds.Bottom() + GetOutsetAmountFromLength(sides->bottom, kBorderBottomWidth));
}

Coord BaseStyleConverter::GetOutsetAmountFromLength(const Length& length, const LengthProperty& borderWidth) const {
    // A bare number is a multiple of the border width: an outset of 2 with a border of 3 moves the
    // edge out by 6.
    return length.unit == UnitValue::kNone ? length.value * GetValue(borderWidth) : Convert(length, kBorderImageOutset);
}

CoordEdges BaseStyleConverter::GetValue(const BorderImageWidthProperty& property, CoordSize image, bool fit) const {
    // Percentages and the final edges are measured on the outset rectangle, not on mBounds.
    const CoordRect area = GetValue(kBorderImageOutset);
    const std::optional<SideLengths> sides = GetSides(GetValue(property));
    if (!sides) return {image.width, image.height, area.width - image.width, area.height - image.height};

    const CoordEdges slices = GetValue(kBorderImageSlice, image);
    const Coord left = GetSliceWidthFromLength(sides->left, area.width, kBorderLeftWidth, slices.left);
    const Coord top = GetSliceWidthFromLength(sides->top, area.height, kBorderTopWidth, slices.top);
    const Coord right =
        GetSliceWidthFromLength(sides->right, area.width, kBorderRightWidth, image.width - slices.right);
    const Coord bottom =
        GetSliceWidthFromLength(sides->bottom, area.height, kBorderBottomWidth, image.height - slices.bottom);

    Coord factor = Coord::kOne;
    // Sides that would overlap are shrunk: 60 and 60 in an area of 100 give a factor of 100 / 120,
    // so each becomes 50. The smaller factor of the two axes applies to all four sides, which
    // keeps their proportions.
    if (fit && left + right > area.width) factor = area.width / (left + right);
    if (fit && top + bottom > area.height) factor = std::min(factor, area.height / (top + bottom));
    return {left * factor, top * factor, area.width - right * factor, area.height - bottom * factor};
}

Coord BaseStyleConverter::GetSliceWidthFromLength(const Length& length, Coord extent, const LengthProperty& borderWidth,
                                                  Coord autoWidth) const {
    // Percentages are caught before Convert, which would turn 25 percent of this property into
    // 0.25.
    const Coord width = length.IsAuto()                   ? autoWidth
                        : length.unit == UnitValue::kNone ? length.value * GetValue(borderWidth)
                        : IsPercent(length)               ? PercentOf(length, extent)
                                                          : Convert(length, kBorderImageWidth);
    // A negative width would put an edge outside the area, so it counts as zero.
    return std::max(width, Coord::kZero);
}

}  // namespace Zelto
