/*
 * Splits a pasted style between a tab panel and its parent, the tab control. BeforeSanitize sends
 * the text properties to the control, turns font-relative tab padding into points and rounds the
 * front tab like the source. TranslatePadding then puts the copied padding on the tabs' inner
 * border.
 */
#include "engine/layout/paste/TabPasteStyleStrategy.h"

#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

void ConvertEmToPt(BaseStyle& style, const Component& component, const State& state, const LengthProperty& property,
                   const Length& fontSize) {
    // Unset values are left alone. With a font size of 12 pt, a padding of 0.5 em becomes 6 pt.
    if (style.IsSet(component, state, property)) style.Value(component, state, property).ConvertEmToPt(fontSize);
}

/// The font size goes to the tab control, so lengths that depend on it are fixed first.
void FixTabPadding(BaseStyle& pasted, const PasteStyleStrategy::StateList& states) {
    // Without a font size of its own in the normal state, the pasted style gives no base for the
    // conversion, and the lengths stay as they are.
    if (!pasted.IsSet(kSelf, kNormal, kFontSize)) return;
    const Length fontSize = pasted.GetValue(kSelf, kNormal, kFontSize);
    for (const State* state : states) {
        for (const LengthProperty* side : {&kPaddingTop, &kPaddingRight, &kPaddingBottom, &kPaddingLeft}) {
            ConvertEmToPt(pasted, kTabInnerBorder, *state, *side, fontSize);
        }
    }
}

void GiveCornerToFrontTab(BaseStyle& pasted, const Property& corner, const Property& tabCorner) {
    // A source without a radius for this corner leaves the tab's corner untouched. Otherwise both
    // checked states get it, so the front tab keeps its shape with the focus.
    const SharedPropertyValue radius = pasted.FindLocalValue(kSelf, kNormal, corner);
    if (!radius) return;
    for (const State* state : {&kChecked, &kCheckedFocus}) pasted.SetValueBase(kSelf, *state, tabCorner, *radius);
}

}  // namespace

void TabPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                           const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    EnsureBorder(pasted);
    pasted.Clear(kSelf, kNormal, kTategaki);
    ClearMargin(pasted, kText, states);
    ClearPadding(pasted, kInnerBorder, states);

    if (LayoutObject* control = target.GetParent()) {
        for (const Property* property : GetTextLookProperties()) {
            CopyProperty(pasted, control->GetStyle(), kSelf, OrNormal(state), *property);
        }
        // The alignment is copied for the normal state, whichever state is being pasted.
        CopyProperty(pasted, control->GetStyle(), kSelf, kNormal, kTextAlign);
    }
    FixTabPadding(pasted, states);

    // A style from another tab panel brings its own tab corners, which the lines below would
    // overwrite.
    if (sourceType == &kTabPanel) return;
    GiveCornerToFrontTab(pasted, kBorderTopLeftRadius, kTabTopLeftRadius);
    GiveCornerToFrontTab(pasted, kBorderTopRightRadius, kTabTopRightRadius);
    // The corners were set on kSelf, so they survive this clearing.
    if (sourceType == &kDotControl) pasted.ClearAllExceptComponent(kSelf);
}

void TabPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                             const State* state) {
    // The padding goes to kTabInnerBorder, not to kInnerBorder, whose padding BeforeSanitize
    // clears.
    PastePadding(copied, target, kTabInnerBorder, state);
}

}  // namespace Zelto
