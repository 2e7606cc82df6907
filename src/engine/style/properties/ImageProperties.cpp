/*
 * Converts single images, lists of background images and gradients to and from the stored message,
 * and prints the images as CSS in several forms. For browsers, both image properties pass through
 * `ForFamilies`, which picks the browser family and calls back into `SerializeToXWPClientCSS` for
 * the actual declaration. Values that hold no image take the ordinary CSS path instead. The list
 * property also needs a file before it prints anything, whereas the single image hands a null file
 * on to `Image`.
 */
#include "engine/style/properties/ImageProperties.h"

#include <utility>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace TFStyle {
namespace {

using Zelto::CSSParsingContext;
using Zelto::DBFileUser;
using Zelto::PropertyValue;

/// What `declare` gives for the client's browser family, or for both families when it is of neither.
template <class Declare>
std::string ForFamilies(XWPClientType client, Declare declare) {
    // An unknown client gets two declarations in a row, first for WebKit and then for Microsoft.
    // This works because a browser skips a declaration whose value it does not understand and
    // keeps the other. A known client gets just its own.
    if (client == XWPClientType::kWebKit || client == XWPClientType::kMicrosoft) return declare(client);
    return declare(XWPClientType::kWebKit) + declare(XWPClientType::kMicrosoft);
}

}  // namespace

std::optional<Image> ImageProperty::Read(const TFLayoutPB::Property& message) const {
    return Deserialized(message.has_imageval(), message.imageval());
}

bool ImageProperty::Write(const Image& value, TFLayoutPB::Property& message) const {
    // The image's own result is passed on, so a failure to serialize it reaches the caller.
    return value.Serialize(message.mutable_imageval());
}

std::optional<Image> ImageProperty::Parse(std::string_view text, const CSSParsingContext& context) const {
    return Parsed(text, context);
}

std::string ImageProperty::Print(const Image& value, const DBFileUser* file) const { return value.GetCSS(file); }

std::string ImageProperty::PrintWeb(const Image& value, const DBFileUser* file) const { return value.GetWebCSS(file); }

std::string ImageProperty::SerializeToOrigCSS(const PropertyValue& value, const DBFileUser* file) const {
    return TextOf(value, [file](const Image& image) { return image.GetOrigCSS(file); });
}

std::string ImageProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser* file, const ObjectType*,
                                             XWPClientType client, bool) const {
    const Image* image = value.GetIf<Image>();
    // The value may be of another kind than an image; it then has no family-specific form, and one
    // declaration serves every client.
    if (!image) return Declaration(SerializeToCSS(value, file));
    return ForFamilies(client, [&](XWPClientType family) { return SerializeToXWPClientCSS(*image, file, family); });
}

std::string ImageProperty::SerializeToXWPClientCSS(const Image& image, const DBFileUser* file,
                                                   XWPClientType client) const {
    return Declaration(image.GetXWPCSS(file, client));
}

// The base class wants a default of the list type, so the single default image is wrapped in a
// list.
BackgroundImageProperty::BackgroundImageProperty(int id, std::string name, const Image& defaultItem)
    : TypedProperty(id, std::move(name), ValueType(defaultItem)) {}

auto BackgroundImageProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    // A repeated field cannot tell an empty list from an absent one. An empty list that was
    // written therefore reads back as no value.
    if (message.backgroundimageval().empty()) return std::nullopt;
    ValueType images;
    for (const TFLayoutPB::Image& stored : message.backgroundimageval()) {
        // One unreadable image discards the whole list. Skipping it would move the later images to
        // other layers, and positions and sizes are matched to images by layer number.
        if (!images.emplace_back().Deserialize(stored)) return std::nullopt;
    }
    return images;
}

bool BackgroundImageProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    for (const Image& image : value) image.Serialize(message.add_backgroundimageval());
    return true;
}

auto BackgroundImageProperty::Parse(std::string_view text, const CSSParsingContext& context) const
    -> std::optional<ValueType> {
    return Parsed(text, context);
}

// Without a file the text is empty, even for a list whose images might need none.
std::string BackgroundImageProperty::Print(const ValueType& value, const DBFileUser* file) const {
    return file ? value.Join(&Image::GetCSS, file) : std::string();
}

std::string BackgroundImageProperty::PrintWeb(const ValueType& value, const DBFileUser* file) const {
    return file ? value.Join(&Image::GetWebCSS, file) : std::string();
}

std::string BackgroundImageProperty::SerializeToOrigCSS(const PropertyValue& value, const DBFileUser* file) const {
    return TextOf(value, [file](const ValueType& images) { return file ? images.Join(&Image::GetOrigCSS, file) : ""; });
}

std::string BackgroundImageProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser* file,
                                                       const ObjectType*, XWPClientType client, bool) const {
    const ValueType* images = value.GetIf<ValueType>();
    // A missing file also leads here, before any image is asked for its browser form.
    if (!images || !file) return Declaration(SerializeToCSS(value, file));
    return ForFamilies(client, [&](XWPClientType family) { return SerializeToXWPClientCSS(*images, file, family); });
}

// The whole list goes into one declaration with the same client for each image, so the syntaxes of
// two families never meet in one value. With two layers and an unknown client, the result is two
// declarations of two images each.
std::string BackgroundImageProperty::SerializeToXWPClientCSS(const ValueType& images, const DBFileUser* file,
                                                             XWPClientType client) const {
    return Declaration(images.Join(&Image::GetXWPCSS, file, client));
}

std::optional<Gradient> GradientProperty::Read(const TFLayoutPB::Property& message) const {
    return Deserialized(message.has_gradientval(), message.gradientval());
}

// Reports success in every case, unlike the single image, whose result depends on its
// serialization.
bool GradientProperty::Write(const Gradient& value, TFLayoutPB::Property& message) const {
    value.Serialize(message.mutable_gradientval());
    return true;
}

}  // namespace TFStyle
