/*
 * Adds the handling of icons to the paste onto fields: the icon shape is cleared from the pasted
 * style beforehand, and the icon is set in a step of its own after the field's paste is done.
 */
#include "engine/layout/paste/CheckBoxSetPasteStyleStrategy.h"

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void CheckBoxSetPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType,
                                                   LayoutObject& target, const State* state, const StateList& states) {
    FieldPasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearIconShape(pasted, states);
}

void CheckBoxSetPasteStyleStrategy::AfterPaste(const CopiedObjectStyle& copied, LayoutObject& target,
                                               const State* state, const BaseStyle& pasted) {
    FieldPasteStyleStrategy::AfterPaste(copied, target, state, pasted);
    // Works from the copy, not from `pasted`, which has lost its icon shape by now.
    PasteSetIcon(copied, target, state);
}

}  // namespace Zelto
