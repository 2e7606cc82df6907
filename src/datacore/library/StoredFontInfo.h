#pragma once

#include "basekit/text/SystemFontID.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// Describes one font of a file, in the form in which it travels to another file.
struct StoredFontInfo {
    FontID fontID = kNoFont;
    unistring name;  ///< Of the family.
    SystemFontID::CodeSet codeset = SystemFontID::CodeSet::kRoman;
    unistring postscript;
};

}  // namespace Zelto
