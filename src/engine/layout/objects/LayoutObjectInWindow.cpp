// The questions about an object that only a window can answer.

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/dataentry/display/ObjectCalculations.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

/// A table view draws the objects of its header, footer and navigation parts as any view does, and no others.
bool HideConditionsApply(const TFWindowModel& window, const LayoutObject& object) {
    // In layout mode conditions hide nothing, so every object can be edited.
    if (window.GetUserMode() == UserMode::kLayout) return false;
    if (window.GetViewStyle() != TFLayout::ViewStyle::kTable) return true;
    const PartType part = window.FindOwningViewPartType(object, false);
    return part == PartType::kHeader || part == PartType::kFooter || part == PartType::kTopNavigation ||
           part == PartType::kBottomNavigation;
}

}  // namespace

bool LayoutObject::IsObjectVisibleBasedOnHideCondition(TFWindowModel& window, const DBCursor* record,
                                                       const DBCursor* portalRow, bool withAncestors) const {
    // A panel is judged by the condition of the control that holds it, so the owner stands in for
    // this object from here on.
    const LayoutObject& owner = GetHideConditionOwner();
    if (!HideConditionsApply(window, owner)) return true;

    const auto hides = [&](const LayoutObject& object, int16_t repetition) {
        // The flag is checked first, which spares the evaluation for objects without a condition.
        return object.HasHideCondition() && EvaluateHideCondition(window, object, record, portalRow, repetition);
    };
    const auto* field = owner.As<FieldLayoutObject>();
    // Only a field has a repetition of its own to evaluate for; other objects and the containers
    // use 1.
    if (hides(owner, field ? field->GetFieldSpec().GetRepetition() : 1)) return false;
    if (!withAncestors) return true;
    for (const LayoutObject* container = owner.GetParent(); container; container = container->GetParent()) {
        if (hides(*container, 1)) return false;
        // The row belongs to the portal's contents and the portal itself; containers further out
        // are evaluated without it. For a field in a portal on a tab panel, the field and portal
        // see the row, the panel and tab do not.
        if (container->GetType() == LayoutObjectType::kPortal) portalRow = nullptr;
    }
    return true;
}

HBAbstractKey SegmentedBarLayoutObject::EvaluateActiveSegment(TFWindowModel& window, const DBCursor* record,
                                                              const DBCursor* portalRow) const {
    // The flag decides whether the calculation is in use, so one without the flag is ignored. The
    // local formula keeps hold of the calculation while it is evaluated.
    const Formula formula = HasSegmentedBarFlag(kSegmentedBarFlagActiveSegmentCalc) ? GetActiveSegmentCalc() : nullptr;
    if (!formula) return kNoObjectKey;
    DBData name;
    EvaluateLayoutObjectCalc(name, formula.get(), window, *this, record, portalRow, 1);
    // The result is matched to a segment by name, as text, so a result of another type is
    // converted first.
    return FindSegmentByName(name.GetAsUnistring());
}

}  // namespace Zelto
