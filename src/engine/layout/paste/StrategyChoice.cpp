// Which strategy pastes a style onto each kind of object.

#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/paste/CheckBoxSetPasteStyleStrategy.h"
#include "engine/layout/paste/ContainerPasteStyleStrategy.h"
#include "engine/layout/paste/DotPasteStyleStrategy.h"
#include "engine/layout/paste/DropdownListPasteStyleStrategy.h"
#include "engine/layout/paste/ExternalPasteStyleStrategy.h"
#include "engine/layout/paste/PopoverPasteStyleStrategy.h"
#include "engine/layout/paste/PortalPasteStyleStrategy.h"
#include "engine/layout/paste/RadioButtonSetPasteStyleStrategy.h"
#include "engine/layout/paste/SegmentPasteStyleStrategy.h"
#include "engine/layout/paste/ShapePasteStyleStrategy.h"
#include "engine/layout/paste/TabPasteStyleStrategy.h"
#include "engine/layout/paste/TextLayoutPasteStyleStrategy.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

// Hands the caller a new strategy that it owns. The copied style has no name here or in the
// functions below, so the choice depends on the target alone, whatever is being pasted.
std::unique_ptr<PasteStyleStrategy> LayoutPart::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<PasteStyleStrategy>();
}

// The plain paste, for layout objects whose class does not choose a strategy of its own.
std::unique_ptr<PasteStyleStrategy> LayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<PasteStyleStrategy>();
}

// FieldLayoutObject returns the same strategy for kTextBox, so a change to it affects both
// classes.
std::unique_ptr<PasteStyleStrategy> TextLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<TextLayoutPasteStyleStrategy>();
}

// One strategy serves all shapes; it tells lines and ovals from the rest by the target's type when
// it runs.
std::unique_ptr<PasteStyleStrategy> ShapeLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<ShapePasteStyleStrategy>();
}

std::unique_ptr<PasteStyleStrategy> ExternalLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<ExternalPasteStyleStrategy>();
}

// The padding step of this strategy is empty, so copied padding does not reach the portal through
// it.
std::unique_ptr<PasteStyleStrategy> PortalLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<PortalPasteStyleStrategy>();
}

// The choice belongs to the panel, not to the tab control. The strategy finds the control as the
// panel's parent and passes the text look on to it.
std::unique_ptr<PasteStyleStrategy> TabLayoutObject::Panel::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<TabPasteStyleStrategy>();
}

std::unique_ptr<PasteStyleStrategy> DotLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<DotPasteStyleStrategy>();
}

// The padding step of this strategy casts its target to PopoverLayoutObject and does nothing for
// another class, so the two belong together.
std::unique_ptr<PasteStyleStrategy> PopoverLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    return std::make_unique<PopoverPasteStyleStrategy>();
}

// A segment and a single button share this class, so the object is asked at each call. The segment
// strategy reaches beyond its target to the other segments of the bar.
std::unique_ptr<PasteStyleStrategy> ButtonLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    if (IsSegment()) return std::make_unique<SegmentPasteStyleStrategy>();
    return std::make_unique<ButtonPasteStyleStrategy>();
}

std::unique_ptr<PasteStyleStrategy> FieldLayoutObject::GetPasteStyleStrategy(const CopiedObjectStyle&) const {
    // One class stands for many kinds of field, so the object type in its style picks the
    // strategy.
    const TFStyle::ObjectType& type = GetStyle().GetObjectType();
    if (type == TFStyle::kFieldDropDownList || type == TFStyle::kFieldDropDownCalendar) {
        return std::make_unique<DropdownListPasteStyleStrategy>();
    }
    if (type == TFStyle::kFieldCheckboxSet) return std::make_unique<CheckBoxSetPasteStyleStrategy>();
    // This one derives from FieldPasteStyleStrategy, so a change to the default below reaches
    // radio button sets too.
    if (type == TFStyle::kFieldRadioButtonSet) return std::make_unique<RadioButtonSetPasteStyleStrategy>();
    if (type == TFStyle::kTextBox) return std::make_unique<TextLayoutPasteStyleStrategy>();
    if (type == TFStyle::kFieldContainer) return std::make_unique<ContainerPasteStyleStrategy>();
    // A field type without a test above ends here, including one that is added later.
    return std::make_unique<FieldPasteStyleStrategy>();
}

}  // namespace Zelto
