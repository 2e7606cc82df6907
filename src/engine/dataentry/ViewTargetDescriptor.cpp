/*
 * Compares places in a window's view and decides whether the focus may move to one. The two
 * comparisons match a target with another target or with the window's active object. The focus
 * decision starts from the target's own object; for a button it may hand the focus back to the
 * object recorded in the given state, after a visibility test on the target's record and portal
 * row. That hand-back also overwrites the target's repetition, so compare targets before resolving
 * the focus.
 */
#include "engine/dataentry/ViewTargetDescriptor.h"

#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ActiveObjectState.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

/// What the application reports for a point outside all parts.
constexpr PartType kOutsideParts = PartType::kUnknownLeadingPart;
// A button refuses the focus when the first of these host flags is set, unless the second is 1.
constexpr size_t kRefusesFocusFlag = 1;
constexpr size_t kAcceptsAnywayFlag = 3;

bool IsVisibleAt(const ViewTargetDescriptor& target, const HBAbstractKey& key) {
    const LayoutObjectStore& objects = target.window->GetLayout().GetObjectStore();
    const LayoutObject* object = objects.Get(key);
    const auto* portal = objects.Get<PortalLayoutObject>(target.portalKey);
    // Without a portal there is no row to test, so the answer is true, even for a missing object;
    // with a portal, a missing object counts as hidden.
    if (!object || !portal) return !portal;

    const std::unique_ptr<DBCursor> record = target.window->GetCursor().Clone();
    record->Get(target.row);
    std::shared_ptr<DBRelatedSet> related;
    if (portal->SetupRelatedSet(related, *record) || !related) return false;
    const std::unique_ptr<DBCursor> portalRow = related->MakeCursor();
    portalRow->Get(target.portalRow);
    return object->IsObjectVisibleBasedOnHideCondition(*target.window, record.get(), portalRow.get(), true);
}

}  // namespace

bool ViewTargetDescriptor::IsSameTarget(const ViewTargetDescriptor& other) const {
    return window == other.window && row == other.row && objectKey == other.objectKey &&
           repetition == other.repetition && hostItemIndex == other.hostItemIndex && portalRow == other.portalRow &&
           viewPartType == other.viewPartType && hostValue == other.hostValue;
}

bool ViewTargetDescriptor::IsSameTarget(const ActiveObjectBase& active) const {
    // The repetition is compared only while a field is active; other kinds of object match
    // whatever repetition the target holds.
    return &active.GetWindow() == window && row == window->GetCursor().GetRowOffset() &&
           objectKey == active.GetObjectKey() && portalRow == active.GetPortalRow() &&
           (!active.GetField() || repetition == active.GetRepetition());
}

bool ViewTargetDescriptor::IsValidPortalRow() const {
    if (portalRow == 0) return true;
    if (!window) return false;
    // In Find mode a nonzero portal row is accepted without comparing it with the row count.
    return window->IsInMode(UserMode::kFind) ||
           portalRow <= window->GetDataEntryModel().GetPortalRowCount(portalKey, false);
}

bool ViewTargetDescriptor::ResolveFocusChange(const ActiveObjectState& state, HBAbstractKey& focusKey) {
    focusKey = objectKey;
    if (!window) return viewPartType != kOutsideParts;
    const ActiveObjectBase& active = window->GetActive();
    if (objectType != LayoutObjectType::kButton) return viewPartType != kOutsideParts || active.IsActive();
    if (hostFlags[kRefusesFocusFlag] && hostFlags[kAcceptsAnywayFlag] != 1) return false;

    const HBAbstractKey& entered = state.GetObjectKey();
    // The portal itself counts as the entered object only while its row is selected.
    if (active.GetPortalKey() == portalKey && entered != LayoutObject::kNoObjectKey &&
        (entered != portalKey || active.IsPortalRowSelected()) && IsVisibleAt(*this, entered)) {
        focusKey = entered;
        repetition = state.GetFieldSpec().GetRepetition();
    }
    return true;
}

}  // namespace Zelto
