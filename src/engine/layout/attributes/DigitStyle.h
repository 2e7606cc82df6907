#pragma once

#include <cstdint>

namespace Zelto {

/// The characters in which a display format writes digits. The numbers are stored.
enum class DigitStyle : uint8_t {
    kASCII = 0,
    kFullWidth = 1,
    kKanji = 2,
    kFormalKanji = 3,
    kKanjiWithUnits = 4,  ///< Dates and times only: with the characters for ten, hundred and thousand.
};

/// What fills a part of a date or a time up to two characters. The numbers are stored.
enum class PadStyle : uint8_t { kNone = 0, kZero = 1, kSpace = 2 };

}  // namespace Zelto
