#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/style/values/Color.h"

namespace TFStyle {

/// The colour of an outline, or the wish to invert what lies under it.
struct OutlineColor {
    enum class Mode : std::int32_t { kInvert = 1, kColor = 2 };

    bool InitFromCSS(std::string_view text);
    std::string GetCSS() const;

    bool operator==(const OutlineColor&) const = default;

    Color color;
    Mode mode = Mode::kInvert;
};

}  // namespace TFStyle
