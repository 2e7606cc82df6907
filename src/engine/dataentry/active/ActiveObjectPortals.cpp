// The active portal and its row, the open popover, and the panels that must show for an object to be seen.

#include "basekit/core/ScopedSetter.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

// Null on either side counts as not lying inside, so callers can pass lookups that found nothing.
bool LiesIn(const LayoutObject* object, const LayoutObject* container) {
    return object && container && object->IsAncestor(container);
}

// Goes by the popover's button, not by the popover: a popover belongs to a portal when its button
// lies there.
bool ButtonLiesIn(const PopoverLayoutObject* popover, const LayoutObject* container) {
    return popover && LiesIn(popover->GetButtonObject(), container);
}

/// Whether the object means nothing without a row of its portal.
bool NeedsPortalRow(const LayoutObject& object) {
    return object.IsButton() || object.GetType() == LayoutObjectType::kField ||
           object.GetType() == LayoutObjectType::kPopover;
}

}  // namespace

/// One call of SetupPortal.
struct ActiveObjectBase::Portals {
    ActiveObjectBase& active;
    PortalLayoutObject& portal;
    // Refers to the caller's variable. ChooseRow and CheckRow write to it, so the caller learns
    // which row was taken.
    int64_t& row;
    bool select;
    TFWindowModel& window = active.mWindow;
    // Initialized while `row` still holds the caller's value, before ChooseRow can fill it in. It
    // must stay declared after `row`.
    const bool rowWasGiven = row != 0;

    bool IsActivePortal() const { return active.mPortalKey == portal.GetKey(); }

    // Settles the row, closes what does not belong, runs the exit trigger and checks the row
    // before the portal state changes. Each of these steps may end the call, and the steps already
    // taken are not undone.
    Error Setup() {
        if (!rowWasGiven) ChooseRow();
        if (Error error = LeaveUnrelatedPopover()) return error;

        // Leaving means that a row is active and either the portal or the row number changes. With
        // row 2 active, asking for row 3 of the same portal leaves it; asking for row 2 again does
        // not.
        const bool leavesRow =
            active.HasPortal() && active.mPortalRow != 0 && (!IsActivePortal() || row != active.GetPortalRow());
        if (leavesRow && RunsExitTrigger(active)) return Error::kDeferredByTrigger;
        // A portal inside a popover can only be worked in while that popover is open.
        if (PopoverLayoutObject* popover = portal.GetOwningPopover()) {
            if (Error error = active.OpenPopover(*popover, 0)) return error;
        }
        if (Error error = CheckRow()) return error;

        // Must be read before Activate, which clears the flag through DropPortalCursor.
        const bool wasSelected = active.mPortalRowSelected;
        // Worked out before Activate, after which IsActivePortal would be true for the new portal
        // as well.
        const bool moved = IsActivePortal() && MoveToRow();
        if (!IsActivePortal()) Activate();
        // When a selection is asked for but no row was found, the flag stays as it is.
        if (!select || row != 0) active.mPortalRowSelected = select;
        // When selecting, a row that was already selected and has not changed needs no redraw.
        // When deselecting, only a row that was selected does.
        if (select ? !wasSelected || leavesRow || moved : wasSelected) active.Invalidate();
        return {};
    }

    // Keeps the row of a portal that is already active. Otherwise a selection may leave the row at
    // 0, unless the object being entered needs one; the remaining cases start at the found set's
    // current row or the portal's initial row.
    void ChooseRow() {
        if (IsActivePortal() && active.mPortalRow != 0) {
            row = active.GetPortalRow();
            return;
        }
        const LayoutObject* entering = active.GetOriginalLayoutObj();
        if (select && !(entering && NeedsPortalRow(*entering))) return;
        row = portal.UseCurrentFoundSet() ? window.GetCursor().GetRowOffset() : portal.GetInitialRow();
    }

    // Does nothing when the portal is already active. An open popover stays if its button lies in
    // the new portal or the portal lies in it, except that one opened from the portal being left
    // closes in either case.
    Error LeaveUnrelatedPopover() {
        const PopoverLayoutObject* popover = active.GetStore().GetActivePopover();
        if (!popover || IsActivePortal()) return {};
        const bool belongsHere = ButtonLiesIn(popover, &portal) || LiesIn(&portal, popover);
        return ButtonLiesIn(popover, active.GetPortalObj()) || !belongsHere ? active.ExitPopover(false) : Error();
    }

    // Accepts rows from the initial row up to the counted last one. With rows 1 to 5, a given row
    // 7 leaves the active portal and returns kRecordMissing, while a selection without a given row
    // goes on with row 0.
    Error CheckRow() {
        const int64_t lastRow = window.GetDataEntryModel().GetPortalRowCount(portal.GetKey(), false);
        if (row >= portal.GetInitialRow() && row <= lastRow) return {};
        if (!rowWasGiven) row = 0;
        if (select && !rowWasGiven) return {};
        const Error error = active.ExitPortal(true);
        return error ? error : Error::kRecordMissing;
    }

    /// Tells whether that is another row.
    bool MoveToRow() {
        // For the current found set GetPortalRow follows the window's cursor, which may have moved
        // already. Comparing mPortalRow too makes sure that the portal's own cursor follows.
        if (row == active.GetPortalRow() && (!active.mUseCurrentFoundSet || row == active.mPortalRow)) return false;
        active.mPortalCursor->Get(row);
        // Rows of the current found set are stored as plain numbers; only related rows can turn
        // into kNewPortalRow.
        active.SetPortalRow(row, active.mUseCurrentFoundSet);
        active.mKind = Kind::kPortal;
        if (rowWasGiven) QueueEnterTrigger();
        return true;
    }

    // The host hears of the exit while the old portal's key and cursor are still in place. The old
    // state is then dropped before the new one is filled in, since dropping it later would clear
    // the new values.
    void Activate() {
        if (active.HasPortal()) active.OnExitPortal();
        active.DropPortalCursor();
        active.mPortalKey = portal.GetKey();
        active.mUseCurrentFoundSet = portal.UseCurrentFoundSet();
        active.mOwner = Owner::kDataEntry;
        if (active.mUseCurrentFoundSet) {
            // The portal works on a clone, so moving through its rows does not move the window's
            // own cursor.
            active.mPortalCursor = window.GetCursor().Clone();
        } else {
            std::shared_ptr<DBRelatedSet> related;
            portal.SetupRelatedSet(related, window.GetRecordCursor());
            active.mPortalCursor = std::make_shared<DBRecordCursor>(related);
        }
        active.mPortalCursor->Get(row);
        // Needs mPortalCursor to be set, because the cursor decides whether the row counts as a
        // new one.
        active.SetPortalRow(row, false);
        active.mKind = Kind::kPortal;
        // Selecting a portal without any row does not count as entering it.
        if (row != 0 || !select) QueueEnterTrigger();
    }

    // Clears the flag that RunsExitTrigger passes, since it concerned the row left before this
    // one.
    void QueueEnterTrigger() {
        window.GetScriptRuntime().ClearTriggerFlags(window, TriggerFlag::kPortalRowLeave);
        window.QueueScriptTrigger(TriggerEvent::kOnObjectEnter, TriggerFlag::kNone, &portal);
    }

    // Static so that ExitPortal can use it without a Portals value. True means that the trigger
    // takes over, and callers must stop with kDeferredByTrigger before they change state.
    static bool RunsExitTrigger(ActiveObjectBase& active) {
        const PortalLayoutObject* portal = active.GetPortalObj();
        return portal &&
               active.mWindow.CallScriptTrigger(TriggerEvent::kOnObjectExit, TriggerFlag::kPortalRowLeave, portal);
    }
};

// A missing portal, one outside the store, or one without rows in the current mode leaves the
// active portal instead. `row` is both input and output, with 0 asking for a row to be chosen.
Error ActiveObjectBase::SetupPortal(PortalLayoutObject* portal, int64_t& row, bool select) {
    const HBAbstractKey entering = GetObjectKey();
    const bool hasRows =
        portal && GetStore().IsMember(*portal) && (mWindow.IsInMode(UserMode::kBrowse) || portal->UseCurrentFoundSet());
    const Error error = hasRows ? Portals{*this, *portal, row, select}.Setup() : ExitPortal(false);
    // Leaving popovers and portals on the way can reset the descriptor. The object being entered
    // is put back, by key alone if it cannot be loaded.
    if (GetObjectKey() != entering && !mDescriptor.Load(GetStore(), entering)) mDescriptor.SetKey(entering);
    return error;
}

// Without a portal this succeeds and does nothing. The exit trigger runs only if a row was active,
// and if it defers, the portal stays active so the exit can be tried again.
Error ActiveObjectBase::ExitPortal(bool exitPopover) {
    if (!HasPortal()) return {};
    if (exitPopover && ButtonLiesIn(GetStore().GetActivePopover(), GetPortalObj())) {
        if (Error error = ExitPopover(false)) return error;
    }
    if (mPortalRow != 0 && Portals::RunsExitTrigger(*this)) return Error::kDeferredByTrigger;

    // Called before the state is dropped, while GetPortalObj still finds the portal being left.
    OnExitPortal();
    DropPortalCursor();
    ResetState(Kind::kRow);
    return {};
}

// mCursor is a plain pointer and may point at the portal's cursor. It is compared and cleared
// before the shared pointers are reset, or it could be left dangling.
void ActiveObjectBase::DropPortalCursor() {
    if (mCursor == mPortalCursor.get()) mCursor = nullptr;
    if (mRelatedCursor == mPortalCursor) mRelatedCursor.reset();
    mPortalCursor.reset();
    mPortalKey = LayoutObject::kNoObjectKey;
    mPortalRow = 0;
    mPortalRowSelected = mUseCurrentFoundSet = false;
}

PortalLayoutObject* ActiveObjectBase::GetPortalObj() const {
    return HasPortal() ? GetStore().Get<PortalLayoutObject>(mPortalKey) : nullptr;
}

// Turns the stored state into a row number. With 4 related rows, the new row is number 5; without
// a cursor the answer is 0. For the current found set the window's cursor decides, not mPortalRow.
int64_t ActiveObjectBase::GetPortalRow() const {
    if (mUseCurrentFoundSet) return mWindow.GetCursor().GetRowOffset();
    if (!mPortalCursor) return 0;
    return IsNewPortalRowSelected() ? mPortalCursor->GetRowCount() + 1 : mPortalCursor->GetRowOffset();
}

// A row past the last related one is stored as kNewPortalRow if records can be created: row 5 of 4
// becomes the new row, row 4 stays 4. `raw` stores the number unchanged.
void ActiveObjectBase::SetPortalRow(int64_t row, bool raw) {
    const bool isNew = !raw && mPortalCursor && mPortalCursor->CanCreateRelated() && mPortalCursor->GetRowCount() < row;
    mPortalRow = isNew ? kNewPortalRow : row;
}

// The stored mark is not enough by itself: the cursor must exist and still allow a related record
// to be created.
bool ActiveObjectBase::IsNewPortalRowSelected() const {
    return mPortalRow == kNewPortalRow && mPortalCursor && mPortalCursor->CanCreateRelated();
}

// Null when no row is active, even if the portal has a cursor.
DBCursor* ActiveObjectBase::GetPortalCursor() const { return mPortalRow != 0 ? mPortalCursor.get() : nullptr; }

DBRecordCursor* ActiveObjectBase::GetPortalRecordCursor() const {
    return dynamic_cast<DBRecordCursor*>(GetPortalCursor());
}

// Both outputs are set to null when there is no portal. The result tells only whether there is a
// portal, not whether it has a sort or a filter.
bool ActiveObjectBase::GetPortalSpecs(const DBSortSpec*& sort, const DBFilterCalc*& filter) const {
    const PortalLayoutObject* portal = GetPortalObj();
    sort = portal ? portal->GetSortSpec() : nullptr;
    filter = portal ? portal->GetFilterCalc() : nullptr;
    return portal != nullptr;
}

int64_t ActiveObjectBase::GetPortalRowCount() const {
    return mWindow.GetDataEntryModel().GetPortalRowCount(mPortalKey, true);
}

// Acts only while the current cursor is the related one and stands on no valid row. If Refresh
// answers false, the cursor is placed again, on the first related row or on the active portal row.
void ActiveObjectBase::RefreshRelated(bool force) {
    if (!mCursor || mCursor != mRelatedCursor.get() || mCursor->IsValidRowKey()) return;
    const std::shared_ptr<DBRelatedSet> related = mCursor->GetRelatedSet();
    if (!related || related->Refresh(force)) return;

    if (mRelatedCursor != mPortalCursor || mPortalRow == 0) {
        mCursor->Get(1);
    } else {
        // kNewPortalRow is a mark, not a position, so it is first turned into a number: with 4
        // rows, 5.
        mCursor->Get(mPortalRow == kNewPortalRow ? GetPortalRow() : mPortalRow);
    }
}

// Changes within the record's own table alias are ignored. Others mark related data as changed
// when they touch the record's relation or something the layout refers to.
void ActiveObjectBase::OnRelationChange(const HBAbstractKey& changedTable, const HBAbstractKey& otherTable) {
    const DBCursor& record = mWindow.GetCursor();
    if (record.IsSameTableAlias(changedTable)) return;
    if (record.IsSameTableAlias(otherTable) || LayoutReferenceList(mWindow.GetLayout()).Reset(changedTable, KNull)) {
        mRelatedDataChanged = true;
    }

    // A refresh evaluates formulas, which may report further changes.
    thread_local bool refreshing = false;
    const std::shared_ptr<DBRelatedSet> related = mPortalCursor ? mPortalCursor->GetRelatedSet() : nullptr;
    if (!related || refreshing) return;
    // Set back on leaving the function, however it is left. Calls made on this thread during the
    // refresh stop at the test above instead of recursing.
    const ScopedSetter<bool> once(refreshing, true);
    related->Refresh();
}

// Opening leaves whatever lies outside the popover first, and shows it only once all of those
// exits have succeeded.
Error ActiveObjectBase::OpenPopover(PopoverLayoutObject& popover, int64_t row) {
    const LayoutObject* button = popover.GetButtonObject();
    // A popover whose button lies in another popover is refused, so popovers do not nest.
    if (button && button->GetOwningPopover()) return Error::kCommandUnavailable;
    // Opening the open popover again does nothing. Outside Find mode, one that belongs to a portal
    // must also be open for the same row: open for row 2 and asked for row 3, it is closed and
    // opened anew.
    if (GetStore().GetActivePopover() == &popover &&
        (mWindow.IsInMode(UserMode::kFind) || !popover.GetOwningPortal() || GetStore().GetActivePopoverRow() == row)) {
        return {};
    }

    if (Error error = ExitPopover(false)) return error;
    if (!mWindow.IsInMode(UserMode::kLayout) && HasObject() && !LiesIn(GetOriginalLayoutObj(), &popover)) {
        // The selection of the portal row is kept across ExitObject, and put back even when the
        // exit fails.
        const bool selected = mPortalRowSelected;
        const Error error = ExitObject(true);
        mPortalRowSelected = selected;
        if (error) return error;
    }
    // The portal stays active if it holds the popover's button, since the popover then works on
    // that portal's row.
    if (GetPortalCursor() && !ButtonLiesIn(&popover, GetPortalObj())) {
        if (Error error = ExitPortal(true)) return error;
    }

    popover.SetVisible(true, row);
    mWindow.QueueScriptTrigger(TriggerEvent::kOnObjectEnter, TriggerFlag::kNone, &popover);
    OnOpenPopover(popover);
    return {};
}

// Leaves from the inside out: the object in the popover, then the portal in it, then the popover.
// An error or a deferring trigger leaves the popover visible.
Error ActiveObjectBase::ExitPopover(bool returnToButton) {
    PopoverLayoutObject* popover = GetStore().GetActivePopover();
    if (!popover) return {};
    // Read while the popover is still open, because the button has to be entered again in this
    // same row.
    const int64_t row = GetStore().GetActivePopoverRow();

    if (LiesIn(GetOriginalLayoutObj(), popover)) {
        if (Error error = ExitObject(true)) return error;
    }
    if (GetPortalCursor() && LiesIn(GetPortalObj(), popover)) {
        if (Error error = ExitPortal(true)) return error;
    }
    if (mWindow.CallScriptTrigger(TriggerEvent::kOnObjectExit, TriggerFlag::kPopoverExit, popover)) {
        return Error::kDeferredByTrigger;
    }
    popover->SetVisible(false);
    OnExitPopover(*popover, true);

    if (!returnToButton || mWindow.IsInMode(UserMode::kLayout)) return {};
    return EnterObject(popover->GetButtonKey(), 0, row, false, nullptr, nullptr, TFStyle::kNormal);
}

// Works outward from the object and calls itself for the nearest hidden holder. An unknown key is
// not an error. Any step may be deferred by a trigger, leaving the panels switched so far as they
// are.
Error ActiveObjectBase::SwitchPanelsAndAdjustPopoversAsNeededToShowObj(const HBAbstractKey& key, int64_t row) {
    LayoutObject* object = GetStore().Get(key);
    if (!object) return {};

    LayoutObject* holder = object;
    // A panel or popover is shown itself; for anything else it is the panel or popover around it
    // that must show.
    if (!object->IsPanel() && !object->As<PopoverLayoutObject>()) {
        holder = object->GetOwningPanelOrPopover();
        const PopoverLayoutObject* open = GetStore().GetActivePopover();
        // An open popover may stay if the object lies in it or if its button lies in the object.
        if (open && !LiesIn(object, open) && !ButtonLiesIn(open, object)) {
            if (Error error = ExitPopover(false)) return error;
        }
    }
    if (!holder) return {};

    auto* popover = holder->As<PopoverLayoutObject>();
    // A popover is reached through its button, so the search for hidden holders starts there.
    const LayoutObject* inner = popover ? popover->GetButtonObject() : holder;
    if (const auto* panel = holder->As<Panel>(); panel && panel->GetParent()) {
        // Asked before anything is switched, so a deferring script still finds the old panel
        // showing.
        if (Error error = FireOnPanelSwitchTrigger(panel->GetParent()->GetKey(), panel->GetKey())) return error;
        if (!panel->IsActivePanel()) {
            const PopoverLayoutObject* open = GetStore().GetActivePopover();
            // The button of such a popover sits on a panel that is about to be hidden, so the
            // popover closes first.
            if (ButtonLiesIn(open, panel->GetParent()) && !LiesIn(open, panel)) {
                if (Error error = ExitPopover(false)) return error;
            }
            DoSwitchPanel(panel->GetKey());
        }
    }

    // Showing the nearest hidden holder shows all those around it.
    while (inner && (inner = inner->GetOwningPanelOrPopover())) {
        const auto* panel = inner->As<Panel>();
        if (panel ? panel->IsActivePanel() : inner->As<PopoverLayoutObject>()->IsVisible()) continue;
        // The holder here is a hidden popover, and one popover cannot be opened from a button
        // inside another.
        if (popover && !panel) return Error::kCommandUnavailable;
        if (Error error = SwitchPanelsAndAdjustPopoversAsNeededToShowObj(inner->GetKey(), row)) return error;
        break;
    }
    return popover ? OpenPopover(*popover, row) : Error();
}

// Returns kDeferredByTrigger if a script has to run before the switch. No panel, the visible
// panel, disallowed triggers and a trigger already fired for this container all let the switch go
// ahead.
Error ActiveObjectBase::FireOnPanelSwitchTrigger(const HBAbstractKey& container, const HBAbstractKey& panel) {
    const auto* control = GetStore().Get<PanelContainerLayoutObject>(container);
    if (!control || panel == LayoutObject::kNoObjectKey || panel == control->GetVisiblePanelKey()) return {};

    ScriptRuntimeBase& runtime = mWindow.GetScriptRuntime();
    if (!runtime.AllowTriggers(mWindow.GetFileUser(), true) || runtime.IsOnPanelSwitchFired(container) ||
        !mWindow.CallScriptTrigger(TriggerEvent::kOnPanelSwitch, TriggerFlag::kNone, control)) {
        return {};
    }
    // The queued trigger keeps the container, the panel showing now and the one asked for, in that
    // order.
    if (TriggerState* queued = runtime.BottomQueuedTriggerState()) {
        queued->SetTriggerPanelKeys(container, control->GetVisiblePanelKey(), panel);
    }
    return Error::kDeferredByTrigger;
}

// Switches without asking a script; callers that need the trigger go through
// FireOnPanelSwitchTrigger first. An unknown key or a panel already showing changes nothing and
// queues no trigger.
Error ActiveObjectBase::DoSwitchPanel(const HBAbstractKey& key) {
    auto* panel = GetStore().Get<Panel>(key);
    PanelContainerLayoutObject* control = panel ? panel->GetPanelContainer() : nullptr;
    if (!control || panel->IsActivePanel()) return {};

    control->SetVisiblePanel(*panel);
    OnSwitchPanel(*panel);
    // Clears the keys stored for a switch, since the switch has now been made.
    if (TriggerState* trigger = mWindow.GetActiveTriggerState()) {
        trigger->SetTriggerPanelKeys(LayoutObject::kNoObjectKey, LayoutObject::kNoObjectKey,
                                     LayoutObject::kNoObjectKey);
    }
    mWindow.QueueScriptTrigger(TriggerEvent::kOnObjectModify, TriggerFlag::kNone, control);
    return {};
}

void ActiveObjectBase::SetSelectedPanelKey(const HBAbstractKey& panel) {
    // Looked up before the key is overwritten. Either panel may be null when OnSelectPanel is
    // called.
    Panel* previous = GetStore().Get<Panel>(mSelectedPanelKey);
    mSelectedPanelKey = panel;
    OnSelectPanel(GetStore().Get<Panel>(panel), previous);
}

}  // namespace Zelto
