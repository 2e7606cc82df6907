#pragma once

#include <cstdint>

namespace Zelto {

/// The bits of a layout object's stored flag word. Those without a name are carried unchanged.
namespace ObjectFlag {
inline constexpr uint32_t kHasConditionalFormatting = 0x1;
inline constexpr uint32_t kLocked = 0x2;
inline constexpr uint32_t kHasHideCondition = 0x4;
inline constexpr uint32_t kTabOrderOmitted = 0x8;
inline constexpr uint32_t kSlidesUp = 0x10;
inline constexpr uint32_t kSlidesLeft = 0x20;
inline constexpr uint32_t kSlideShrinksPart = 0x40;           ///< With kSlidesUp: the part gives up the room too.
inline constexpr uint32_t kSlidesUpByDirectlyAbove = 0x8000;  ///< With kSlidesUp: only by what is right above it.
inline constexpr uint32_t kHideInFindMode = 0x100;            ///< The hide condition is evaluated in find mode too.
inline constexpr uint32_t kHasTooltip = 0x4000;

// The direction of a line from its first point.
inline constexpr uint32_t kLineRunsRight = 0x1000;
inline constexpr uint32_t kLineRunsDown = 0x2000;

// The objects of a table view.
inline constexpr uint32_t kTableColumn = 0x80;
inline constexpr uint32_t kHiddenColumn = 0x1000;
inline constexpr uint32_t kUserAddedColumn = 0x2000;
inline constexpr uint32_t kSummaryCell = 0x200000;
inline constexpr uint32_t kFillerColumn = 0x4000000;
inline constexpr uint32_t kNotOnSourcePart = 0x8000000;

// The state of editing and display.
inline constexpr uint32_t kOutsideRecordParts = 0x20000;
inline constexpr uint32_t kScrollReset = 0x40000;
inline constexpr uint32_t kHostMark = 0x80000;
inline constexpr uint32_t kScrollResetForced = 0x100000;
inline constexpr uint32_t kSelected = 0x400000;
inline constexpr uint32_t kDeleted = 0x800000;  ///< Waits to be purged from its store.
/// What does not travel through the clipboard.
inline constexpr uint32_t InternalFlagSet =
    kOutsideRecordParts | kScrollReset | kHostMark | kScrollResetForced | kSelected | kDeleted;

// The edges of the view that the object keeps its distance to.
inline constexpr uint32_t kAnchorLeft = 0x10000000;
inline constexpr uint32_t kAnchorTop = 0x20000000;
inline constexpr uint32_t kAnchorRight = 0x40000000;
inline constexpr uint32_t kAnchorBottom = 0x80000000;
inline constexpr uint32_t kHorizontalAnchors = kAnchorLeft | kAnchorRight;
inline constexpr uint32_t kVerticalAnchors = kAnchorTop | kAnchorBottom;
inline constexpr uint32_t kAllAnchors = kHorizontalAnchors | kVerticalAnchors;
inline constexpr uint32_t kDefaultAnchors = kAnchorLeft | kAnchorTop;
}  // namespace ObjectFlag

/// The bits of a layout object that are never stored.
namespace VolatileFlag {
inline constexpr uint32_t kDisplayMode = 0x1;  ///< GetBounds and SetBounds address the display bounds.
inline constexpr uint32_t kSortedAscending = 0x8;
inline constexpr uint32_t kSortedDescending = 0x10;
}  // namespace VolatileFlag

/// `word` with `bits` set or cleared.
template <class Word>
constexpr Word WithBits(Word word, uint32_t bits, bool on) {
    return static_cast<Word>(on ? word | bits : word & ~bits);
}

}  // namespace Zelto
