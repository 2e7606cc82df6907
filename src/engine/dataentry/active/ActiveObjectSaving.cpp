// Writing the active field, leaving the object and the record, and committing.

#include "basekit/core/ScopedSetter.h"
#include "basekit/text/FuriganaConversion.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/DataEntryTriggers.h"
#include "engine/dataentry/model/ReadOnlyFile.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/layout/LayoutFlag.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/script/ScriptStep.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {

namespace {

// The answers to kAskSaveRecordChanges, besides "save"
constexpr int kAnswerCancel = 2;
constexpr int kAnswerRevert = 3;

/// These save a container as they fill it, so they have nothing left to do after its trigger.
constexpr StepId kInsertingSteps[] = {
    StepId::kInsertFromLastVisited,  StepId::kPaste,          StepId::kInsertPicture,     StepId::kInsertText,
    StepId::kInsertCalculatedResult, StepId::kInsertFile,     StepId::kInsertPDF,         StepId::kInsertAudioVideo,
    StepId::kInsertFromURL,          StepId::kExecuteDataAPI, StepId::kTriggerConnection,
};

// The range test relies on the order of the error codes: a code added between kDateInvalid and
// kValueRequired counts as a validation error too.
bool IsValidationError(const Error& error) {
    const Error::Code code = error.GetCode();
    return code == Error::kEmptyResult || (code >= Error::kDateInvalid && code <= Error::kValueRequired) ||
           code == Error::kValueTooLong || code == Error::kValueTooLarge;
}

/// kUserCanceled, with what went wrong as its detail.
Error AsCanceled(const Error& error) {
    // A detail that already carries the same code is kept with all it holds. Otherwise one is made
    // from the code: kRecordLocked becomes kUserCanceled with kRecordLocked as detail, which
    // TellScriptTransaction unpacks again.
    const ExtendedError* detail = error.GetExtendedError();
    if (detail && detail->GetCode() == error.GetCode()) return {Error::kUserCanceled, detail};
    return {Error::kUserCanceled, new ExtendedError(error.GetCode())};
}

// Within a script transaction only the transaction's own setting counts. Outside one, validation
// is skipped just for a commit step that has its option set.
bool ShouldValidate(const TFWindowModel& window) {
    const ScriptContext script(window);
    if (script.InTransaction()) return !script.GetRuntime().SkipValidateDataEntryInTransaction();
    return !(script.GetStepId() == StepId::kCommitRecord && script.StepHas(StepFlag::kOption));
}

/// A read-only file is in reach: it still takes find requests and global values.
bool IsInReach(const DBFileUser& file) { return file.IsOpen() && file.GetFile(); }

}  // namespace

// Steps shared by saving a field, opening its record and leaving it, made anew for each call. It
// holds references only, and changes go straight to the active object. `script` is built from
// `window` and `window` from `active`, so the order of these fields matters.
struct ActiveObjectBase::Saving {
    ActiveObjectBase& active;
    TFWindowModel& window = active.mWindow;
    ScriptContext script{window};

    // Needs an active field, which SaveField has checked. The deferred trigger is told whether
    // there is still something to save once the script has run.
    Error DeferUntilValidated() {
        const bool insertsContainer = active.mField->GetDataType() == DBDataType::kContainer &&
                                      std::ranges::count(kInsertingSteps, script.GetStepId()) != 0;
        script.Defer(std::make_unique<SaveFieldTrigger>(!insertsContainer));
        return Error::kDeferredByTrigger;
    }

    Error Write() {
        // During the write a new row goes by its number instead of kNewPortalRow, so it is no
        // longer taken for the new row. With 4 related rows it is stored as 5.
        const bool onNewRow = active.IsNewPortalRowSelected();
        const int64_t row = active.GetPortalRow();
        if (onNewRow) active.SetPortalRow(row, true);

        DBData& data = active.GetData();
        active.SetFlag(kWriting, true);
        const Error error =
            active.GetCursor().PutData(window.GetTransaction(), data, active.mFieldSpec,
                                       active.GetValidationHandler(false, false), ShouldValidate(window));
        active.SetFlag(kWriting, false);
        // Done after failed writes too, so the value on screen fits the window's data settings and
        // the file's fonts in both cases.
        data.Translate(window.GetDataDest(), data.GetDataType());
        data.TranslateFonts(window.GetFileUser());

        // Decided afresh from the row count: if the record now exists, 5 of 5 is an ordinary row;
        // if the write failed, 5 of 4 is the new row again.
        if (onNewRow) active.SetPortalRow(row, false);
        return error;
    }

    // Writes the reading of the text just saved into a second field, in the same transaction. It
    // applies only in Browse mode, and only if the field is set up for it.
    void WriteFurigana() {
        if (!window.IsInMode(UserMode::kBrowse) || !active.mField) return;
        if (!active.mField->GetFieldDefinition().Has(DBField::kEnterFurigana)) return;
        const auto input = active.mField->GetYomiganaInput();
        if (!input) return;

        const DBFieldSpec target(active.GetTableKey(), input->field);
        const DBFieldDefinition definition = DBField(window.GetFileUser(), target).GetFieldDefinition();
        // The reading is text, so a target that is not a normal text field is left alone.
        if (!definition.IsNormal() || definition.dataType != DBDataType::kText) return;
        DBData reading =
            DBData::FromText(FuriganaConversion(active.GetData().GetAsView(), input->mode), window.GetLocale());
        active.GetCursor().PutData(window.GetTransaction(), reading, target);
    }

    // The value has been written by now, so the remaining work is done even if a script was
    // triggered. The deferral is only reported at the end.
    Error FinishWrite() {
        const bool triggered =
            window.CallScriptTrigger(TriggerEvent::kOnObjectSave, TriggerFlag::kNone, active.GetOriginalLayoutObj());
        WriteFurigana();
        active.OnSaveField();
        // With the edit marked as done, a second SaveField after the script does not write the
        // value again.
        active.mModified = active.mEmptyAtLoad = false;
        window.RemoveTriggerFlags(TriggerFlag::kObjectValidate);
        return triggered ? Error::kDeferredByTrigger : Error::kNone;
    }

    Error HandleFailedWrite(const Error& error) {
        // Here canceling means giving up the edit: the stored value comes back and the caller may
        // go on as after a save.
        if (error == Error::kUserCanceled) {
            active.LoadField(true);
            active.mModified = false;
            return {};
        }
        // Returns with mModified untouched, so the rejected value stays in the field to be
        // corrected.
        if (IsValidationError(error)) return AsCanceled(error);

        // The record may be free at the next attempt, so the edit waits.
        const bool keepsEdit = error == Error::kRecordLocked;
        if (!keepsEdit && error != Error::kCannotWriteExternalData) {
            // The depth is raised for the deletion alone and falls back at the end of this block.
            const ScopedSetter<int16_t> withoutUndo(active.mModifyDepth, active.mModifyDepth + 1);
            active.DeleteSelection(UndoOperations::kNone, true);
        }
        active.HandleError(error);
        // Set last, after the deletion and the message: true for a locked record, false for the
        // other errors that get this far.
        active.mModified = keepsEdit;
        return AsCanceled(error);
    }

    // Records the error in the script's transaction, taking the real code out of a kUserCanceled.
    // A failed validation while the script is paused is just returned, so the value can be
    // corrected. If the transaction is being committed, it is recorded and the caller goes on.
    Error TellScriptTransaction(const Error& error, bool failedValidation) {
        if (!error || !script.InTransaction()) return error;
        ScriptRuntimeBase& runtime = script.GetRuntime();
        if (!failedValidation || !runtime.IsPausedByScript()) {
            const ExtendedError* detail = error == Error::kUserCanceled ? error.GetExtendedError() : nullptr;
            runtime.SetTransactionError(detail ? Error(detail->GetCode()) : error);
        } else if (runtime.IsCommittingTransaction()) {
            runtime.SetTransactionError(error);
            return {};
        }
        return error;
    }

    // Adds the record to the transaction before it is edited. A global value needs no record, so
    // without `force` nothing is opened for it.
    Error OpenRecord(bool force) {
        const bool global = active.IsGlobalField();
        if (global && !force) return {};

        DBCursor& cursor = active.GetCursor();
        const bool hasParent = window.GetCursor().IsParentOf(cursor);
        Error error;
        // The window's record is the parent of the related one, so it is added first. The related
        // set is then refreshed, before its row is examined.
        if (hasParent) {
            error = window.GetTransaction().Add(window.GetCursor());
            active.RefreshRelated(true);
        }
        // A global field goes on only when its cursor is the portal's and depends on the window's
        // record.
        if (global && !(hasParent && &cursor == active.mPortalCursor.get())) return error;
        if (error == Error::kRecordMissing || error == Error::kRecordLocked) return error;
        // A related record that does not exist yet cannot be added, so the right to create one is
        // what counts.
        if (!cursor.IsValidRowKey() && active.HasFlag(kCanCreateRelated)) return cursor.GetCreateAccess();

        error = script.NoteInTransaction(window.GetTransaction().Add(cursor));
        // Somebody else may have changed the record since its value was shown.
        if (active.mField && !active.mModified && cursor.GetModCount() != active.mLoadedModCount)
            active.LoadField(true);
        return error;
    }

    Error SaveOrRevertField(bool save) {
        // A global value belongs to no record, so reverting the record does not take it back.
        if (save || (active.IsGlobalField() && IsInReach(window.GetFileUser()))) return active.SaveField();
        // Pending input is finished first, so that it cannot end up in the value loaded next.
        active.FinishInput();
        active.LoadField(true);
        active.mModified = false;
        return {};
    }

    // Must run before ResetState, because the kind and the field decide which calls are made. The
    // kind is read once, so a call that changes mKind does not affect the later tests.
    void TellHostOfExit() {
        const Kind kind = active.mKind;
        if (kind == Kind::kButton) active.OnExitButton();
        if (kind == Kind::kTabPanel) active.OnExitPanelContainer();
        if (kind == Kind::kExternal || kind == Kind::kWebViewer) active.OnExitExternal();
        if (active.mField) {
            active.ResetUndo(UndoOperations::kNone);
            active.OnExitField();
        }
    }

    // Leaves the object, the popover and the portal, then settles the transaction. `commit` may be
    // changed to false on the way, and the caller remembers the final value. An early return
    // leaves the row active.
    Error LeaveRecord(bool& commit, bool exitPopover) {
        DBTransaction& transaction = window.GetTransaction();
        if (commit && transaction.IsOpen()) {
            if (Error error = active.ConfirmCommit(commit)) return error;
        }
        // The decision reaches the field as well: on a commit it is saved, on a revert its old
        // value is loaded.
        if (Error error = active.ExitObject(commit)) return error;
        if (Error error = exitPopover ? active.ExitPopover(false) : Error()) return error;
        if (Error error = active.ExitPortal(exitPopover)) return error;

        const bool inScriptTransaction = script.InTransaction();
        if (transaction.IsOpen() && !inScriptTransaction &&
            (commit ? window.CallScriptTrigger(TriggerEvent::kOnRecordCommit, TriggerFlag::kRecordCommit)
                    : window.CallScriptTrigger(TriggerEvent::kOnRecordRevert, TriggerFlag::kRecordRevert))) {
            return Error::kDeferredByTrigger;
        }

        Error error;
        // The script's transaction goes on beyond this record, so it is neither committed nor
        // aborted here, and neither record trigger runs.
        if (inScriptTransaction) {
            FinishRow();
        } else if (commit) {
            error = active.CommitRows(commit);
        } else {
            transaction.Abort();
            FinishRow();
        }
        DataEntryModel& model = window.GetDataEntryModel();
        // Also reached when the commit has failed, not only when the row has been left.
        model.GotoNearestRow(model.IsInFindMode());
        window.GetFileUser().SetStateWindow(&window);
        return error;
    }

    void FinishRow() {
        active.ResetState(Kind::kNone);
        active.OnExitRow();
    }
};

Error ActiveObjectBase::SaveField() {
    if (!mField) return {};
    // Comes before mModified is tested, because finishing the input may still change the field.
    FinishInput();
    if (!mModified) {
        OnSaveField();
        mEmptyAtLoad = false;
        return {};
    }
    // A field that was empty and is empty again, say after typing a letter and deleting it, is not
    // written. No validation runs and no related record is created for it.
    if (mEmptyAtLoad && GetData().IsEmpty()) {
        mModified = false;
        return {};
    }

    Saving saving{*this};
    if (mWindow.CallScriptTrigger(TriggerEvent::kOnObjectValidate, TriggerFlag::kObjectValidate,
                                  GetOriginalLayoutObj())) {
        return saving.DeferUntilValidated();
    }
    RefreshRelated(true);
    const DataAccessFilter filter(mWindow, true);
    // The first error is kept apart, because HandleFailedWrite turns validation errors into
    // kUserCanceled and the last line still has to tell them from others.
    const Error written = saving.Write();
    const Error error = written ? saving.HandleFailedWrite(written) : saving.FinishWrite();
    return saving.TellScriptTransaction(error, IsValidationError(written));
}

// Explains why the object cannot be changed, from the outside in: first the file, then the record
// or layout, then the field itself. Without the kReadOnly flag an active object gives no error.
Error ActiveObjectBase::GetWriteAccessError() const {
    if (!IsActive()) return Error::kCommandUnavailable;
    if (!HasFlag(kReadOnly)) return {};

    if (mField) {
        if (Error error = CheckWritable(mField->GetFileUser()); error && !mField->GetCatalog().IsShadow()) return error;
        const bool mayChangeRecord =
            GetCursor().CanModify() && mWindow.GetLayout().GetLayoutDataAccess() == DBAccessLevel::kReadWrite;
        // If the record and the layout would both allow a change, the field itself must be what
        // prevents it.
        return mayChangeRecord ? Error::kFieldNotModifiable : Error::kRecordAccessDenied;
    }
    if (mOwner != Owner::kLayout) return Error::kNoPrivilege;
    if (Error error = CheckWritable(mWindow.GetFileUser())) return error;
    return mDescriptor.GetObject().IsLocked() ? Error::kObjectNotModifiable : Error::kNoPrivilege;
}

// Called before a change. The record is opened once and the flag remembers it. A global field goes
// through OpenRecord each time, because the flag may come from a call without `force` that opened
// nothing.
Error ActiveObjectBase::GrabWriteAccess(bool force, bool queueModifyTrigger) {
    if (Error error = GetWriteAccessError()) return error;
    if (IsInDataEntry() && (!HasFlag(kHasWriteAccess) || IsGlobalField())) {
        if (Error error = Saving{*this}.OpenRecord(force)) return error;
        SetFlag(kHasWriteAccess, true);
    }
    if (queueModifyTrigger) {
        mWindow.QueueScriptTrigger(TriggerEvent::kOnObjectModify, TriggerFlag::kObjectModify, GetOriginalLayoutObj());
    }
    return {};
}

// A row or portal has no object to leave, so only a flag is cleared. Otherwise the field is saved
// or reverted, the exit trigger runs, and only then is the state reset. If the trigger defers, the
// object stays active; its field is already saved and is not written a second time.
Error ActiveObjectBase::ExitObject(bool save) {
    if (!IsInDataEntry() || mKind == Kind::kPortal || mKind == Kind::kRow) {
        SetFlag(kWebContainer, false);
        return {};
    }

    Saving saving{*this};
    if (Error error = mField ? saving.SaveOrRevertField(save) : Error()) return error;
    if (mWindow.CallScriptTrigger(TriggerEvent::kOnObjectExit, TriggerFlag::kObjectLeave, GetOriginalLayoutObj())) {
        return Error::kDeferredByTrigger;
    }
    saving.TellHostOfExit();
    ResetState(Kind::kRow);
    return {};
}

Error ActiveObjectBase::ExitNonDataEntry(bool save) { return IsInDataEntry() ? Error() : ExitObject(save); }

// Data entry ends with a commit of the record. Outside it there is no row to leave, so only the
// popover and the object are.
Error ActiveObjectBase::Exit(bool exitPopover) {
    if (IsInDataEntry()) return ExitRow(true, exitPopover);
    if (Error error = exitPopover ? ExitPopover(false) : Error()) return error;
    return ExitNonDataEntry(true);
}

Error ActiveObjectBase::ExitRow(bool commit, bool exitPopover) {
    const TriggerState* resumed = commit ? mWindow.GetActiveTriggerState() : nullptr;
    // When a trigger is being resumed, the decision made before the script ran replaces the
    // caller's, so the user's answer is not lost.
    if (resumed) commit = resumed->GetCommitDecision();
    if (!IsInDataEntry()) {
        if (Error error = ExitObject(commit)) return error;
        return exitPopover ? ExitPopover(false) : Error();
    }
    // Without an open file there is nowhere to commit to, so the record is reverted. A resumed
    // exit keeps its earlier decision.
    if (!resumed && !IsInReach(mWindow.GetFileUser())) commit = false;

    const Error error = Saving{*this}.LeaveRecord(commit, exitPopover);
    if (error == Error::kDeferredByTrigger) {
        // Stored for the next call, which reads it through GetActiveTriggerState.
        if (TriggerState* queued = mWindow.GetScriptRuntime().BottomQueuedTriggerState())
            queued->SetCommitDecision(commit);
    } else if (error) {
        // The exit has failed, so the user is asked again at the next attempt. A deferral does not
        // get here and keeps the answer.
        mCommitConfirmed = false;
    }
    return error;
}

// Asks only in Browse mode on a layout with that setting, and not for a script that works in a
// transaction or commits without dialogs. Reverting sets `commit` to false without an error;
// canceling returns kUserCanceled.
Error ActiveObjectBase::ConfirmCommit(bool& commit) {
    const ScriptContext script(mWindow);
    const StepId step = script.GetStepId();
    if (mCommitConfirmed || !mWindow.IsInMode(UserMode::kBrowse) ||
        !mWindow.GetLayout().HasLayoutFlag(LayoutFlag::kAskBeforeSaving) || script.InTransaction() ||
        step == StepId::kOpenTransaction || (step == StepId::kCommitRecord && script.StepHas(StepFlag::kNoInteract))) {
        return {};
    }

    mWindow.ShowWindow();
    const int answer = mWindow.GetSession().ConfirmAction(Error::kAskSaveRecordChanges);
    // Set for any answer, so an exit that is deferred and resumed does not ask twice. After a
    // cancel, ExitRow clears it again.
    mCommitConfirmed = true;
    if (answer == kAnswerRevert) commit = false;
    return answer == kAnswerCancel ? Error::kUserCanceled : Error::kNone;
}

// Ends in one of three ways: canceled, where the model aborts and `commit` turns false; failed
// with the record still there, where the row stays active; or finished, where the row is left.
Error ActiveObjectBase::CommitRows(bool& commit) {
    const DataAccessFilter filter(mWindow, false);
    DBTransaction& transaction = mWindow.GetTransaction();
    const Error error = transaction.Commit(GetValidationHandler(false, true), ShouldValidate(mWindow));
    if (error == Error::kUserCanceled) {
        commit = false;
        return mWindow.GetDataEntryModel().Abort(true);
    }
    // The transaction is kept, so the user can correct the record and try again. The caller gets
    // kUserCanceled with the cause as its detail.
    if (error && error != Error::kConnectionLost && mWindow.GetCursor().RowExists()) {
        HandleError(error);
        return AsCanceled(error);
    }

    // Without its host or its record, what could not be committed can never be.
    if (error) transaction.Abort();
    Saving{*this}.FinishRow();
    return {};
}

}  // namespace Zelto
