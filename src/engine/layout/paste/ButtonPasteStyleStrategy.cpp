/*
 * Fits a copied look to a button, whose space around the label is kept as padding of the inner
 * border and not as margin of the text. The margins are carried over before the pasted style is
 * sanitized, and the margin of the text is cleared on the target once the padding has been
 * translated.
 */
#include "engine/layout/paste/ButtonPasteStyleStrategy.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void ButtonPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                              const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    // Each state has its own values, so all four sides are carried over state by state.
    for (const State* each : states) {
        ShiftStyle(pasted, kText, *each, kMarginTop, kInnerBorder, *each, kPaddingTop);
        ShiftStyle(pasted, kText, *each, kMarginRight, kInnerBorder, *each, kPaddingRight);
        ShiftStyle(pasted, kText, *each, kMarginBottom, kInnerBorder, *each, kPaddingBottom);
        ShiftStyle(pasted, kText, *each, kMarginLeft, kInnerBorder, *each, kPaddingLeft);
    }
    ClearProperties(pasted, kText, states, {&kHeight, &kBoxSizing});
    ClearUnchosenAlignment(pasted, sourceType, states);
}

void ButtonPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                                const State* state) {
    PasteStyleStrategy::TranslatePadding(copied, target, state);
    // Runs after the base class, and touches one state only; a null state means the normal one.
    ClearMargin(target.GetStyle(), kText, {&OrNormal(state)});
}

}  // namespace Zelto
