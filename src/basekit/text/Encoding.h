#pragma once

#include <cstdint>

namespace Zelto {

/// One UTF-16 code unit.
using unichar = char16_t;

namespace Unicode {

/// The byte forms of text. The numbers are stored. None reads or writes a byte order mark.
enum class Encoding : uint32_t {
    kNative = 0,  ///< UTF-8
    kUTF8 = 1,
    kDOS = 2,  ///< code page 437
    kWindows1252 = 3,
    kMacRoman = 4,
    kISO8859_1 = 5,
    kShiftJIS = 6,
    kShiftJISWindows = 7,  ///< code page 932
    kKoreanMac = 8,
    kKoreanWindows = 9,
    kEUCJP = 10,
    kBig5 = 11,
    kBig5Windows = 12,
    kGB18030 = 13,
    kGBKWindows = 14,
    kCyrillicMac = 15,
    kWesternWindows = 16,  ///< code page 1252, as dBase files name it
    kISO8859_5 = 17,
    kCentralEuropeMac = 18,
    kWindows1250 = 19,
    kISO8859_2 = 20,
    kTurkishMac = 21,
    kWindows1254 = 22,
    kISO8859_3 = 23,
    kWindows1251 = 24,
    kWindows1257 = 25,
    kISO8859_4 = 26,
    kISO2022JP = 27,
    kWindows1256 = 28,
    kISO8859_6 = 29,
    kGreekMac = 30,
    kWindows1253 = 31,
    kISO8859_7 = 32,
    kASCII = 33,
    kWindows1255 = 34,
    kISO8859_8 = 35,
    kISO8859_9 = 36,
    kISO8859_15 = 37,
    kUTF16BE = 38,
    kUTF16LE = 39,
    kEUCKR = 40,
    kUTF32LE = 41,
    kUTF32BE = 42,
    kNone = 0xFFFFFFFF,
};

}  // namespace Unicode
}  // namespace Zelto
