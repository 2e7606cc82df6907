#pragma once

#include <cstdint>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class TFLayout;

/// The selected columns of a table view by their fields, which outlast a rebuild as the objects do not.
class SelectedFieldList {
public:
    auto begin() const { return mFields.begin(); }
    auto end() const { return mFields.end(); }

    void ClearList() { *this = {}; }
    /// Takes one field out.
    void ClearSelection(const DBFieldSpec& field);

    /// Adds the layout's selected columns. `focus` is the key of the one that has the focus.
    void SaveSelection(const TFLayout& layout, const HBAbstractKey& focus);
    /// Selects exactly the listed columns, unless the list is empty.
    void RestoreSelection(TFLayout& layout) const;

    /// The field that had the focus. False, leaving `field` alone, when there is none.
    bool GetSelectedFieldSpec(DBFieldSpec& field) const;
    /// Its DBFieldSpec::GetFieldSpecKey; else KNull.
    HBAbstractKey GetSelectedFieldSpecKey() const;

private:
    std::vector<DBFieldSpec> mFields;
    uint32_t mSelectedIndex = 0;
};

}  // namespace Zelto
