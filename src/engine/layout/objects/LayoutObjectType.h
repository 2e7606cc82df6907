#pragma once

#include <cstdint>

namespace Zelto {

/// The kind of a layout object. The numbers are stored.
enum class LayoutObjectType : uint8_t {
    kNone = 0,  ///< A store's root, and the placeholder for a kind that this version does not know.
    kField = 1,
    kText = 2,
    kGraphic = 3,
    kLine = 4,
    kRect = 5,
    kRoundedRect = 6,
    kOval = 7,
    kGroup = 8,
    kPortal = 9,
    kButton = 10,
    kTab = 11,
    kTabPanel = 12,
    kExternal = 13,
    kPopoverButton = 14,
    kPopover = 15,
    kDot = 16,  ///< A slide control.
    kDotPanel = 17,
    kSegmentedBar = 18,  ///< A button bar.
};

constexpr bool IsShapeType(LayoutObjectType type) {
    return type >= LayoutObjectType::kLine && type <= LayoutObjectType::kOval;
}

constexpr bool IsButtonType(LayoutObjectType type) {
    return type == LayoutObjectType::kButton || type == LayoutObjectType::kPopoverButton;
}

}  // namespace Zelto
