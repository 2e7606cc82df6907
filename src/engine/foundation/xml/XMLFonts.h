#pragma once

#include <string_view>

#include "basekit/text/SystemFontID.h"

namespace Zelto {

inline constexpr std::u16string_view kTFXML_font_family = u"font-family";
inline constexpr std::u16string_view kTFXML_codeset = u"codeset";
inline constexpr std::u16string_view kTFXML_fontID = u"fontID";
inline constexpr std::u16string_view kTFXML_postscript = u"postscript";
inline constexpr std::u16string_view kTFXML_DefaultFont = u"Arial";

/// The name of a code set in XML. Turkish, and any number that is no code set, is written as "Other".
std::u16string_view MapCodeSetToChar(SystemFontID::CodeSet codeSet);
/// Compares exactly. "Symbol", and any text that is no name, reads as `kOther`.
SystemFontID::CodeSet MapCharToCodeSet(std::u16string_view name);

}  // namespace Zelto
