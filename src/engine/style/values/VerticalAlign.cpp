/*
 * Reads and prints a vertical alignment: text is tried as a keyword first, and as a length only if
 * no keyword matches.
 */
#include "engine/style/values/VerticalAlign.h"

namespace TFStyle {

bool VerticalAlign::InitFromCSS(std::string_view text) {
    const auto keyword = ParseKeyword<VerticalAlignValue>(text);
    if (!keyword && !length.InitFromCSS(text)) return false;
    value = keyword.value_or(VerticalAlignValue::kLength);
    return true;
}

std::string VerticalAlign::GetCSS() const {
    return value == VerticalAlignValue::kLength ? length.GetCSS() : std::string(KeywordOf(value));
}

}  // namespace TFStyle
