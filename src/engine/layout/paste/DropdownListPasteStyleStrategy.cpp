/*
 * Fits a copied look to a drop-down target by running the general field clean-up and then, unless
 * the source is itself a kFieldDropDownList, dropping the copy's icon position, corners and size.
 */
#include "engine/layout/paste/DropdownListPasteStyleStrategy.h"

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void DropdownListPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType,
                                                    LayoutObject& target, const State* state, const StateList& states) {
    FieldPasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    if (sourceType != &kFieldDropDownList) ClearIconShape(pasted, states);
}

}  // namespace Zelto
