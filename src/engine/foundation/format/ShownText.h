#pragma once

#include <string_view>

#include "basekit/locale/Locale.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

class DBData;
class DBFileUser;

// What the formatters share.
namespace ApplyFormat {

/// What stands for a value that is not valid.
inline constexpr std::u16string_view kInvalidText = u"?";

/// The system's locale or the file's.
Locale DisplayLocale(const DBFileUser& fileUser, bool useSystemFormats);

/// Rewrites the value as it would be typed in that locale.
void ShowAsEntered(const DBFileUser& fileUser, DBData& value, DBDataType type, bool useSystemFormats);

/// Replaces the value's text, all of which gets the style of the first character of the old one.
void ShowText(DBData& value, std::u16string_view text, Locale locale, DBDataType type);

}  // namespace ApplyFormat
}  // namespace Zelto
