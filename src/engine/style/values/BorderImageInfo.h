#pragma once

#include <string>
#include <vector>

#include "engine/style/values/Length.h"

namespace TFStyle {

/// The slice, width or outset of a border image.
struct BorderImageInfo {
    BorderImageInfo() = default;
    /// The same length on all four sides.
    BorderImageInfo(const Length& length, bool fillMiddle);

    std::string GetCSS() const;
    std::string GetWebCSS() const;
    std::string GetXWPCSS() const;

    bool operator==(const BorderImageInfo&) const = default;

    bool fill = false;            ///< The middle of the image is drawn too.
    std::vector<Length> lengths;  ///< Top, right, bottom, left; but CSS and stored values may hold any number.
};

/// Completes one to three side lengths to four, the way CSS does.
void FullyPopulateLengthVector(std::vector<Length>& lengths);

}  // namespace TFStyle
