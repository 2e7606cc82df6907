#pragma once

#include "basekit/text/SystemFontID.h"
#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/FontFamily.h"

namespace TFStyle {

/// The CSS keyword of a character set; empty when it has none.
std::string OutputCodesetForCSS(Zelto::SystemFontID::CodeSet codeSet);

/// The font. CSS names it as "Name" or "-tf-font-family(Name,character set or PostScript name)", which is looked up
/// in the file's font catalog; a font that is not there has no CSS.
class FontFamilyProperty final : public TypedProperty<FontFamily> {
public:
    using TypedProperty::TypedProperty;

    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    std::optional<FontFamily> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const FontFamily& value, TFLayoutPB::Property& message) const override;
    std::optional<FontFamily> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    std::string Print(const FontFamily& value, const Zelto::DBFileUser* file) const override;
};

}  // namespace TFStyle
