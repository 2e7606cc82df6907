// Questions about what the objects of a layout show.

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {
namespace {

/// Passes the objects in sight that can show a field.
class AppendToFieldLayoutObjectVisitor : public ActivePanelLayoutObjectVisitor {
public:
    // Narrows the base visitor's choice. An object passes if it is a field or if its text is
    // flagged as having symbols, and an object inside a popover also needs that popover to be
    // visible.
    bool ShouldIncludeObject(const LayoutObject& object) const override {
        if (!ActivePanelLayoutObjectVisitor::ShouldIncludeObject(object)) return false;
        const auto* text = object.As<ITextFlags>();
        const bool merges = text && text->HasTextFlag(ITextFlags::kTextFlagHasSymbols);
        if (object.GetType() != LayoutObjectType::kField && !merges) return false;
        const PopoverLayoutObject* popover = object.GetOwningPopover();
        return !popover || popover->IsVisible();
    }
};

bool ShowsSummaryField(const LayoutObject* object) {
    const auto* field = object->As<FieldLayoutObject>();
    return field && field->GetField().GetFieldDefinition().IsSummary();
}

}  // namespace

size_t TFLayout::GetSelectedCount() const { return GetObjectStore().GetSelectedCount(); }

// The order of the operands matters: the flag is read only after the layout has loaded, and a
// failed load answers false.
bool TFLayout::HasFoundSetPortal() const { return LoadLayout().IsOK() && mHasFoundSetPortal; }

bool TFLayout::HasFieldsEnabledForQuickFind() const {
    return std::ranges::any_of(GetObjectStore().GetRoot().GetPreorderList(), [](const LayoutObject* object) {
        const auto* searchable = object->As<IQuickFind>();
        return searchable && searchable->IsEnabledForQuickFind();
    });
}

// Appends to what the caller already has in the list. Fields with less than read access are left
// out, and without keepRepetitions a spec for repetition 3 goes in as repetition 1.
void TFLayout::AppendToFieldList(std::vector<DBFieldSpec>& fields, bool keepRepetitions) const {
    const auto objects = GetObjectStore().GetRoot().GetPreorderFilteredList(AppendToFieldLayoutObjectVisitor());
    for (const auto& [field, object] : LayoutObjectList::GetFieldSpecsFromList(objects)) {
        if (DBField(GetFileUser(), field).GetAccessLevel() < DBAccessLevel::kReadOnly) continue;
        fields.push_back(keepRepetitions ? field : field.WithRepetition(1));
    }
}

bool TFLayout::CanRemoteSort() const {
    // Only a host sorts on its side; a local file sorts its records itself.
    if (!GetFileUser().IsHosted()) return false;
    RemoteSort answer = mRemoteSort;
    // The objects are walked only while the answer is unknown, and one summary field is enough for
    // kNotAllowed. The host test above is made on each call and is not part of the kept answer.
    if (answer == RemoteSort::kUnknown) {
        const bool summarizes = std::ranges::any_of(GetObjectStore().GetRoot().GetPreorderList(), ShowsSummaryField);
        mRemoteSort = answer = summarizes ? RemoteSort::kNotAllowed : RemoteSort::kAllowed;
    }
    return answer == RemoteSort::kAllowed;
}

}  // namespace Zelto
