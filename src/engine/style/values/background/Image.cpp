#include "engine/style/values/background/Image.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/properties/PropertyValue.h"
#include "engine/style/properties/PropertyValueList.h"

namespace TFStyle {

// TODO(style): the CSS bodies, once the picture library is there

void Image::ProcessImages(const Zelto::PropertyValue& value, ImageFunctor& functor) {
    const auto process = [&functor](const Image& image) {
        if (image.type == ImageType::kPicture) functor(image);
    };
    if (const auto* image = value.GetIf<Image>()) process(*image);
    if (const auto* images = value.GetIf<PropertyValueList<Image>>()) std::ranges::for_each(*images, process);
}

bool Image::Serialize(TFLayoutPB::Image* message) const {
    message->set_type(static_cast<int>(type));
    switch (type) {
        case ImageType::kNone: return true;
        case ImageType::kGradient: gradient.Serialize(message->mutable_gradient()); return true;
        case ImageType::kPicture: message->set_librarykey(libraryKey.GetSerialKeyValue()); return true;
    }
    return false;
}

bool Image::Deserialize(const TFLayoutPB::Image& message) {
    if (message.has_type()) type = ImageType{message.type()};
    if (message.has_gradient()) gradient.Deserialize(message.gradient());
    if (message.has_librarykey()) libraryKey.SetSerialKeyValue(message.librarykey());
    return message.has_type() || message.has_gradient() || message.has_librarykey();
}

}  // namespace TFStyle
