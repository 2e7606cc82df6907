/*
 * Carries the column selection of a table view across a rebuild. SaveSelection adds the fields of
 * the selected columns to a list without duplicates, and RestoreSelection looks up the field of
 * each new column in it. An index into the same list marks the field that had the focus, which the
 * getters read.
 */
#include "engine/layout/tableview/SelectedFieldList.h"

#include <algorithm>

#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"

namespace Zelto {
namespace {

template <class Visit>
void ForEachColumn(const TFLayout& layout, Visit visit) {
    LayoutObjectList columns;
    TableLayoutBuilder::BuildColumnIndexList(layout, columns);
    for (LayoutObject* object : columns) {
        if (auto* column = object->As<FieldLayoutObject>()) visit(*column);
    }
}

}  // namespace

// Copies the field first, since the caller may pass a reference into mFields, whose elements
// std::erase moves while it compares.
void SelectedFieldList::ClearSelection(const DBFieldSpec& field) { std::erase(mFields, DBFieldSpec(field)); }

void SelectedFieldList::SaveSelection(const TFLayout& layout, const HBAbstractKey& focus) {
    ForEachColumn(layout, [&](const FieldLayoutObject& column) {
        if (!column.IsSelected()) return;
        const auto index = static_cast<uint32_t>(std::ranges::find(mFields, column.GetFieldSpec()) - mFields.begin());
        // A new field's index is the old size, which push_back makes valid: after two fields, the
        // third gets 2.
        if (index == mFields.size()) mFields.push_back(column.GetFieldSpec());
        if (column.GetKey() == focus) mSelectedIndex = index;
    });
}

void SelectedFieldList::RestoreSelection(TFLayout& layout) const {
    if (mFields.empty()) return;
    ForEachColumn(layout, [this](FieldLayoutObject& column) {
        column.Select(std::ranges::find(mFields, column.GetFieldSpec()) != mFields.end());
    });
}

bool SelectedFieldList::GetSelectedFieldSpec(DBFieldSpec& field) const {
    if (mSelectedIndex >= mFields.size()) return false;
    field = mFields[mSelectedIndex];
    return true;
}

HBAbstractKey SelectedFieldList::GetSelectedFieldSpecKey() const {
    DBFieldSpec field;
    return GetSelectedFieldSpec(field) ? field.GetFieldSpecKey() : KNull;
}

}  // namespace Zelto
