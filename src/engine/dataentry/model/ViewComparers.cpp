/*
 * Decides which layout objects count as searchable or visible in a window, for visitors and field
 * searches that call these filters object by object. The cheap tests on the object itself come
 * before those that need the window's parts or view.
 */
#include "engine/dataentry/model/ViewComparers.h"

#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

bool QuickFindComparer::ShouldIncludeObject(const LayoutObject& object) const {
    const auto* searchable = object.As<IQuickFind>();
    if (!searchable || !TypeLayoutObjectVisitor::ShouldIncludeObject(object) || !searchable->IsEnabledForQuickFind() ||
        object.IsHiddenColumn()) {
        return false;
    }
    // Form view needs no test of parts; in the other views the object's part must be in view, and
    // an object without a part is left out.
    if (mWindow.GetViewStyle() == TFLayout::ViewStyle::kForm) return true;

    LayoutPartListIter parts = mWindow.GetLayout().GetPartList();
    LayoutPart* part = nullptr;
    object.FindPart(parts, part);
    return part && mWindow.PartInView(*part, mWindow.GetLayout(), mWindow.GetViewStyle(), true);
}

bool ViewComparer::ShouldIncludeObject(const LayoutObject& object) const {
    if (!ActivePanelLayoutObjectVisitor::ShouldIncludeObject(object)) return false;
    const auto* text = object.As<ITextFlags>();
    // A text counts only if it is flagged as containing symbols; an object without text flags must
    // be a field.
    const bool showsData =
        text ? text->HasTextFlag(ITextFlags::kTextFlagHasSymbols) : object.GetType() == LayoutObjectType::kField;
    const PopoverLayoutObject* popover = object.GetOwningPopover();
    return showsData && (!popover || popover->IsVisible()) &&
           DataEntryView::ObjectInView(object, mLayout, &mWindow, true, true, true, false);
}

bool FieldsInViewComparer::ObjectInView(const LayoutObject& object) const {
    // Passes on whether there are records, where ViewComparer passes a fixed true.
    return DataEntryView::ObjectInView(object, mLayout, &mWindow, mHasRecords, false, false, true);
}

}  // namespace Zelto
