/*
 * Calls the padding translation of PasteStyleStrategy directly, stepping over that of
 * FieldPasteStyleStrategy, the immediate base class.
 */
#include "engine/layout/paste/ContainerPasteStyleStrategy.h"

namespace Zelto {

using namespace TFStyle;

void ContainerPasteStyleStrategy::TranslatePadding(const CopiedObjectStyle& copied, LayoutObject& target,
                                                   const State* state) {
    PasteStyleStrategy::TranslatePadding(copied, target, state);
}

}  // namespace Zelto
