#pragma once

#include "basekit/geometry/CoordRect.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/IStyle.h"

namespace Zelto {

/// Four lines through an image or an area, each measured from its top left corner.
struct CoordEdges {
    friend bool operator==(const CoordEdges&, const CoordEdges&) = default;

    Coord left;
    Coord top;
    Coord right;
    Coord bottom;
};

/// Where a slice of that length cuts an image's extent. A percentage is rounded; any other unit counts as the image's.
Coord GetSliceAmountFromLength(const TFStyle::Length& length, Coord extent, bool fromFarEdge);

/// Reads one component of a style in one state, with its geometry in points. Percentages and boxes are those of the
/// object's rectangle, which is empty when none is given. It is made for a few queries, and the style must outlive it.
class BaseStyleConverter {
public:
    BaseStyleConverter(const IStyle& style, const TFStyle::Component& component, const TFStyle::State& state)
        : BaseStyleConverter(CoordRect(), style, component, state) {}
    BaseStyleConverter(const CoordRect& bounds, const IStyle& style, const TFStyle::Component& component,
                       const TFStyle::State& state)
        : mBounds(bounds), mStyle(style), mComponent(component), mState(state) {}

    /// A value that is no geometry, as the style has it.
    template <class T>
    const T& GetValue(const TFStyle::TypedProperty<T>& property) const {
        return mStyle.GetValue(mComponent, mState, property);
    }

    // Lengths

    /// The font size, and so the "em", is always that of the object itself.
    Coord GetValue(const TFStyle::LengthProperty& property) const;
    /// The horizontal and the vertical radius.
    CoordSize GetValue(const TFStyle::BorderRadiusProperty& property) const;
    /// The property decides what a percentage is taken of.
    Coord Convert(const TFStyle::Length& length, const TFStyle::Property& property) const;
    Coord ComputePercentage(const TFStyle::Length& length, const TFStyle::Property& property) const;
    /// With `magnitude` two distances, else a point of the object's rectangle.
    CoordPoint Convert(const TFStyle::Coordinate& coordinate, const TFStyle::Property& property, bool magnitude) const;

    // Background layers, counted from 0. Lists of images, positions and sizes repeat; where a list has no entry, the
    // property's default stands in.

    const TFStyle::Image& GetValueImage(const TFStyle::BackgroundImageProperty& property, unsigned layer) const;
    const TFStyle::BackgroundPosition& GetValue(const TFStyle::BackgroundPositionProperty& property,
                                                unsigned layer) const;
    const TFStyle::BackgroundSize& GetValue(const TFStyle::BackgroundSizeProperty& property, unsigned layer) const;
    const TFStyle::BackgroundBox& GetValue(const TFStyle::BackgroundBoxProperty& property, unsigned layer) const;
    const TFStyle::BackgroundRepeat& GetValue(const TFStyle::BackgroundRepeatProperty& property, unsigned layer) const;

    /// The box in which a layer is painted.
    CoordRect GetValueRect(TFStyle::BackgroundBoxValue box) const;
    CoordRect GetValueRect(const TFStyle::BackgroundBoxProperty& property, unsigned layer) const;
    /// The size at which an image is drawn.
    CoordSize GetValue(const TFStyle::BackgroundSize& size, TFStyle::BackgroundBoxValue box, CoordSize image) const;
    CoordSize GetValue(const TFStyle::BackgroundSizeProperty& property, CoordSize image, unsigned layer) const;
    /// The offset of an image from the top left corner of its box.
    CoordPoint GetValue(TFStyle::BackgroundBoxValue box, const TFStyle::BackgroundPosition& position,
                        const TFStyle::BackgroundSize& size, CoordSize image) const;
    CoordPoint GetValue(const TFStyle::BackgroundPositionProperty& property, CoordSize image, unsigned layer) const;

    // The border image. A value with fewer than four lengths counts as having none.

    /// The edges of the image's middle slice.
    static CoordEdges Convert(const TFStyle::BorderImageInfo& slices, CoordSize image);
    CoordEdges GetValue(const TFStyle::BorderImageSliceProperty& property, CoordSize image) const;
    static Coord GetSliceLengthFromAmount(Coord amount, Coord extent, bool fromFarEdge);

    /// The area that the border image covers.
    CoordRect GetValue(const TFStyle::BorderImageOutsetProperty& property) const;
    /// A bare number is a multiple of the border's width.
    Coord GetOutsetAmountFromLength(const TFStyle::Length& length, const TFStyle::LengthProperty& borderWidth) const;

    /// The edges of the middle of that area. With `fit`, sides that would overlap shrink all four alike.
    CoordEdges GetValue(const TFStyle::BorderImageWidthProperty& property, CoordSize image, bool fit) const;
    Coord GetSliceWidthFromLength(const TFStyle::Length& length, Coord extent,
                                  const TFStyle::LengthProperty& borderWidth, Coord autoWidth) const;

private:
    CoordRect mBounds;
    const IStyle& mStyle;
    const TFStyle::Component& mComponent;
    const TFStyle::State& mState;
};

}  // namespace Zelto
