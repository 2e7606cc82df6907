/*
 * Extends the shared cleanup for shapes. The type of the target decides, not that of the source: a
 * kLine or kShapeOval target also gets EnsureBorder, and other shapes keep the result of the base
 * step.
 */
#include "engine/layout/paste/ShapePasteStyleStrategy.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void ShapePasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                             const State* state, const StateList& states) {
    PasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    const ObjectType& type = target.GetStyle().GetObjectType();
    if (type == kLine || type == kShapeOval) EnsureBorder(pasted);
}

}  // namespace Zelto
