#include "engine/style/values/BorderImageRepeat.h"

#include "engine/style/values/CSSText.h"

namespace TFStyle {

bool BorderImageRepeat::InitImageRepeatValue(std::string_view word, BorderImageRepeatValue& value) {
    const auto keyword = ParseKeyword<BorderImageRepeatValue>(word);
    if (keyword) value = *keyword;
    return keyword.has_value();
}

std::string BorderImageRepeat::GetCSS(BorderImageRepeatValue value) { return std::string(KeywordOf(value)); }

bool BorderImageRepeat::InitFromCSS(std::string_view text) {
    const std::vector<std::string_view> words = SplitCSS(text);
    return words.size() <= 2 && InitImageRepeatValue(words.front(), sides) &&
           InitImageRepeatValue(words.back(), middle);
}

std::string BorderImageRepeat::GetCSS() const { return GetCSS(sides) + ' ' + GetCSS(middle); }

}  // namespace TFStyle
