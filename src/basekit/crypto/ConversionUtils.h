#pragma once

// Bytes as text. Bytes travel in a `std::string`.

#include <cstddef>
#include <string>
#include <string_view>

#include "basekit/text/unistring.h"

namespace Zelto::ConversionUtils {

/// Padded Base64 on one line. The URL-safe form has "-" and "_" for "+" and "/".
std::string ConvertToBase64(std::string_view bytes, bool urlSafe = false);
unistring ConvertToBase64(const void* bytes, size_t length, bool urlSafe);

/// Reads either alphabet, padded or not, and skips white space. False, with no bytes, for anything else.
bool ConvertFromBase64(std::string_view text, std::string& bytes);
bool ConvertFromBase64(const unistring& text, std::string& bytes);

/// Two upper-case digits for each byte.
std::string ConvertToHex(std::string_view bytes);
/// Reads pairs of digits of either case. False, with no bytes, for anything else.
bool ConvertFromHex(std::string_view text, std::string& bytes);

}  // namespace Zelto::ConversionUtils
