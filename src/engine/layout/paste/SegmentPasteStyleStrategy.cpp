/*
 * Pastes a style onto one segment and then onto its siblings, so that the whole bar looks alike.
 * The cleanup is that of a button, with the box shadow of the segment itself dropped as well.
 */
#include "engine/layout/paste/SegmentPasteStyleStrategy.h"

#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

void SegmentPasteStyleStrategy::PasteStyle(ImageMemoryManager& images, const DBFileUser& file,
                                           const CopiedObjectStyle& copied, LayoutObject& target, const State* state) {
    PasteStyleStrategy::PasteStyle(images, file, copied, target, state);
    const ContainerLayoutObject* bar = target.GetParent();
    if (!bar || !bar->IsSegmentedBar()) return;
    for (LayoutObject* segment : *bar) {
        // The call names the base class on purpose: the virtual PasteStyle would walk the bar
        // again for each sibling and never end. The target is skipped because it was pasted above.
        if (segment != &target) PasteStyleStrategy::PasteStyle(images, file, copied, *segment, state);
    }
}

void SegmentPasteStyleStrategy::BeforeSanitize(BaseStyle& pasted, const ObjectType* sourceType, LayoutObject& target,
                                               const State* state, const StateList& states) {
    ButtonPasteStyleStrategy::BeforeSanitize(pasted, sourceType, target, state, states);
    ClearProperties(pasted, kSelf, states, {&kBoxShadow});
}

}  // namespace Zelto
