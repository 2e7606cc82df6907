/*
 * Extends the shared cleanup of a pasted style for portals: after the base step, the margin and
 * the padding of the inner border are dropped in the given states.
 */
#include "engine/layout/paste/PortalPasteStyleStrategy.h"

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void PortalPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                              const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearMargin(pasted, kInnerBorder, states);
    ClearPadding(pasted, kInnerBorder, states);
}

}  // namespace Zelto
