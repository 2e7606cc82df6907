#pragma once

#include <string>
#include <string_view>

#include "engine/style/values/Coordinate.h"

namespace TFStyle {

/// The size of a background image: a keyword, or a width and a height.
struct BackgroundSize {
    /// Reads a keyword, one length for both sides, or two lengths. A failure changes nothing.
    bool InitFromCSS(std::string_view text);

    std::string GetCSS() const;
    std::string GetWebCSS() const;

    void Serialize(TFLayoutPB::BackgroundSize* message) const;
    /// False, with nothing changed, unless the code and both lengths are stored.
    bool Deserialize(const TFLayoutPB::BackgroundSize& message);

    /// Compares the codes and, unless they are "auto", the numbers; never the units.
    bool operator==(const BackgroundSize& other) const;

    Coordinate coord;
    BackgroundSizeValue sizeValue = BackgroundSizeValue::kUnset;
};

}  // namespace TFStyle
