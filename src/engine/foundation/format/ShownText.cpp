/*
 * Puts finished text, or the value's own entered form, into a value, and chooses between the
 * system's locale and the file's.
 */
#include "engine/foundation/format/ShownText.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto::ApplyFormat {

Locale DisplayLocale(const DBFileUser& fileUser, bool useSystemFormats) {
    return useSystemFormats ? Locale() : fileUser.GetLocale();
}

void ShowAsEntered(const DBFileUser& fileUser, DBData& value, DBDataType type, bool useSystemFormats) {
    value.Translate(useSystemFormats ? nullptr : &fileUser, type);
}

void ShowText(DBData& value, std::u16string_view text, Locale locale, DBDataType type) {
    // Must be read before SetAsText replaces the text it belongs to.
    const CharacterStyle style = value.GetAsText().GetCharacterRuns().FindRun(0).style;
    value.SetAsText(text, locale, type);
    if (style != CharacterStyle()) value->SetStyle(style, Text::StyleOption::kAdd);
}

}  // namespace Zelto::ApplyFormat
