#pragma once

#include <array>
#include <cstdint>

#include "datacore/resource/DBResource.h"

namespace Zelto {

/// The animations that a step can play while it changes the layout.
struct LayoutTransitionAnimations {
    enum Animation : int32_t {
        kNone = 0,
        kSlideFromLeft = 1,
        kSlideFromRight = 2,
        kSlideFromBottom = 4,
        kSlideToLeft = 5,
        kSlideToRight = 6,
        kSlideToBottom = 8,
        kFlipFromLeft = 13,
        kFlipFromRight = 14,
        kZoomIn = 17,
        kZoomOut = 18,
        kCrossDissolve = 19,
    };

    struct MenuItem {
        Animation value;
        ResourceId name;
    };

    /// In the order of the editor's list.
    static const std::array<MenuItem, 12> menuItemValuesAndStrIDs;
};

}  // namespace Zelto
