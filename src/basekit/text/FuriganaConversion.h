#pragma once

#include "basekit/text/unistring.h"

#include <cstdint>
#include <string_view>

namespace Zelto {

/// The script in which the reading of a Japanese text is kept. The numbers are stored.
enum class FuriganaMode : uint8_t {
    kAsEntered = 0,
    kHiragana = 1,
    kFullWidthKatakana = 2,
    kFullWidthRoman = 3,
    kHalfWidthKatakana = 4,
    kHalfWidthRoman = 5,
};

/// A reading, typed in kana, in that script. Kanji stay as they are.
unistring FuriganaConversion(std::u16string_view reading, FuriganaMode mode);

}  // namespace Zelto
