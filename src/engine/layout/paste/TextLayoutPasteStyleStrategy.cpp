/*
 * Adapts the shared paste to text objects: BeforeSanitize drops the height and box sizing of the
 * text from the pasted style, and TranslatePadding corrects the target's style once the base has
 * written to it.
 */
#include "engine/layout/paste/TextLayoutPasteStyleStrategy.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void TextLayoutPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                                  const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearProperties(pasted, kText, states, {&kHeight, &kBoxSizing});
}

void TextLayoutPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                                    const State* state) {
    PasteStyleStrategy::TranslatePadding(copied, target, state);
    // This must follow the base step, so that no text margin from it remains in the pasted state.
    ClearMargin(target.GetStyle(), kText, {&OrNormal(state)});
}

}  // namespace Zelto
