// Moving the focus between objects and between records.

#include "basekit/core/ErrorDetail.h"
#include "basekit/core/ScopedSetter.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRowSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/DataEntryTriggers.h"
#include "engine/dataentry/model/FocusPlace.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/runtime/GotoObjectTrigger.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

// Moves the window's cursor to another row and puts the focus on an object there. A move first
// leaves what is active, then places the cursor, then queues the record load trigger, and only
// then enters the object, since leaving can fail or be held up by a script trigger. The
// SetCurrentRow overloads do the first three steps and tell through `keepObject` whether there was
// nothing to leave; the GotoObject overloads build on them. Where the answer is
// kDeferredByTrigger, several methods store a trigger action or the captured focus, from which the
// move can be taken up again.
constexpr int kMaxEntryAttempts = 10000;

bool TakesEntry(const TFWindowModel& window) {
    return window.IsInMode(UserMode::kBrowse) || window.IsInMode(UserMode::kFind);
}

Error GetSetStatus(const DBCursor& cursor) { return cursor.GetRowSet() ? cursor.GetRowSet()->GetStatus() : Error(); }

/// Whether a move to the row that is current already can leave the active object as it is.
bool CanStayEntered(const TFWindowModel& window) {
    return window.GetActive().IsInDataEntry() && window.GetLayout().GetLayoutAccess() != DBAccessLevel::kNone;
}

void GotoLastRow(DBCursor& cursor) {
    cursor.Set(KEnd);
    cursor.GetPrev();
}

void AnnounceRow(TFWindowModel& window, const HBAbstractKey& previous) {
    window.OnRowSelectionChange(&previous);
    window.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
}

Error Enter(ActiveObjectBase& active, const FocusPlace& place, bool enterRow) {
    return active.EnterObject(place.key, place.repetition, place.row, enterRow, nullptr, nullptr, TFStyle::kNormal);
}

}  // namespace

// `keepObject` goes in as the caller's wish and comes out true only if nothing was left, in which
// case the object need not be entered with its row again.
DBError DataEntryModel::SetCurrentRow(int64_t row, bool& keepObject) {
    const bool sameRow = row == mCursor->GetRowOffset();
    keepObject = keepObject && sameRow && CanStayEntered(mWindow);
    if (keepObject) return GetSetStatus(*mCursor);

    if (Error error = GetActive().ExitRow(true, false)) return error;
    if (Error error = sameRow ? Error() : GetActive().ExitPopover(false)) return error;
    if (Error error = GetSetStatus(*mCursor); error || sameRow) return error;

    const HBAbstractKey previous = mCursor->GetRowKey();
    const bool exists = mCursor->Get(std::max<int64_t>(row, 1));
    if (!exists) GotoLastRow(*mCursor);
    // Asking for row 15 of 10 while on row 10 ends on row 10 again: the selection is reported, but
    // no load trigger is queued for a record that was current already.
    if (mCursor->GetRowKey() == previous) {
        mWindow.OnRowSelectionChange(&previous);
    } else {
        AnnounceRow(mWindow, previous);
    }
    // Row 0 is tried as row 1 and succeeds only if that one is missing, which suits an empty set.
    // For other rows the answer is kRecordMissing if the cursor had to fall back to the last row.
    return (row == 0 ? !exists : exists) ? Error::kNone : Error::kRecordMissing;
}

DBError DataEntryModel::SetCurrentRow(const DBCursor& cursor, bool& keepObject) {
    // Copied before ExitRow, so the move goes to this row even if leaving changes `cursor`.
    const HBAbstractKey row = cursor.GetRowKey();
    const bool sameRow = cursor.IsSameRow(*mCursor);
    keepObject = keepObject && sameRow && CanStayEntered(mWindow);
    if (keepObject) return GetSetStatus(*mCursor);

    if (Error error = GetActive().ExitRow(true, !sameRow)) return error;
    if (Error error = GetSetStatus(*mCursor); error || sameRow) return error;

    const HBAbstractKey previous = mCursor->GetRowKey();
    mCursor->Set(row);
    const bool exists = mCursor->IsInSet();
    if (!exists) GotoLastRow(*mCursor);
    AnnounceRow(mWindow, previous);
    return exists || (row == KUnknown && mCursor->GetRowCount() == 0) ? Error::kNone : Error::kRecordMissing;
}

DBError DataEntryModel::GotoObject(const HBAbstractKey& key, int16_t repetition, int64_t portalRow,
                                   const int64_t* newRow, const void* selection, const TFStyle::State& state) {
    if (!TakesEntry(mWindow)) return Error::kCommandUnavailable;

    // The caller's key may be the one that leaving resets.
    const HBAbstractKey target = key;
    // Without `newRow` the row is kept if data entry is already on; with it, SetCurrentRow can
    // still turn the wish down. No target object means that nothing is kept.
    bool keep = target != LayoutObject::kNoObjectKey && (newRow || GetActive().IsInDataEntry());
    DBError error = newRow ? SetCurrentRow(*newRow, keep) : DBError();
    if (!error) {
        error = GetActive().EnterObject(target, repetition, portalRow, !keep, selection, nullptr, state);
        // The detail of a cancel tells why the previous object could not be left.
        if (error && error != Error::kUserCanceled) error.Set(ErrorDetail(error.GetCode(), portalRow));
    }
    if (error != Error::kDeferredByTrigger) return error;

    // Stores the target and not the progress so far, so the resumed move runs from the start.
    // kNoRow marks a move that named no row.
    ScriptContext(mWindow).Defer(std::make_unique<GotoObjectTrigger>(target, repetition, portalRow,
                                                                     newRow ? *newRow : GotoObjectTrigger::kNoRow));
    const TriggerState* resumed = GetRuntime().GetActiveTriggerState(false);
    if (resumed && resumed->GetTriggerID() == TriggerEvent::kOnPanelSwitch) {
        resumed->RelayOnPanelSwitchedInfo(GetRuntime().BottomQueuedTriggerState());
    }
    return error;
}

DBError DataEntryModel::GotoObject(const HBAbstractKey& key, int16_t repetition, int64_t portalRow,
                                   const DBCursor& cursor) {
    if (!TakesEntry(mWindow)) return Error::kCommandUnavailable;
    const FocusPlace place{portalRow, key, repetition};
    bool keep = place.HasObject();
    if (DBError error = SetCurrentRow(cursor, keep)) return error;
    return Enter(GetActive(), place, !keep);
}

DBError DataEntryModel::GotoField(const DBFileUser& file, const DBFieldSpec& field, int64_t portalRow,
                                  const int64_t* newRow) {
    HBAbstractKey key = LayoutObject::kNoObjectKey;
    if (field.GetFieldKey() != KUnknown) {
        if (DBError error = FindField(file, field, key, GetActive().GetPortalKey())) return error;
    }
    return GotoObject(key, field.GetRepetition(), portalRow, newRow);
}

DBError DataEntryModel::GotoNextObject(bool retry, bool forward, bool fieldsOnly, bool scriptOverride) {
    // A resumed move already has its target. Working out the next object again from the present
    // focus could end on a different one.
    if (const TriggerState* resumed = mWindow.GetActiveTriggerState()) {
        if (const auto* move = resumed->GetTriggerAction<GotoObjectTrigger>()) return move->GotoObject(mWindow);
    }
    if (!TakesEntry(mWindow)) return Error::kCommandUnavailable;
    const ActiveObjectState captured(mWindow);
    if (captured.GetLayoutKey() != mLayout.GetKey()) return {};

    using namespace NavigationFlag;
    const uint32_t flags = kTabOrder | kWrap | (forward ? kForward : 0) | (fieldsOnly ? kFieldsOnly : 0) |
                           (scriptOverride ? kScriptOverride : 0);
    // Taken before ExitObject, which gives up the focus that the search for the next object starts
    // from.
    FocusPlace place = FocusPlace::Of(*this, captured, flags);
    DBError error = GetActive().ExitObject(true);
    if (error == Error::kDeferredByTrigger) {
        ScriptContext(mWindow).Defer(
            std::make_unique<GotoNextObjectTrigger>(retry, forward, fieldsOnly, scriptOverride), &captured);
    }
    if (error) return error;
    // With an open popover and no next object the move ends here, without an error.
    if (!place.Advance(*this, flags) && mLayout.GetObjectStore().GetActivePopover()) return {};

    const FocusPlace first = place;
    // With objects A, B and C and the focus on A, `first` is B; if entry fails everywhere, C and A
    // are tried and the return to B ends the loop with A's error. The limit ends a walk that does
    // not come back to `first`.
    for (int attempt = 0; attempt < kMaxEntryAttempts; ++attempt) {
        error = GotoObject(place.key, place.repetition, place.row);
        if (!error || error == Error::kDeferredByTrigger || !retry) break;
        if (!place.Advance(*this, flags) || place == first) break;
    }
    return error;
}

DBError DataEntryModel::SelectRow(int64_t row, bool) {
    const ActiveObjectState captured(mWindow);
    DBError error = GetActive().ExitPopover(false);
    if (!error && captured.HasActiveRow()) {
        const FocusPlace place = FocusPlace::Of(*this, captured);
        // In a list of the found set the object's row is the record, so selecting record 8 from
        // row 3 enters row 8. A portal of related records keeps its own row number.
        error = GotoObject(place.key, place.repetition, GetActive().UseCurrentFoundSet() ? row : place.row, &row);
    } else if (!error) {
        bool keep = true;
        error = SetCurrentRow(row, keep);
    }
    if (error == Error::kDeferredByTrigger) GetRuntime().CaptureActiveState(captured);
    return error;
}

DBError DataEntryModel::SelectRow(const DBCursor& cursor, bool) {
    const ActiveObjectState captured(mWindow);
    FocusPlace place = FocusPlace::Of(*this, captured);
    const bool followsRecord = GetActive().UseCurrentFoundSet();
    bool keep = place.HasObject();
    DBError error = SetCurrentRow(cursor, keep);
    if (followsRecord) place.row = mCursor->GetRowOffset();
    if (!error && place.HasObject()) error = Enter(GetActive(), place, !keep);
    if (error == Error::kDeferredByTrigger) GetRuntime().CaptureActiveState(captured);
    return error;
}

DBError DataEntryModel::GotoNextRow(bool forward) {
    // Wrapped in a lambda so that every early return passes the one check for a deferral below.
    const auto move = [&]() -> DBError {
        FocusPlace place = FocusPlace::Of(*this, ActiveObjectState(mWindow));
        const bool followsRecord = GetActive().UseCurrentFoundSet();
        if (Error error = GetActive().ExitRow(true, true)) return error;
        if (Error error = GetSetStatus(*mCursor)) return error;

        const HBAbstractKey previous = mCursor->GetRowKey();
        // At either end of the set this refuses after the row has been left, with nothing
        // announced.
        if (!mCursor->Step(forward)) return Error::kCommandUnavailable;
        AnnounceRow(mWindow, previous);
        if (followsRecord) place.row = mCursor->GetRowOffset();
        return place.HasObject() ? Enter(GetActive(), place, true) : Error();
    };
    const DBError error = move();
    if (error == Error::kDeferredByTrigger) ScriptContext(mWindow).Defer(std::make_unique<GotoNextRowTrigger>(forward));
    return error;
}

// DeleteRow calls this after a deletion to get off a row that is gone. An open transaction outside
// a script's own holds the cursor where it is.
void DataEntryModel::GotoNearestRow(bool findSide) {
    const bool inScriptTransaction = ScriptContext(mWindow).InTransaction();
    if (GetTransaction().IsOpen() && !inScriptTransaction) return;

    const HBAbstractKey previous = mCursor->GetRowKey();
    const bool moved = findSide ? mRequestCursor.GetNearest() : mRecordCursor.GetNearest();
    if (!moved || findSide != IsInFindMode() || !mWindow.HasActiveObject()) return;

    if (!GetActive().IsModified()) {
        ScriptRuntimeBase& runtime = GetRuntime();
        // Triggers are off only within this block, so that closing the popover and reverting run
        // no scripts, while the load trigger below is queued with the switch restored.
        const ScopedSetter<bool> triggersOff(false, runtime.GetMasterTriggerSwitch(),
                                             [&](bool on) { runtime.SetMasterTriggerSwitch(on); });
        GetActive().ExitPopover(false);
        if (!inScriptTransaction) Abort(false);
    }
    AnnounceRow(mWindow, previous);
}

}  // namespace Zelto
