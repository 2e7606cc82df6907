#include "engine/layout/paste/ExternalPasteStyleStrategy.h"

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

// Drops the copy's text alignment and does not call the base step, so the base's text and
// placeholder clean-up does not run here.
void ExternalPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType*, LayoutObject&, const State*,
                                                const StateList& states) {
    ClearProperties(pasted, kSelf, states, {&kTextAlign});
}

}  // namespace Zelto
