/*
 * Adds up what lies between an object's bounds and its content, one side at a time. The public
 * offsets go through `GetContentOffset`, which joins the paddings and margins, the outer or repeat
 * border from `GetOuterPart`, and the borders of the inner border and the text. The constructor
 * fixes the style, the state and the place in the run; the methods just read them, so they can be
 * called in any order.
 */
#include "engine/style/metrics/StyleMetrics.h"

#include <algorithm>
#include <cstdlib>

namespace Zelto {

using namespace TFStyle;

namespace {

struct SideProperties {
    const BorderStyleProperty& borderStyle;
    const LengthProperty& borderWidth;
    const LengthProperty& margin;
    const LengthProperty& padding;
};

/// In the order of `StyleMetrics::Side`.
constexpr SideProperties kSides[] = {
    {kBorderTopStyle, kBorderTopWidth, kMarginTop, kPaddingTop},
    {kBorderRightStyle, kBorderRightWidth, kMarginRight, kPaddingRight},
    {kBorderBottomStyle, kBorderBottomWidth, kMarginBottom, kPaddingBottom},
    {kBorderLeftStyle, kBorderLeftWidth, kMarginLeft, kPaddingLeft},
};

// The parameter is `auto` because `Side` is private to the class and cannot be named here. Its
// value is the index, so the enum and the table must change together.
const SideProperties& PropertiesOf(auto side) { return kSides[static_cast<int>(side)]; }

}  // namespace

// The converters keep references to the style and the state, so both must live as long as this
// object.
StyleMetrics::StyleMetrics(const IStyle& style, std::int16_t repetitions, std::int16_t repetition, const State& state,
                           bool withoutPadding, bool withoutText)
    : mRepetitions(repetitions),
      mRepetition(repetition),
      mSelf(style, kSelf, state),
      mInnerBorder(style, kInnerBorder, state),
      mText(style, kText, state),
      mRepeatBorder(style, kRepeatBorder, state),
      mWithoutPadding(withoutPadding),
      mWithoutText(withoutText) {}

Coord StyleMetrics::GetContentOffsetTop(bool reserveOuter, bool reserveInner) const {
    return GetContentOffset(Side::kTop, reserveOuter, reserveInner);
}

Coord StyleMetrics::GetContentOffsetRight(bool reserveOuter, bool reserveInner) const {
    return GetContentOffset(Side::kRight, reserveOuter, reserveInner);
}

Coord StyleMetrics::GetContentOffsetBottom(bool reserveOuter, bool reserveInner) const {
    return GetContentOffset(Side::kBottom, reserveOuter, reserveInner);
}

Coord StyleMetrics::GetContentOffsetLeft(bool reserveOuter, bool reserveInner) const {
    return GetContentOffset(Side::kLeft, reserveOuter, reserveInner);
}

CoordRect StyleMetrics::GetContentRectForObjectBounds(const CoordRect& bounds) const {
    return CoordRect(bounds).Inset(GetContentOffsetLeft(), GetContentOffsetTop(), GetContentOffsetRight(),
                                   GetContentOffsetBottom());
}

// A width can be set while the style is none; it then counts as 0.
Coord StyleMetrics::GetBorderWidth(const BaseStyleConverter& component, Side side) {
    if (component.GetValue(PropertiesOf(side).borderStyle) == BorderStyleValue::kNone) return 0;
    return component.GetValue(PropertiesOf(side).borderWidth);
}

bool StyleMetrics::HasBorder(const BaseStyleConverter& component, Side side) {
    return !GetBorderWidth(component, side).IsZero();
}

// Negating the count for left and right makes it positive when the run goes that way. With 3
// repetitions downwards, the top is outer at repetition 1 and the bottom at 3, while left and
// right see -3 and are outer in every repetition.
bool StyleMetrics::IsOuterEdge(Side side) const {
    const int alongAxis = side == Side::kTop || side == Side::kBottom ? mRepetitions : -mRepetitions;
    const int outermost = side == Side::kTop || side == Side::kLeft ? 1 : alongAxis;
    return alongAxis <= 1 || mRepetition == outermost;
}

// Between two repetitions the repeat border is charged to the bottom or right side of the earlier
// one, so the later one does not count it again.
Coord StyleMetrics::GetOuterPart(Side side) const {
    if (IsOuterEdge(side) && HasBorder(mSelf, side)) return GetBorderWidth(mSelf, side);

    const bool trailing = side == Side::kBottom || side == Side::kRight;
    if (trailing && mRepetition < std::abs(mRepetitions) && HasRepeatBorder()) {
        return mRepeatBorder.GetValue(PropertiesOf(side).borderWidth);
    }
    return 0;
}

Coord StyleMetrics::GetPadding(Side side) const {
    if (mWithoutPadding) return 0;
    const auto around = [side](const BaseStyleConverter& component) {
        return component.GetValue(PropertiesOf(side).margin) + component.GetValue(PropertiesOf(side).padding);
    };
    return around(mSelf) + around(mInnerBorder) + (mWithoutText ? Coord::kZero : around(mText));
}

// With paddings of 4, no outer border, an inner one of 2 and none on the text, the result is 6, or
// 7 with `reserveOuter`. `reserveInner` changes nothing here, as 2 is already more than one point.
Coord StyleMetrics::GetContentOffset(Side side, bool reserveOuter, bool reserveInner) const {
    const auto reserved = [](Coord width, bool reserve) { return reserve ? std::max(width, Coord::kOne) : width; };
    return GetPadding(side) + reserved(GetOuterPart(side), reserveOuter) +
           reserved(GetBorderWidth(mInnerBorder, side), reserveInner) +
           (mWithoutText ? Coord::kZero : GetBorderWidth(mText, side));
}

}  // namespace Zelto
