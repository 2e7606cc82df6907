#include "engine/style/properties/FontFamilyProperty.h"

namespace TFStyle {

// TODO(style): the CSS bodies, once the font catalog is there

std::optional<FontFamily> FontFamilyProperty::Read(const TFLayoutPB::Property& message) const {
    const std::optional<int> id = ReadInt(message);
    return id ? std::optional(FontFamily(static_cast<std::uint16_t>(*id))) : std::nullopt;
}

bool FontFamilyProperty::Write(const FontFamily& value, TFLayoutPB::Property& message) const {
    return WriteInt(value.GetFontId(), message);
}

std::string FontFamilyProperty::SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                                  const ObjectType*, XWPClientType, bool) const {
    return Declaration(SerializeToCSS(value, file));
}

}  // namespace TFStyle
