/*
 * Works out where the focus goes when a move leaves a portal row, by walking the layout's tab
 * order twice. GetNextPortalObj walks against the direction of travel to see whether the given
 * place ends its row. If it does, GetFirstPortalObj walks in the direction of travel to find the
 * entry place of the adjacent row. Both walks note in mOtherEnterable whether something else could
 * take the focus, which decides whether rows may wrap.
 */
#include "engine/dataentry/model/PortalNavigator.h"

#include "engine/layout/TFLayout.h"
#include "engine/layout/index/TabOrderMgr.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"

namespace Zelto {

using namespace NavigationFlag;

PortalNavigator::PortalNavigator(const DataEntryModel& model, const PortalLayoutObject& portal, uint32_t flags)
    : mModel(model), mPortal(portal), mFlags(flags) {}

// InitPos has to set the starting position for the direction before GetNextPos can step from it.
// Keys for which the store has no object are skipped without ending the walk.
void PortalNavigator::Walk(bool forward, const std::function<bool(const LayoutObject&, int16_t)>& visit) const {
    TabOrderMgr order(mModel.GetLayout(), false);
    HBAbstractKey key = LayoutObject::kNoObjectKey;
    int16_t repetition = 0;
    order.InitPos(key, repetition, forward, Has(kTabOrder));
    while (order.GetNextPos(key, repetition, forward, false, Has(kTabOrder))) {
        const LayoutObject* object = mModel.GetLayout().GetObjectStore().Get(key);
        if (object && !visit(*object, repetition)) return;
    }
}

bool PortalNavigator::IsInPopover(const LayoutObject& object, const PopoverLayoutObject* popover) const {
    // With a null popover this admits just the objects that lie in no popover.
    return Has(kIgnorePopovers) || object.GetOwningPopover() == popover;
}

bool PortalNavigator::CanEnter(const LayoutObject& object, int64_t row, int16_t repetition) const {
    // The entry mode counts only for moves in tab order; other moves ignore it.
    const EntryRules rules{.scriptOverride = Has(kScriptOverride),
                           .allowReadOnly = false,
                           .recordPartsOnly = true,
                           .ignoreEntryMode = !Has(kTabOrder),
                           .fieldsOnly = Has(kFieldsOnly),
                           .activePanelOnly = true};
    return mModel.CanEnterObject(&object, rules, row, repetition);
}

bool PortalNavigator::GetNextPortalObj(int64_t& row, HBAbstractKey& key, int16_t& repetition) {
    // Reset here because GetFirstPortalObj only adds to the flag and relies on what this walk has
    // found.
    mOtherEnterable = false;
    if (mPortal.UseCurrentFoundSet()) return false;

    // Against the direction of travel, the first object of the portal that is met is the last of its row.
    const PopoverLayoutObject* openPopover = mModel.GetLayout().GetObjectStore().GetActivePopover();
    bool isLastOfRow = false;
    Walk(!Has(kForward), [&](const LayoutObject& object, int16_t shown) {
        if (object.GetOwningPortal() != &mPortal || !IsInPopover(object, mPortal.GetOwningPopover())) {
            // Such an object does not belong to the portal's rows, so it is tested with row 0 and
            // repetition 0.
            mOtherEnterable = mOtherEnterable || (IsInPopover(object, openPopover) && CanEnter(object, 0, 0));
            return true;
        }
        // Only fields have repetitions.
        isLastOfRow = object.GetKey() == key && (shown == repetition || !object.As<FieldLayoutObject>());
        // The given place is met before any other enterable object of the portal, so nothing
        // follows it in the row.
        if (isLastOfRow) return false;
        if (!CanEnter(object, row, shown)) return true;
        key = object.GetKey();
        repetition = shown;
        return false;
    });
    return isLastOfRow && GetFirstPortalObj(row, key, repetition);
}

bool PortalNavigator::GetFirstPortalObj(int64_t& row, HBAbstractKey& key, int16_t& repetition) {
    // Travelling backwards, the "next" row is the one before: from row 4 it is row 3.
    const int64_t nextRow = row + (Has(kForward) ? 1 : -1);
    const LayoutObject* first = nullptr;
    int16_t firstRepetition = 0;
    Walk(Has(kForward), [&](const LayoutObject& object, int16_t shown) {
        if (!IsInPopover(object, mPortal.GetOwningPopover())) return true;
        // Tested before the check for the current place, so that a portal with a single enterable
        // object can lead to that same object in the next row.
        if (object.GetOwningPortal() == &mPortal && CanEnter(object, nextRow, shown)) {
            first = &object;
            firstRepetition = shown;
            return false;
        }
        if (object.GetKey() == key && shown == repetition) return false;
        mOtherEnterable = mOtherEnterable || CanEnter(object, row, shown);
        return true;
    });
    if (!first) return false;

    const int64_t firstRow = mPortal.GetInitialRow();
    const int64_t lastRow = mModel.GetPortalRowCount(mPortal.GetKey(), false);
    int64_t target = nextRow;
    if (Has(kTabOrder) && !mOtherEnterable) {
        // With rows 1 to 5, going forward from 5 gives 6 and wraps to 1, and going back from 1
        // gives 0 and wraps to 5. Without wrapping, 6 and 0 fail the range check below and the
        // caller's place stays unchanged.
        target = nextRow < firstRow ? lastRow : nextRow > lastRow ? firstRow : nextRow;
    }
    if (target < firstRow || target > lastRow) return false;

    row = target;
    key = first->GetKey();
    repetition = firstRepetition;
    return true;
}

}  // namespace Zelto
