/*
 * Fits a copied look to a field, whose padding lives in the margins of kText. BeforeSanitize
 * removes positions and paddings from the copy before the merge, and TranslatePadding afterwards
 * writes the source's padding into the text margins of the target. The remaining methods are icon
 * helpers for derived strategies.
 */
#include "engine/layout/paste/FieldPasteStyleStrategy.h"

#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/paste/CopiedObjectStyle.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// Whether padding around the field's content would displace an icon or a scroll bar, or add to its text margins.
bool HasNoOuterPadding(const LayoutObject& target) {
    const auto* field = target.As<FieldLayoutObject>();
    return target.GetStyle().GetObjectType() == kFieldEditBox ||
           (field && (field->HasIcon() || field->HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar)));
}

}  // namespace

void FieldPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                             const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearPosition(pasted, kText, states);
    // Height is cleared for the normal state alone, unlike the position above, which goes from
    // each state in the list.
    pasted.Clear(kText, kNormal, kHeight);
    if (!HasNoOuterPadding(target)) return;
    ClearMargin(pasted, kInnerBorder, states);
    ClearPadding(pasted, kInnerBorder, states);
    ClearPadding(pasted, kSelf, states);
}

void FieldPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                               const State* state) {
    // A copy without padding leaves the target's text margins as they are.
    if (!copied.HasPadding()) return;
    // Another field's text margins have come with its style.
    if (copied.GetSourceType()->HasBaseType(kField) && copied.GetSourceType() != &kFieldContainer) return;

    // Both states are made definite: a null one on either side stands for kNormal, so one set of
    // margins is read and one is written.
    const State* from = &OrNormal(copied.GetFromState());
    const State& to = OrNormal(state);
    ObjectStyle& style = target.GetStyle();
    style.SetValue(kText, to, kMarginLeft, copied.GetPaddingLeft(from));
    // Checkbox and radio button sets take the left margin only; their other three margins stay
    // unchanged.
    if (style.GetObjectType() == kFieldCheckboxSet || style.GetObjectType() == kFieldRadioButtonSet) return;
    style.SetValue(kText, to, kMarginRight, copied.GetPaddingRight(from));
    style.SetValue(kText, to, kMarginTop, copied.GetPaddingTop(from));
    style.SetValue(kText, to, kMarginBottom, copied.GetPaddingBottom(from));
}

void FieldPasteStyleStrategy::ClearIconShape(BaseStyle& style, const StateList& states) {
    ClearPosition(style, kIcon, states);
    ClearBorderRadius(style, kIcon, states);
    ClearProperties(style, kIcon, states, {&kHeight, &kWidth});
}

void FieldPasteStyleStrategy::CopyCheckIcon(const BaseStyle& from, BaseStyle& to) {
    CopyProperty(from, to, kIcon, kChecked, kIconType);
    CopyProperty(from, to, kIcon, kChecked, kIconColor);
}

// Writes directly to the target's style, so the clearing of kIconType in Sanitize, which works on
// the pasted copy, does not touch the check mark set here.
void FieldPasteStyleStrategy::PasteSetIcon(const CopiedObjectStyle& copied, LayoutObject& target, const State* state) {
    const BaseStyle& merged = copied.GetMergedStyles();
    for (const State* each : GetLocalStates(merged)) {
        // The left colour decides whether a state takes part: a state without one is skipped, even
        // if it has colours for the other sides.
        if (!merged.IsSet(kIcon, *each, kBorderLeftColor)) continue;
        for (const Property* side : {&kBorderTopColor, &kBorderRightColor, &kBorderBottomColor}) {
            CopyProperty(merged, target.GetStyle(), kIcon, *each, *side);
        }
    }
    if (state) CopyCheckIcon(copied.GetLocalStyles(), target.GetStyle());
}

}  // namespace Zelto
