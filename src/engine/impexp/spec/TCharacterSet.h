#pragma once

#include <cstdint>

namespace Zelto {

/// The character set of an import's source. The numbers are stored, and are not those of exports.
enum class TCharacterSet : uint8_t {
    kWindows = 0,
    kDOS = 1,
    kMacintosh = 2,
    kUnicode = 3,
    kUnicodeBE = 4,
    kUTF8 = 5,
    kShiftJIS = 6,
    kChineseSimplified = 7,
    kChineseTraditional = 8,
    kEUCKR = 9,
};

}  // namespace Zelto
