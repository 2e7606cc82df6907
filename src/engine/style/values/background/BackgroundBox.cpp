/*
 * Converts a background box to and from its CSS keyword; a word that is no keyword leaves the
 * value unchanged.
 */
#include "engine/style/values/background/BackgroundBox.h"

namespace TFStyle {

bool BackgroundBox::InitFromCSS(std::string_view text) {
    const auto keyword = ParseKeyword<BackgroundBoxValue>(text);
    if (keyword) value = *keyword;
    return keyword.has_value();
}

std::string BackgroundBox::GetCSS() const { return std::string(KeywordOf(value)); }

}  // namespace TFStyle
