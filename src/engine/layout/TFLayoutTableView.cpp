// The switch between a layout's own parts and objects and those of its table view.

#include "engine/layout/TFLayout.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"

namespace Zelto {

void TFLayout::SetLoadTableLayout(bool on) {
    if (on == mLoadTableLayout) return;
    // The order matters: an open layout is saved and unloaded while the switch still names the
    // content in memory, and only then does the switch change.
    if (IsOpen()) SaveLayout();
    UnloadLayout();
    mLoadTableLayout = on;
}

// For the table view, a missing node is built on demand. The layout is switched to the table view,
// rebuilt and switched back, which unloads its contents if it was not in that view before.
// Pointers to loaded objects do not survive that.
bool TFLayout::GrabLayoutPos(HBPosition& position, bool tableView) const {
    if (!tableView) return SetupNodePos(position);
    if (GetDataPos(position, KFormat, false)) return true;
    if (!Exists()) return false;

    // The table view is derived, so making it changes nothing that a reader could tell.
    auto& layout = const_cast<TFLayout&>(*this);
    const bool wasShown = mLoadTableLayout;
    layout.SetLoadTableLayout(true);
    TableLayoutBuilder::Rebuild(layout);
    layout.SetLoadTableLayout(wasShown);
    return GetDataPos(position, KFormat, false);
}

// A table view that is loaded counts even before it has a stored node.
bool TFLayout::HasTableLayout() const { return (mLoadTableLayout && IsLoaded()) || GetDataPos().Exists(KFormat); }

void TFLayout::DeleteTableLayout() {
    // Leaving the table view can save the layout, so the node is deleted after that.
    SetLoadTableLayout(false);
    GetDataPos().Delete(KFormat);
}

void TFLayout::ReorderTableColumns(const HBAbstractKey& target, bool before) {
    if (mLoadTableLayout) TableLayoutBuilder::ReorderColumns(*this, target, before);
}

void TFLayout::ResizeTableColumns(Coord width, const HBAbstractKey& column) {
    if (mLoadTableLayout) TableLayoutBuilder::ResizeColumns(*this, width, column);
}

// Like the other column methods, this does nothing unless the table view is switched on.
void TFLayout::RebuildTableView(bool markArranged, const std::vector<DBFieldSpec>* fields) {
    if (mLoadTableLayout) TableLayoutBuilder::RebuildTableView(*this, markArranged, fields);
}

void TFLayout::AddEmptyColumn() {
    if (!mLoadTableLayout) return;
    TableLayoutBuilder::AddColumn(*this, DBFieldSpec(), nullptr, true, TableLayoutBuilder::kFillerWidth);
}

}  // namespace Zelto
