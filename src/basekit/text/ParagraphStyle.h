#pragma once

#include "basekit/geometry/Coord.h"
#include "basekit/text/Encoding.h"

#include <cstdint>
#include <vector>

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// How a paragraph is set. A style may be partial: its mask tells which attributes it specifies, and a new one
/// specifies nothing. All the numbers here are stored.
struct ParagraphStyle {
    enum class Justification : uint32_t { kLeft = 1, kCenter = 2, kRight = 3, kJustify = 4 };
    enum class SpaceUnits : uint32_t { kLines = 0, kPoints = 1, kCentimeters = 2, kInches = 3 };
    enum class TabType : int32_t { kNone = 0, kLeft = 1, kCenter = 2, kRight = 3, kDecimal = 4 };

    /// One tab stop.
    struct TabInfo {
        double position = 0;
        TabType type = TabType::kLeft;
        unichar fillChar = 0;   ///< 0 for none
        unichar alignChar = 0;  ///< what a decimal tab aligns on; 0 for none

        friend bool operator==(const TabInfo&, const TabInfo&) = default;
    };

    /// The bits of `mask`.
    struct Mask {
        static constexpr uint16_t kLeftMargin = 0x1;
        static constexpr uint16_t kIndent = 0x2;
        static constexpr uint16_t kRightMargin = 0x4;
        static constexpr uint16_t kLineSpacing = 0x8;
        static constexpr uint16_t kSpaceBefore = 0x10;
        static constexpr uint16_t kSpaceAfter = 0x20;
        static constexpr uint16_t kJustification = 0x80;
        static constexpr uint16_t kTabs = 0x100;
        static constexpr uint16_t kDirection = 0x200;
        static constexpr uint16_t kDigitSet = 0x400;
        static constexpr uint16_t kAll = 0x7BF;
    };

    bool Has(uint16_t attributes) const { return (mask & attributes) != 0; }

    // Each of these also sets its bit in the mask.
    void SetLeftMargin(Coord margin);
    void SetIndent(Coord firstLine);
    void SetRightMargin(Coord margin);
    void SetLineSpacing(Coord amount, SpaceUnits units);
    void SetSpaceBefore(Coord amount, SpaceUnits units);
    void SetSpaceAfter(Coord amount, SpaceUnits units);
    void SetJustification(Justification value);
    /// Keeps the stops in the order of their positions; one at the same position is replaced.
    void InsertTab(const TabInfo& tab);

    /// Takes the attributes that `other` specifies.
    void Apply(const ParagraphStyle& other);
    /// Stops specifying the attributes, and gives them their initial values.
    void Unspecify(uint16_t attributes);

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;

    Coord leftMargin;
    Coord indent;  ///< of the first line; may be negative
    Coord rightMargin;
    Coord lineSpacing = Coord::kOne;
    Coord spaceBefore;
    Coord spaceAfter;
    SpaceUnits lineSpacingUnits = SpaceUnits::kLines;
    SpaceUnits spaceBeforeUnits = SpaceUnits::kLines;
    SpaceUnits spaceAfterUnits = SpaceUnits::kLines;
    Justification justification = Justification::kLeft;
    uint32_t direction = 0;  ///< 1 left to right, 2 right to left
    uint32_t digitSet = 0;   ///< 0 Roman, 1 native
    std::vector<TabInfo> tabs;
    uint16_t mask = 0;
};

SwapOStream& operator<<(SwapOStream& out, const ParagraphStyle& style);
SwapIStream& operator>>(SwapIStream& in, ParagraphStyle& style);

}  // namespace Zelto
