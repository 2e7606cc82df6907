/*
 * Cleans a copied style before it goes onto a popover, and spreads the copied padding over the
 * popover's parts. BeforeSanitize changes the pasted style after the shared cleanup, while
 * TranslatePadding writes straight into the target's style and the popover itself.
 */
#include "engine/layout/paste/PopoverPasteStyleStrategy.h"

#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/paste/CopiedObjectStyle.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void PopoverPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                               const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    EnsureBorder(pasted);
    ClearPadding(pasted, kInnerBorder, states);
    // A null source type also counts as something other than a popover, so the text height is
    // dropped then too.
    if (sourceType != &kPopover) ClearProperties(pasted, kText, states, {&kHeight});
    ClearUnchosenAlignment(pasted, sourceType, states);
}

void PopoverPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                                 const State* state) {
    auto* popover = target.As<PopoverLayoutObject>();
    if (!popover || !copied.HasPadding()) return;
    const State* from = &OrNormal(copied.GetFromState());
    const State& to = OrNormal(state);
    ObjectStyle& style = target.GetStyle();
    // Both components get the same left and right values; the bottom below goes to the contents
    // alone.
    for (const Component* component : {&kText, &kContents}) {
        style.SetValue(*component, to, kLeft, copied.GetPaddingLeft(from));
        style.SetValue(*component, to, kRight, copied.GetPaddingRight(from));
    }
    // The top is not set as a style value here: it is converted and handed to the popover as a
    // plain number.
    const Coord top = BaseStyleConverter(copied.GetMergedStyles(), kSelf, to).Convert(copied.GetPaddingTop(from), kTop);
    popover->SetPaddingTop(top.AsDouble(), to);
    style.SetValue(kContents, to, kBottom, copied.GetPaddingBottom(from));
}

}  // namespace Zelto
