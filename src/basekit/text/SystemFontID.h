#pragma once

#include <cstdint>

namespace Zelto {

/// A font of a file's font catalog.
using FontID = uint16_t;
inline constexpr FontID kNoFont = 0;

/// How a font is known to the system.
struct SystemFontID {
    /// The characters that a font covers. The numbers are stored.
    enum class CodeSet : uint32_t {
        kRoman = 0,
        kGreek = 1,
        kCyrillic = 2,
        kCentralEurope = 3,
        kShiftJIS = 4,
        kTraditionalChinese = 5,
        kSimplifiedChinese = 6,
        kOEM = 7,
        kSymbol = 8,
        kNative = 9,
        kOther = 10,
        kKorean = 11,
        kDingbats = 12,
        kTurkish = 13,
        kPostScriptName = 254,  ///< not a code set: the font is named by its PostScript name
    };
};

}  // namespace Zelto
