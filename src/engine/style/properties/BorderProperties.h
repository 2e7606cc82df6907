/*
 * Declares the style properties for corner radii and for the slice, width, outset and repetition
 * of a border image. Slice, width and outset derive from one base that does the reading, writing,
 * parsing and printing, and supply the rules by which it takes or refuses a length. Radii and
 * repetition define just their storage here, plus a browser form for the radii, and leave the rest
 * to `CSSValueProperty`.
 */
#pragma once

#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/BorderImageInfo.h"
#include "engine/style/values/BorderImageRepeat.h"
#include "engine/style/values/Coordinate.h"

namespace TFStyle {

/// The two radii of one corner.
class BorderRadiusProperty final : public CSSValueProperty<Coordinate> {
public:
    using CSSValueProperty::CSSValueProperty;

    // The text comes from the radii alone; file, object type, client and line height flag have no
    // influence.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    std::optional<Coordinate> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const Coordinate& value, TFLayoutPB::Property& message) const override;
};

/// A length for each side of the border image.
class BorderImageLengthsProperty : public TypedProperty<BorderImageInfo> {
public:
    using TypedProperty::TypedProperty;

    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

protected:
    // Gives no value when the message lacks the field, which differs from a value with an empty
    // list of lengths.
    std::optional<BorderImageInfo> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const BorderImageInfo& value, TFLayoutPB::Property& message) const override;
    // Calls `Accepts` for every word that reads as a length; a single refusal leaves the property
    // without a value.
    std::optional<BorderImageInfo> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    std::string Print(const BorderImageInfo& value, const Zelto::DBFileUser* file) const override;
    std::string PrintWeb(const BorderImageInfo& value, const Zelto::DBFileUser* file) const override;

    /// Whether CSS may give this length.
    virtual bool Accepts(const Length& length) const = 0;
    /// Whether the fill flag is read and stored.
    virtual bool HasFill() const { return false; }
};

/// Takes bare numbers, percentages and "fill". For the browser client it is always filled.
class BorderImageSliceProperty final : public BorderImageLengthsProperty {
public:
    using BorderImageLengthsProperty::BorderImageLengthsProperty;

private:
    bool Accepts(const Length& length) const override;
    // This one switch governs reading, writing and parsing the flag, and also forces the fill for
    // the browser client.
    bool HasFill() const override { return true; }
};

/// Takes no negative lengths.
class BorderImageWidthProperty final : public BorderImageLengthsProperty {
public:
    using BorderImageLengthsProperty::BorderImageLengthsProperty;

private:
    // Zero is allowed, so a side can be given no width.
    bool Accepts(const Length& length) const override;
};

/// Takes neither percentages nor "auto".
class BorderImageOutsetProperty final : public BorderImageLengthsProperty {
public:
    using BorderImageLengthsProperty::BorderImageLengthsProperty;

private:
    // Bare numbers must stay allowed, since `BaseStyleConverter` takes them as multiples of the
    // border's width: 2 on a border of 3 points reaches out 6.
    bool Accepts(const Length& length) const override;
};

// Holds two settings, one for the sides and one for the middle, stored as separate numbers.
class BorderImageRepeatProperty final : public CSSValueProperty<BorderImageRepeat> {
public:
    using CSSValueProperty::CSSValueProperty;

private:
    std::optional<BorderImageRepeat> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const BorderImageRepeat& value, TFLayoutPB::Property& message) const override;
};

}  // namespace TFStyle
