#pragma once

#include <string>
#include <string_view>

#include "engine/style/values/Length.h"

namespace TFStyle {

/// The vertical alignment of inline content: a keyword or a length.
struct VerticalAlign {
    /// A failure changes nothing.
    bool InitFromCSS(std::string_view text);
    std::string GetCSS() const;

    bool operator==(const VerticalAlign&) const = default;

    Length length;  ///< Counts for `VerticalAlignValue::kLength`.
    VerticalAlignValue value = VerticalAlignValue::kBaseline;
};

}  // namespace TFStyle
