/*
 * Captures a window's focus as plain values, so that it survives the script in between, and enters
 * the object again while the window still shows the same layout.
 */
#include "engine/runtime/ActiveObjectState.h"

#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

ActiveObjectState::ActiveObjectState(const TFWindowModel& window)
    : mLayout(window.GetLayout().GetKey()), mObject(LayoutObject::kNoObjectKey) {
    // Replaces the whole state, the layout key set above included.
    if (const TriggerState* trigger = window.GetActiveTriggerState()) {
        *this = trigger->GetActiveObjectState();
    } else if (window.HasActiveObject()) {
        Reset(window.GetActive());
    }
}

void ActiveObjectState::Reset(const ActiveObjectBase& active) {
    // Kind 0 doubles as the mark for no entered row, so an object that is active outside data
    // entry keeps its key but gets 0.
    mKind = active.IsInDataEntry() ? static_cast<uint16_t>(active.GetKind()) : 0;
    mObject = active.GetObjectKey();
    mPortalRow = active.GetPortalRow();
    mField = active.GetField() ? active.GetFieldSpec() : DBFieldSpec();
}

DBError ActiveObjectState::GotoObject(TFWindowModel& window) const {
    if (window.GetLayout().GetKey() != mLayout) return Error::kCommandUnavailable;
    return window.GetDataEntryModel().GotoObject(mObject, mField.GetRepetition(), mPortalRow);
}

}  // namespace Zelto
