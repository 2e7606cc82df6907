#pragma once

#include <string>
#include <string_view>

#include "engine/style/values/Keywords.h"

namespace TFStyle {

/// How the pieces of a border image are stretched or tiled.
struct BorderImageRepeat {
    /// False, with `value` unchanged, for a word that is no keyword.
    static bool InitImageRepeatValue(std::string_view word, BorderImageRepeatValue& value);
    static std::string GetCSS(BorderImageRepeatValue value);

    /// Reads one word for both, or two. A failure may have changed `sides`.
    bool InitFromCSS(std::string_view text);
    /// Always both words.
    std::string GetCSS() const;

    bool operator==(const BorderImageRepeat&) const = default;

    BorderImageRepeatValue sides = BorderImageRepeatValue::kStretch;
    BorderImageRepeatValue middle = BorderImageRepeatValue::kStretch;
};

}  // namespace TFStyle
