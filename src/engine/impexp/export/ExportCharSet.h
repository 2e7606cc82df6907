#pragma once

#include <cstdint>
#include <string_view>

#include "basekit/core/QuadChar.h"
#include "basekit/text/Encoding.h"

namespace Zelto {

/// The character sets of an export. The numbers are stored, and are not those of an import.
namespace ExportCharSet {
enum Code : uint8_t {
    kWindows = 0,
    kDOS = 1,
    kMacintosh = 2,
    kUnicode = 3,  ///< UTF-16, little-endian.
    kUTF8 = 4,
    kIsoLatin1 = 5,
    kShiftJIS = 6,
    kDefault = 7,  ///< That of the file type.
    kChineseSimplified = 8,
    kChineseTraditional = 9,
    kEUCKR = 10,
};

/// What kDefault stands for.
Code GetDefault(QuadChar fileType);
/// The name that the head of an HTML table gives; empty for a set without one.
std::string_view GetHTMLName(uint8_t code);
}  // namespace ExportCharSet

/// The native encoding for kDefault and for numbers that name no set.
Unicode::Encoding ConvertEncoding(uint8_t charSet);

}  // namespace Zelto
