#pragma once

#include <string>
#include <string_view>

#include "engine/style/values/Coordinate.h"

namespace TFStyle {

/// Where a background image, or an end of a gradient, lies: a pair of keywords or an explicit coordinate.
struct BackgroundPosition {
    static constexpr BackgroundPosition At(const Coordinate& coord) {
        return {coord, BackgroundPositionValue::kExplicit};
    }

    /// Reads two keywords, the horizontal one first, or two lengths. A failure may have changed `coord`.
    bool InitFromCSS(std::string_view text);

    std::string GetCSS() const;
    std::string GetWebCSS() const;

    /// `coord`, or the percentages that the keywords stand for.
    operator Coordinate() const;

    void Serialize(TFLayoutPB::BackgroundPosition* message) const;
    /// False, with nothing changed, unless the code and both lengths are stored.
    bool Deserialize(const TFLayoutPB::BackgroundPosition& message);

    bool operator==(const BackgroundPosition&) const = default;

    Coordinate coord;  ///< Kept and stored also with keywords.
    BackgroundPositionValue positionValue = BackgroundPositionValue::kUnset;
};

}  // namespace TFStyle
