#pragma once

#include "basekit/geometry/CoordRect.h"

#include <cstdint>

// The modes, flags and styles of a document window. All the numbers are stored.

namespace Zelto {

enum class UserMode : uint32_t {
    kBrowse = 0,
    kFind = 1,
    kLayout = 2,
    kPreview = 3,
    kPrinting = 4,  ///< Entered and left without any trigger.
};

enum class VisibleState : uint32_t { kShown = 0, kMinimized = 1, kHidden = 2, kStaged = 3 };

using TStateFlags = uint32_t;
namespace WindowFlag {
inline constexpr TStateFlags kSampleData = 0x40;  ///< In layout mode.
inline constexpr TStateFlags kStatusAreaVisible = 0x80;
/// Counts as set only while the layout has no navigation part.
inline constexpr TStateFlags kPageMargins = 0x100;
inline constexpr TStateFlags kExtraToolbar = 0x20000;
inline constexpr TStateFlags kUseSystemFormats = 0x40000;
inline constexpr TStateFlags kFormattingBarVisible = 0x80000;
inline constexpr TStateFlags kHostTransient = 0x100000;
inline constexpr TStateFlags kMaximized = 0x200000;
inline constexpr TStateFlags kInitialized = 0x2000000;
inline constexpr TStateFlags kStatusAreaLocked = 0x4000000;
inline constexpr TStateFlags kZoomLocked = 0x8000000;
inline constexpr TStateFlags kHostDefault = 0x10000000;
inline constexpr TStateFlags kFormattingBarForbidden = 0x40000000;

inline constexpr TStateFlags kDefault = kHostDefault | kInitialized | kStatusAreaVisible;
inline constexpr TStateFlags kNeverStored = kHostTransient | kStatusAreaLocked | kZoomLocked | kFormattingBarForbidden;
}  // namespace WindowFlag

using TExtendedStateFlags = uint64_t;
namespace WindowExtendedFlag {
inline constexpr TExtendedStateFlags kMenubarVisible = 0x1;
inline constexpr TExtendedStateFlags kMenubarLocked = 0x2;  ///< Never stored.
}  // namespace WindowExtendedFlag

/// Flags that end with the window.
namespace WindowVolatileFlag {
inline constexpr uint32_t kAlwaysSampleData = 0x1;
}  // namespace WindowVolatileFlag

using DocWndAdvancedStyle = uint32_t;
namespace WindowStyle {
inline constexpr DocWndAdvancedStyle kDocument = 0x2;
inline constexpr DocWndAdvancedStyle kDialog = 0x4;  ///< Modal.
inline constexpr DocWndAdvancedStyle kCard = 0x10;
inline constexpr DocWndAdvancedStyle kFloating = 0x100;
inline constexpr DocWndAdvancedStyle kResize = 0x200;
inline constexpr DocWndAdvancedStyle kMenuBar = 0x400;
inline constexpr DocWndAdvancedStyle kClose = 0x10000;
inline constexpr DocWndAdvancedStyle kMinimize = 0x20000;
inline constexpr DocWndAdvancedStyle kMaximize = 0x40000;
inline constexpr DocWndAdvancedStyle kDimParentWindow = 0x100000;
inline constexpr DocWndAdvancedStyle kToolbars = 0x200000;
/// The status area follows kToolbars, and not the stored state.
inline constexpr DocWndAdvancedStyle kToolbarsFromStyle = 0x40000000;

inline constexpr DocWndAdvancedStyle kDefault =
    kDocument | kResize | kMenuBar | kClose | kMinimize | kMaximize | kDimParentWindow | kToolbars;
}  // namespace WindowStyle

/// How a card window is placed over its parent.
struct CardWindowOptions {
    enum GivenPart : uint32_t { kHeightGiven = 0x1, kWidthGiven = 0x2, kTopGiven = 0x4, kLeftGiven = 0x8 };
    enum SizeFromLayout : uint32_t { kWidthFromLayout = 0x1, kHeightFromLayout = 0x2 };

    /// WindowStyle::kDimParentWindow or 0.
    uint32_t dimParent = 0;
    /// GivenPart bits: the card position option.
    uint32_t givenParts = 0;
    uint32_t sizesFromLayout = 0;
    bool layoutShowsRuler = false;
    CoordRect layoutRect;
};

}  // namespace Zelto
