// What a style says about its fill and its four borders as a whole.

#include <algorithm>
#include <cmath>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

// The loops below treat the four sides alike. Only the top side has a special role, as the one
// that `GetLineColor` reports.
constexpr const ColorProperty* kBorderColors[] = {&kBorderTopColor, &kBorderBottomColor, &kBorderLeftColor,
                                                  &kBorderRightColor};
constexpr const LengthProperty* kBorderWidths[] = {&kBorderTopWidth, &kBorderBottomWidth, &kBorderLeftWidth,
                                                   &kBorderRightWidth};
constexpr const BorderStyleProperty* kBorderStyles[] = {&kBorderTopStyle, &kBorderBottomStyle, &kBorderLeftStyle,
                                                        &kBorderRightStyle};

// The limit itself still counts as transparent, because the test is "greater than": a fill with
// alpha 0.05 does not show, one with 0.2 does.
constexpr float kMaxTransparentAlpha = 0.1f;
constexpr double kMaxLineWidth = 127;

}  // namespace

bool BaseStyle::IsBackgroundTransparent(const Component& component, const State& state) const {
    if (GetValue(component, state, kBackgroundColor).alpha > kMaxTransparentAlpha) return false;
    // The colour has already been found too faint to matter, so the front image decides. An empty
    // list counts as no image.
    const PropertyValueList<Image>& images = GetValue(component, state, kBackgroundImage);
    return images.empty() || images.front().type == ImageType::kNone;
}

// Unlike the background, a border has no tolerance: an alpha just above zero on one side is enough
// to show. Widths and line styles play no part.
bool BaseStyle::IsBorderTransparent(const Component& component, const State& state) const {
    const auto shows = [&](const ColorProperty* side) { return GetValue(component, state, *side).alpha > 0; };
    return std::ranges::none_of(kBorderColors, shows) &&
           GetValue(component, state, kBorderImageSource).type == ImageType::kNone;
}

// Widths of 0, 0.5, 1 and 2.7 have the widest side 2.7 and give 2; four sides of 200 give 127.
double BaseStyle::GetLineWidth(const Component& component, const State& state) const {
    double widest = GetValue(component, state, kBorderTopWidth).value;
    for (const LengthProperty* side : kBorderWidths)
        widest = std::fmax(widest, GetValue(component, state, *side).value);
    // Must come before the truncation, which would turn a width such as 0.5 into 0 and lose the
    // line.
    if (widest > 0 && widest < 1) return LayoutObject::kHairlineWidth;
    return std::trunc(std::fmin(std::abs(widest), kMaxLineWidth));
}

void BaseStyle::SetLineWidth(const Component& component, const State& state, const Length& width) {
    for (const LengthProperty* side : kBorderWidths) {
        // Writing only where the number differs avoids a needless local value on a side that
        // already has that width, which a later normalisation would have to consider.
        if (GetValue(component, state, *side).value != width.value) SetValue(component, state, *side, width);
    }
}

// The top side stands for all four, so where the sides differ the others go unreported.
const Color& BaseStyle::GetLineColor(const Component& component, const State& state) const {
    return GetValue(component, state, kBorderTopColor);
}

void BaseStyle::SetLineColor(const Component& component, const State& state, const Color& color) {
    for (const ColorProperty* side : kBorderColors) {
        // Sides are compared one by one, so after a call on mixed borders just the differing sides
        // have been written.
        if (GetValue(component, state, *side) != color) SetValue(component, state, *side, color);
    }
}

void BaseStyle::SetLineStyle(const Component& component, const State& state, BorderStyleValue style) {
    for (const BorderStyleProperty* side : kBorderStyles) {
        if (GetValue(component, state, *side) != style) SetValue(component, state, *side, style);
    }
}

}  // namespace Zelto
