// Finding the object to enter next, and the rows that a portal offers.

#include "basekit/core/ScopedSetter.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/model/PortalNavigator.h"
#include "engine/dataentry/model/ViewComparers.h"
#include "engine/layout/index/TabOrderMgr.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ActiveObjectState.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {

using namespace NavigationFlag;

namespace {

/// Whether every panel around the object, and around the button of its popover, is showing.
bool IsOnActivePanels(const LayoutObject& object) {
    for (const LayoutObject* holder = object.GetOwningPanelOrPopover(); holder;) {
        if (const auto* popover = holder->As<PopoverLayoutObject>()) {
            holder = popover->GetButtonObject();
        } else if (!holder->As<PanelContainerLayoutObject::Panel>()->IsActivePanel()) {
            return false;
        }
        if (holder) holder = holder->GetOwningPanelOrPopover();
    }
    return true;
}

/// The next object after `start`, which may be null, that can be entered in that portal row.
const LayoutObject* WalkOrder(const DataEntryModel& model, const LayoutObject* start, int16_t& repetition, int64_t row,
                              uint32_t flags) {
    const LayoutObjectStore& store = model.GetLayout().GetObjectStore();
    const PopoverLayoutObject* popover = store.GetActivePopover();
    const bool forward = flags & kForward;
    const bool tabOrder = flags & kTabOrder;

    TabOrderMgr order(model.GetLayout(), false);
    HBAbstractKey key = start ? start->GetKey() : LayoutObject::kNoObjectKey;
    order.InitPos(key, repetition, forward, tabOrder);
    std::pair circleMark(key, repetition);
    const bool startsOutsideRecord =
        start && key != LayoutObject::kNoObjectKey && start->HasFlag(ObjectFlag::kOutsideRecordParts);
    const EntryRules rules{.scriptOverride = (flags & kScriptOverride) != 0,
                           .allowReadOnly = false,
                           .recordPartsOnly = !(flags & kAllParts) && !popover && !startsOutsideRecord,
                           .ignoreEntryMode = !tabOrder,
                           .fieldsOnly = (flags & kFieldsOnly) != 0,
                           .activePanelOnly = true};

    while (order.GetNextPos(key, repetition, forward, flags & kWrap, tabOrder)) {
        const LayoutObject* candidate = store.Get(key);
        if (candidate && IsOnActivePanels(*candidate) &&
            ((flags & kIgnorePopovers) || candidate->GetOwningPopover() == popover) &&
            model.CanEnterObject(candidate, rules, row, repetition)) {
            return candidate;
        }
        if (circleMark == std::pair(key, repetition)) break;
        if (circleMark.first == LayoutObject::kNoObjectKey) circleMark = {key, repetition};
    }
    return nullptr;
}

/// The row at which the focus comes into a portal from outside.
int64_t GetEntryRow(const DataEntryModel& model, const PortalLayoutObject& portal, bool forward) {
    if (portal.UseCurrentFoundSet()) return model.GetCursor().GetRowOffset();
    const int64_t lastRow = model.GetPortalRowCount(portal.GetKey(), false);
    return forward ? std::min<int64_t>(lastRow, portal.GetInitialRow()) : lastRow;
}

std::shared_ptr<DBRelatedSet> GetPortalRows(TFWindowModel& window, const PortalLayoutObject& portal, DBError& error) {
    const ActiveObjectBase& active = window.GetActive();
    if (active.GetPortalKey() == portal.GetKey() && active.GetPortalRecordCursor()) {
        return active.GetPortalRecordCursor()->GetRelatedSet();
    }

    DBRecordCursor& record = window.GetRecordCursor();
    const bool forDisplay = !window.GetScriptRuntime().IsUIBlocked() && window.IsInMode(UserMode::kBrowse);
    const uint16_t flags = record.GetAccessFlags();
    const ScopedSetter<uint16_t> marked(forDisplay ? flags | DBCursor::kForDisplay : flags, flags,
                                        [&](uint16_t value) { record.SetAccessFlags(value); });
    std::shared_ptr<DBRelatedSet> related;
    error = portal.SetupRelatedSet(related, record);
    if (error == Error::kRelatedSetDeferred) error.Clear();
    return related;
}

/// From the first row that is shown.
int64_t CountPortalRows(const PortalLayoutObject& portal, int64_t records, bool hasNewRow) {
    const int64_t count = records - portal.GetInitialRow() + 1;
    if (count >= portal.GetRowCount() && !portal.HasPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll)) {
        return portal.GetRowCount();
    }
    return count + (hasNewRow ? 1 : 0);
}

}  // namespace

bool DataEntryModel::GetNextObject(int64_t& row, HBAbstractKey& key, int16_t& repetition, uint32_t flags) const {
    const LayoutObjectStore& store = mLayout.GetObjectStore();
    if (!store.IsLoaded()) return false;

    const PopoverLayoutObject* popover = store.GetActivePopover();
    const bool ignoresPopovers = flags & kIgnorePopovers;
    const LayoutObject* start = store.Get(key);
    const PortalLayoutObject* portal = start ? start->GetOwningPortal() : nullptr;
    if (popover && start && !portal) portal = start->As<PortalLayoutObject>();
    // A button bar is one stop.
    if (start && start->IsSegment()) start = start->GetParent();

    if (portal && !IsInFindMode() && (ignoresPopovers || portal->GetOwningPopover() == popover)) {
        key = start->GetKey();
        int16_t nextRepetition = repetition;
        if (PortalNavigator(*this, *portal, flags).GetNextPortalObj(row, key, nextRepetition)) {
            repetition = nextRepetition;
            return true;
        }
    }

    const bool followsPopoverRow = popover && !ignoresPopovers && popover->GetOwningPortal();
    if (followsPopoverRow) row = store.GetActivePopoverRow();
    const LayoutObject* next = WalkOrder(*this, start, repetition, row, flags);
    key = next ? next->GetKey() : LayoutObject::kNoObjectKey;
    if (!next) return false;

    const PortalLayoutObject* nextPortal = next->GetOwningPortal();
    if (!nextPortal) {
        row = 0;
    } else if (nextPortal != portal && !followsPopoverRow) {
        row = GetEntryRow(*this, *nextPortal, flags & kForward);
    }
    return true;
}

void DataEntryModel::GetObjectByTabOrder(const ActiveObjectState& captured, int64_t& row, HBAbstractKey& key,
                                         int16_t& repetition, bool walk, bool restart, uint32_t flags) const {
    row = 0;
    key = LayoutObject::kNoObjectKey;
    repetition = -1;
    if ((walk || restart) && (flags & kWalkFieldsOnly)) flags |= kFieldsOnly;

    const bool isRowOnly = captured.GetKind() == static_cast<uint16_t>(ActiveObjectBase::Kind::kRow);
    const bool suits = !(flags & kFieldsOnly) || isRowOnly || !captured.GetFieldSpec().IsEmpty();
    if (!(walk && restart) && captured.HasActiveRow() && suits) {
        row = captured.GetPortalRow();
        key = captured.GetObjectKey();
        repetition = captured.GetFieldSpec().GetRepetition();
    }
    if ((walk || restart) && key == LayoutObject::kNoObjectKey) GetNextObject(row, key, repetition, flags);
}

int64_t DataEntryModel::GetPortalRowCount(const HBAbstractKey& portalKey, bool fromFirstShown, int64_t* firstRow,
                                          DBError* error) const {
    if (firstRow) *firstRow = 1;
    if (error) error->Clear();
    const auto* portal = mLayout.GetObjectStore().Get<PortalLayoutObject>(portalKey);
    if (!portal) return 1;

    int64_t count = 0;
    if (portal->UseCurrentFoundSet()) {
        count = CountPortalRows(*portal, mCursor->GetRowCount(), false);
    } else {
        if (IsInFindMode()) return 1;
        DBError outcome;
        const std::shared_ptr<DBRelatedSet> related = GetPortalRows(mWindow, *portal, outcome);
        if (error) *error = outcome;
        if (!related || related->IsUnusable()) return 1;
        count = CountPortalRows(*portal, related->GetRowCount(), related->CanCreateRelated());
    }

    if (fromFirstShown) return count;
    if (firstRow) *firstRow = portal->GetInitialRow();
    return count + portal->GetInitialRow() - 1;
}

DBError DataEntryModel::FindField(const DBFileUser& file, const DBFieldSpec& field, HBAbstractKey& key,
                                  const HBAbstractKey& portalKey) const {
    const auto* portal = mLayout.GetObjectStore().Get<PortalLayoutObject>(portalKey);
    key = LayoutObject::kNoObjectKey;
    if (mLayout.GetLayoutAccess() == DBAccessLevel::kNone) return Error::kNoPrivilege;

    FieldsInViewComparer comparer(mLayout, mWindow, mCursor->GetRowCount() != 0, portal);
    const FieldLayoutObject* object = LayoutReferenceList::FindField(mLayout, file, field, comparer);
    if (!object) return Error::kFieldMissing;
    key = object->GetKey();
    return {};
}

DBError DataEntryModel::FindField(HBAbstractKey& portalKey, HBAbstractKey& key, int16_t& repetition) const {
    key = LayoutObject::kNoObjectKey;
    repetition = 1;
    if (mLayout.GetLayoutAccess() == DBAccessLevel::kNone) return Error::kNoPrivilege;

    const LayoutObjectStore& store = mLayout.GetObjectStore();
    if (const auto* portal = store.Get<PortalLayoutObject>(portalKey)) {
        // The last object of a row, going backward, is its first.
        int64_t row = 0;
        PortalNavigator(*this, *portal, kTabOrder | kFieldsOnly | kScriptOverride | kIgnorePopovers)
            .GetNextPortalObj(row, key, repetition);
        if (key != LayoutObject::kNoObjectKey) return {};
    }

    for (const LayoutObject* object : store.GetRoot().GetPreorderList()) {
        if (portalKey == LayoutObject::kNoObjectKey && object->As<PortalLayoutObject>()) portalKey = object->GetKey();
        const auto* field = object->As<FieldLayoutObject>();
        const PortalLayoutObject* portal = field ? field->GetOwningPortal() : nullptr;
        if (!portal || (portalKey != LayoutObject::kNoObjectKey && portalKey != portal->GetKey())) continue;
        if (!CanEnterObject(field, {.fieldsOnly = true}, 0, 0)) continue;

        portalKey = portal->GetKey();
        key = field->GetKey();
        repetition = field->GetFieldSpec().GetRepetition();
        return {};
    }
    return Error::kFieldMissing;
}

}  // namespace Zelto
