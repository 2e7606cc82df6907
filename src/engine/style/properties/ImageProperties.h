/*
 * Declares the properties whose values hold pictures or gradients: a single image, a list of
 * background layers and a gradient. The two image classes build directly on `TypedProperty` and
 * bring their own parsing, printing and browser output, while the gradient adds only storage and
 * takes the rest from `CSSValueProperty`. The private overrides convert between the typed value,
 * the stored message and text, so callers reach them through the base class.
 */
#pragma once

#include "engine/style/properties/PropertyValueList.h"
#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/background/Image.h"

namespace TFStyle {

/// The browser client gets a declaration for its family, or one for each when it is of neither.
class ImageProperty final : public TypedProperty<Image> {
public:
    using TypedProperty::TypedProperty;

    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
    std::string SerializeToOrigCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const override;

private:
    std::optional<Image> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const Image& value, TFLayoutPB::Property& message) const override;
    std::optional<Image> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    std::string Print(const Image& value, const Zelto::DBFileUser* file) const override;
    std::string PrintWeb(const Image& value, const Zelto::DBFileUser* file) const override;

    // Works on an image already taken out of its `PropertyValue`, so an inherited or empty value
    // must be dealt with before the call.
    std::string SerializeToXWPClientCSS(const Image& image, const Zelto::DBFileUser* file, XWPClientType client) const;
};

/// One image for each layer, written as by `ImageProperty` but only with a file. One damaged image drops them all.
class BackgroundImageProperty final : public TypedProperty<PropertyValueList<Image>> {
public:
    // Takes one image rather than a list, as the constructor of `ListProperty` does, though this
    // class does not derive from it.
    BackgroundImageProperty(int id, std::string name, const Image& defaultItem);

    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
    std::string SerializeToOrigCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const override;

private:
    // CSS matches background layers by their place in each list, so leaving one image out would
    // move the later ones onto the position and size of a neighbour. `ReadItems`, which serves
    // other lists, does skip a damaged item.
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
    std::optional<ValueType> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    std::string Print(const ValueType& value, const Zelto::DBFileUser* file) const override;
    std::string PrintWeb(const ValueType& value, const Zelto::DBFileUser* file) const override;

    std::string SerializeToXWPClientCSS(const ValueType& images, const Zelto::DBFileUser* file,
                                        XWPClientType client) const;
};

class GradientProperty final : public CSSValueProperty<Gradient> {
public:
    using CSSValueProperty::CSSValueProperty;

private:
    std::optional<Gradient> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const Gradient& value, TFLayoutPB::Property& message) const override;
};

}  // namespace TFStyle
