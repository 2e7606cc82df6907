#pragma once

#include <cstdint>

#include "basekit/geometry/CoordRect.h"
#include "engine/style/metrics/BaseStyleConverter.h"

namespace Zelto {

/// Measures how far an object's content lies inside its bounds: the borders, margins and paddings of the object, its
/// inner border and its text. In a run of repetitions the outer border stands only at the ends, and the repeat border
/// between two repetitions. Percentages count as 0. The style must outlive the metrics.
class StyleMetrics {
public:
    /// `repetitions` is positive for a run from top to bottom and negative for one from left to right; `repetition`
    /// counts from 1.
    StyleMetrics(const IStyle& style, std::int16_t repetitions, std::int16_t repetition, const TFStyle::State& state,
                 bool withoutPadding = false, bool withoutText = false);

    bool HasOuterTopBorder() const { return HasBorder(mSelf, Side::kTop); }
    bool HasOuterRightBorder() const { return HasBorder(mSelf, Side::kRight); }
    bool HasOuterBottomBorder() const { return HasBorder(mSelf, Side::kBottom); }
    bool HasOuterLeftBorder() const { return HasBorder(mSelf, Side::kLeft); }
    bool HasInnerTopBorder() const { return HasBorder(mInnerBorder, Side::kTop); }
    bool HasInnerRightBorder() const { return HasBorder(mInnerBorder, Side::kRight); }
    bool HasInnerBottomBorder() const { return HasBorder(mInnerBorder, Side::kBottom); }
    bool HasInnerLeftBorder() const { return HasBorder(mInnerBorder, Side::kLeft); }
    /// The bottom side decides for the right one too.
    bool HasRepeatBorder() const { return HasBorder(mRepeatBorder, Side::kBottom); }

    // The sum of the paddings and the margins.
    Coord GetPaddingTop() const { return GetPadding(Side::kTop); }
    Coord GetPaddingRight() const { return GetPadding(Side::kRight); }
    Coord GetPaddingBottom() const { return GetPadding(Side::kBottom); }
    Coord GetPaddingLeft() const { return GetPadding(Side::kLeft); }

    // That sum with the borders. Each flag has its border count one point at least, even where there is none.
    Coord GetContentOffsetTop(bool reserveOuter = false, bool reserveInner = false) const;
    Coord GetContentOffsetRight(bool reserveOuter = false, bool reserveInner = false) const;
    Coord GetContentOffsetBottom(bool reserveOuter = false, bool reserveInner = false) const;
    Coord GetContentOffsetLeft(bool reserveOuter = false, bool reserveInner = false) const;

    CoordRect GetContentRectForObjectBounds(const CoordRect& bounds) const;

private:
    enum class Side { kTop, kRight, kBottom, kLeft };

    /// 0 where there is no border.
    static Coord GetBorderWidth(const BaseStyleConverter& component, Side side);
    static bool HasBorder(const BaseStyleConverter& component, Side side);
    bool IsOuterEdge(Side side) const;
    Coord GetOuterPart(Side side) const;
    Coord GetPadding(Side side) const;
    Coord GetContentOffset(Side side, bool reserveOuter, bool reserveInner) const;

    std::int16_t mRepetitions;
    std::int16_t mRepetition;
    BaseStyleConverter mSelf;
    BaseStyleConverter mInnerBorder;
    BaseStyleConverter mText;
    BaseStyleConverter mRepeatBorder;
    bool mWithoutPadding;
    bool mWithoutText;
};

}  // namespace Zelto
