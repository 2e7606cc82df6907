#pragma once

#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/properties/PropertyTable.h"

namespace Zelto {

/// The widths of the four borders of one component of a style, in points.
struct BorderWidths {
    /// A side without a border counts as `absent`.
    explicit BorderWidths(const BaseStyleConverter& component, Coord absent = 0) {
        const auto measure = [&](const TFStyle::BorderStyleProperty& style, const TFStyle::LengthProperty& width) {
            return component.GetValue(style) == TFStyle::BorderStyleValue::kNone ? absent : component.GetValue(width);
        };
        left = measure(TFStyle::kBorderLeftStyle, TFStyle::kBorderLeftWidth);
        top = measure(TFStyle::kBorderTopStyle, TFStyle::kBorderTopWidth);
        right = measure(TFStyle::kBorderRightStyle, TFStyle::kBorderRightWidth);
        bottom = measure(TFStyle::kBorderBottomStyle, TFStyle::kBorderBottomWidth);
    }

    Coord left;
    Coord top;
    Coord right;
    Coord bottom;
};

}  // namespace Zelto
