#pragma once

#include <string>
#include <string_view>

#include "engine/style/values/Keywords.h"

namespace TFStyle {

/// The box in which a background layer is placed, or to which it is clipped.
struct BackgroundBox {
    bool InitFromCSS(std::string_view text);
    std::string GetCSS() const;

    bool operator==(const BackgroundBox&) const = default;

    BackgroundBoxValue value = BackgroundBoxValue::kPaddingBox;
};

}  // namespace TFStyle
