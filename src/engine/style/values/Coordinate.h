#pragma once

#include <string>

#include "engine/style/values/Length.h"

namespace TFStyle {

/// A horizontal and a vertical length: a position, a size or the two radii of a corner.
struct Coordinate {
    static constexpr Coordinate Percent(double x, double y) { return {Length::Percent(x), Length::Percent(y)}; }

    /// Reads one length for both, or two with a single space between them. A failure changes nothing.
    bool InitFromCSS(std::string_view text);

    std::string GetCSS() const;
    std::string GetWebCSS() const;
    std::string GetXWPCSS() const;

    void Serialize(TFLayoutPB::Coord* message) const;
    /// False, with nothing changed, unless both lengths are stored. What a stored length lacks reads as 0.
    bool Deserialize(const TFLayoutPB::Coord& message);

    bool operator==(const Coordinate&) const = default;

    Length x;
    Length y;
};

}  // namespace TFStyle
