/*
 * Fits a copied look to a dot control, which keeps its padding as positions of kContents and
 * kDotContainer instead of as kInnerBorder padding. BeforeSanitize strips values from the copy
 * ahead of the merge. TranslatePadding runs after it, from AfterPaste, and writes straight into
 * the target when the copy's type is not compatible.
 */
#include "engine/layout/paste/DotPasteStyleStrategy.h"

#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/paste/CopiedObjectStyle.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void DotPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                           const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearPadding(pasted, kInnerBorder, states);
    for (const State* each : states) {
        // Without a target state, kSelf keeps just its normal values: a kSelf value that the copy
        // holds for kChecked is dropped here, while those of other components are left alone.
        if (!state && !each->IsNormal()) pasted.ClearAllPropertiesForComponentState(kSelf, *each);
    }
    if (sourceType == &kPortal) ClearPosition(pasted, kContents, states);
}

void DotPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                             const State* state) {
    auto* control = target.As<DotLayoutObject>();
    if (!control || !copied.HasPadding()) return;
    const State* from = &OrNormal(copied.GetFromState());
    const State& to = OrNormal(state);
    ObjectStyle& style = target.GetStyle();
    for (const Component* component : {&kDotContainer, &kContents}) {
        style.SetValue(*component, to, kLeft, copied.GetPaddingLeft(from));
        style.SetValue(*component, to, kRight, copied.GetPaddingRight(from));
    }
    style.SetValue(kContents, to, kTop, copied.GetPaddingTop(from));
    // The bottom is set through the control, which takes a plain number, so the length is first
    // converted with the help of the copy's merged styles.
    const BaseStyleConverter converter(copied.GetMergedStyles(), kSelf, to);
    control->SetPaddingBottom(converter.Convert(copied.GetPaddingBottom(from), kBottom).AsDouble(), to);
}

}  // namespace Zelto
