#pragma once

#include <string>

namespace TFStyle {

/// The PostScript name, by which a browser finds the font, of a well-known family; empty for any other. The case of
/// ASCII letters does not matter.
std::string GetPostScriptFontName(std::string family);

}  // namespace TFStyle
