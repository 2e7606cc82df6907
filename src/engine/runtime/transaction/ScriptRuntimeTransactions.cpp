/*
 * Runs script transactions from opening to commit or revert, with the state held in mTransaction
 * and the place of the error in mModel. DoBeginTransaction opens one for a window and a stack
 * frame; errors of later steps are noted by SetTransactionError, and IsSkippingToCommit then lets
 * the script pass over the steps before the commit. Commit and revert both go through
 * InternalCommitOrAbortTransaction, which with a window uses FinishTransaction to leave the active
 * object, end the transaction and then settle imported tables. Tables and layouts made by imports
 * are noted on the way and kept or deleted at the end by SettleImports.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include <ranges>

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/process/Debug.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/runtime/transaction/ScriptTransactionMgr.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that open, commit and revert a script transaction, and the one that commits a record.

namespace {

namespace RevertSlot = StepSlot::AbortTransaction;

/// A failed validation comes as a cancel that carries the real code.
DBError Unwrap(const DBError& error) {
    // Any other error, and a cancel without detail, passes through unchanged. The new error keeps
    // the detail attached.
    const ExtendedError* detail = error == Error::kUserCanceled ? error.GetExtendedError() : nullptr;
    return detail ? DBError(detail->GetCode(), detail) : error;
}

DBError LeaveActiveObject(ActiveObjectBase& active, bool save) {
    // Read before the exits below, which may change what is active. The first exit that fails ends
    // the sequence, and save applies to the object alone.
    const bool inPortal = active.HasPortal();
    if (Error error = active.ExitObject(save)) return error;
    if (Error error = active.ExitPopover(false)) return error;
    return inPortal ? active.ExitPortal(true) : Error();
}

/// After a revert, what the transaction deleted from a sorted found set goes back to its place there.
void GotoNearestRow(TFWindowModel& window, bool reverted) {
    // The order has to be right before the nearest row is looked for, or the search would work on
    // the old order.
    if (reverted) window.UpdateFoundSetOrder();
    DataEntryModel& model = window.GetDataEntryModel();
    model.GotoNearestRow(model.IsInFindMode());
}

// Deletes at most one layout, the last in custom order that is based on the occurrence. With
// layouts A, B and C, where A and C use it, C goes and A stays. The result is true only if a
// layout was found and its deletion gave no error.
bool DeleteLastLayout(TFLayoutCatalog& layouts, const HBAbstractKey& occurrence) {
    HBAbstractKey last = KUnknown;
    const auto all = layouts.MakeLayoutIterator(DBCatalog::OrderingID::kCustom);
    while (all->Next()) {
        if (layouts.GetMemberTableAliasKey(all->GetCurrentKey()) == occurrence) last = all->GetCurrentKey();
    }
    return last != KUnknown && !TFLayout(layouts, last).Delete();
}

void DeleteTable(DBFileUser& file, const HBAbstractKey& occurrenceKey) {
    DBSchema schema(file);
    DBTableAlias occurrence(schema.GetTableAliasCatalog(), occurrenceKey);
    // The base table's key is taken from the occurrence, so this has to come before the occurrence
    // is deleted.
    DBTable table(schema.GetTableCatalog(), occurrence.GetBaseTableKey());
    // Delete returns an error or nothing, so the schema is committed only when both deletions
    // worked; if the first fails, the second is not tried.
    if (!occurrence.Delete() && !table.Delete()) schema.Commit();
}

}  // namespace

bool ScriptRuntimeBase::IsTransactionOpen() const { return mTransaction->IsOpen(); }

bool ScriptRuntimeBase::IsTransactionOpenInWindow(const TFWindowModel& window) const {
    return mTransaction->GetWindow() == &window;
}

bool ScriptRuntimeBase::IsTransactionOpenInWindow() {
    const TFWindowModel* window = GetWindow(false);
    return window && IsTransactionOpenInWindow(*window);
}

DBTransaction* ScriptRuntimeBase::GetScriptTransaction() const { return mTransaction->GetTransaction(); }

int16_t ScriptRuntimeBase::GetScriptTransactionErrorLineNumber() const {
    return mModel.GetTransactionErrorLocation().line;
}

bool ScriptRuntimeBase::SkipValidateDataEntryInTransaction() const { return mTransaction->SkipsValidation(); }

bool ScriptRuntimeBase::IsSkippingToCommit() const {
    // A revert always leads to skipping. A recorded error does so only while mTransactionAborts is
    // on.
    return mTransaction->IsReverted() || (mTransactionAborts && mTransaction->GetError());
}

bool ScriptRuntimeBase::SkipNextStepInTransaction() const {
    const ScriptStepListIter* steps = GetCurrentStepList();
    const ScriptStep* next = steps ? (*steps)->GetStepPtr(steps->GetCurrentIndex() + 1) : nullptr;
    // The commit step is exempt because it has to run to close the transaction: if step 4 fails,
    // steps 5 and 6 are passed over and a commit at 7 is carried out. At the end of the list there
    // is no next step and nothing to skip.
    return IsSkippingToCommit() && next && next->Id() != StepId::kCommitTransaction;
}

void ScriptRuntimeBase::SetTransactionError(const DBError& error) {
    // A step put off by a trigger or a script that is paused has not finally failed, so neither
    // marks the transaction.
    if (!error || !IsTransactionOpen() || error == Error::kDeferredByTrigger || IsPausedByScript()) return;
    // With mTransactionAborts off, ordinary step errors are passed over, but the code that a
    // revert step sets itself is still recorded.
    if (!mTransactionAborts && mStep->Id() != StepId::kAbortTransaction) return;
    mTransaction->SetError(error);
    mModel.SetTransactionErrorLocation(*this);
}

void ScriptRuntimeBase::ResetScriptTransaction() {
    // A script that ends inside another one's transaction must leave it open, so the frame is
    // checked first.
    if (mTransaction->WasOpenedBy(GetCurrentStackFrame())) mTransaction->ClearOpenAndError();
}

// The steps

DBError ScriptRuntimeBase::DoCommitRecord() {
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    DBTransaction& transaction = window->GetTransaction();
    // Holds for the exit below, after which the earlier setting comes back, so one forced commit
    // does not affect later ones.
    const ScopedSetter<bool> force(mStep->Has(StepFlag::Commit::kESSForceCommit), transaction.GetAllowDirtyWrites(),
                                   [&](bool allow) { transaction.SetAllowDirtyWrites(allow); });
    return Unwrap(window->GetActive().Exit(false));
}

DBError ScriptRuntimeBase::DoBeginTransaction(TFWindowModel& window) {
    // The record being edited is dealt with before the transaction opens, so that its changes do
    // not become part of it. If a trigger defers this, or there is no stack frame to own the
    // transaction, nothing is opened.
    const DBError error = window.GetActive().Exit(false);
    if (error == Error::kDeferredByTrigger || !GetCurrentStackFrame()) return error;
    if (!mTransaction->BeginTransaction(window, *GetCurrentStackFrame(), mStep->GetExternalID())) {
        return Error::kCommandUnavailable;
    }
    mModel.mTransactionErrorLocation.Reset();
    // The transaction is opened even though leaving the record failed, and then marked as failed.
    // The later commit or revert finds that mark, closes it and returns this error instead of
    // writing anything.
    if (error) {
        mTransaction->FailAtOpen(error);
        mModel.SetTransactionErrorLocation(*this);
        return error;
    }
    mTransaction->SetSkipValidation(mStep->Has(StepFlag::Commit::kSkipValidation));
    mTransaction->SetAllowDirtyWrites(mStep->Has(StepFlag::Commit::kESSForceCommit));
    mTransaction->SetSkipAutoEnter(mStep->Has(StepFlag::Commit::kSkipAutoEntry));
    return {};
}

DBError ScriptRuntimeBase::DoAbortTransaction() {
    if (mStep->Has(StepFlag::AbortTransaction::kCondition)) {
        // If the condition cannot be worked out, the step fails without reverting; if it is false,
        // the step succeeds without reverting.
        if (DBError error = SolveCalculation(mScratch, RevertSlot::kCondition)) return error;
        if (!mScratch.GetAsBoolean()) return {};
    }
    // The revert comes before the error code and message are worked out, so those calculations run
    // on the reverted data. A failure in them no longer undoes the revert.
    if (DBError error = InternalCommitOrAbortTransaction(false)) return error;
    if (!mStep->Has(StepFlag::AbortTransaction::kErrorCode)) return {};

    if (DBError error = SolveCalculation(mScratch, RevertSlot::kErrorCode)) return error;
    const int32_t number = mScratch.GetAsNumber().AsLong();
    DBError custom(number);
    // A number that DBError does not hold unchanged, or that is not a custom error, is dropped
    // without an error; the revert itself stands.
    if (custom.GetNumber() != number || !IsCustomError(custom)) return {};
    // The number was copied out above, because this reuses mScratch. If the message fails or is
    // empty, the plain code is kept.
    if (!SolveCalculation(mScratch, RevertSlot::kErrorMessage) && !mScratch.IsEmpty()) {
        custom = ErrorString(custom.GetCode(), mScratch.GetAsUnistring());
    }
    SetTransactionError(custom);
    return {};
}

DBError ScriptRuntimeBase::InternalCommitOrAbortTransaction(bool commit) {
    // Any frame may revert an open transaction, but only the one that opened it may commit it.
    if (!IsTransactionOpen() || (commit && !mTransaction->WasOpenedBy(GetCurrentStackFrame()))) {
        return Error::kCommandUnavailable;
    }
    const ScopedSetter committing(mCommittingTransaction, commit);
    DBError result;
    // Has to be read before ClearOpenAndError below; it decides whether a failed commit is still
    // to be announced.
    const bool revertedByStep = mTransaction->IsReverted() && !mTransaction->FailedAtOpen();
    // There is nothing left to write or undo here, so the stored error is handed over and the
    // transaction closed. This is how a commit step ends a transaction that was reverted earlier.
    if (mTransaction->FailedAtOpen() || mTransaction->IsReverted()) {
        result = mTransaction->GetError();
        mTransaction->ClearOpenAndError();
    } else if (TFWindowModel* window = mTransaction->GetWindow()) {
        result = FinishTransaction(*window, commit);
    } else if (commit) {
        result = mTransaction->CommitTransaction(true);
    } else {
        mTransaction->AbortTransaction();
    }
    result = Unwrap(result);
    // After a revert step that set a custom error, the commit returns that error but does not
    // announce a second revert. A transaction that failed at opening is announced here, and a
    // deferred one has not ended yet.
    if (commit && result && !revertedByStep && result != Error::kDeferredByTrigger) {
        OnTransactionReverted(result, mModel.GetTransactionErrorLocation());
    }
    return result;
}

DBError ScriptRuntimeBase::FinishTransaction(TFWindowModel& window, bool commit) {
    ActiveObjectBase& active = window.GetActive();
    const bool inPortal = active.HasPortal();
    // What is being edited is saved only for a commit with no recorded error; otherwise it is left
    // without saving.
    DBError result = LeaveActiveObject(active, commit && !mTransaction->GetError());
    // Returns before anything is committed or reverted, so the transaction is still there when the
    // trigger has finished.
    if (result == Error::kDeferredByTrigger) return result;

    // An edit that cannot be saved fails the commit even if errors are otherwise passed over.
    mTransaction->SetError(result);
    if (commit) {
        result = mTransaction->CommitTransaction(!mTransaction->SkipsValidation());
        if (result) mModel.SetTransactionErrorLocation(*this);
    } else {
        mTransaction->AbortTransaction();
        // An error met while leaving the object does not matter to a revert, which has dropped the
        // edit anyway.
        result.Clear();
    }
    if (inPortal || active.HasObject()) active.ResetState(ActiveObjectBase::Kind::kNone);
    ExplainTransactionEnd(commit, result);
    // A failed commit counts as a revert from here on, both for the found set and for the imported
    // tables.
    GotoNearestRow(window, !commit || result);
    SettleImports(window, commit && !result);
    return result;
}

void ScriptRuntimeBase::RevertAndCloseTransaction() {
    // Fetched before the transaction is closed, since the row and the imports are still settled in
    // this window afterwards.
    TFWindowModel* window = mTransaction->GetWindow();
    // What is being typed belongs to the transaction, and must not be saved after it.
    if (window && window->GetActive().IsModified()) window->GetActive().ResetState(ActiveObjectBase::Kind::kNone);
    mTransaction->AbortTransaction();
    mTransaction->ClearOpenAndError();
    if (!window) return;
    GotoNearestRow(*window, true);
    SettleImports(*window, false);
}

void ScriptRuntimeBase::ExplainTransactionEnd(bool commit, const DBError& result) const {
    // A commit that worked prints nothing; a revert or a failed commit does, if script errors are
    // being printed.
    if (!Debug::IsPrintable(Debug::kScriptErrors) || (commit && !result)) return;
    const ScriptRuntimeModel::ErrorLocation& location = mModel.GetTransactionErrorLocation();
    Debug::Line line(true);
    if (commit) {
        line << "Script step \"Commit Transaction\" returned error in script: \""
             << (GetCurrentStackFrame() ? GetCurrentStackFrame()->GetName() : unistring()) << "\"\nError:\t[" << result
             << ']';
    } else {
        line << "Script step \"Revert Transaction\" was called";
    }
    line << "\nLine:\t[" << location.line << "]\nScript: \"" << location.scriptName << '"';
    if (commit) line << "\nRevert the transaction";
}

// Imports

void ScriptRuntimeBase::AddTransactionNewTableAliasKey(const HBAbstractKey& occurrence) {
    if (occurrence != KUnknown) mTransaction->AddNewTableAliasKey(occurrence);
}

void ScriptRuntimeBase::AddTransactionUnfilledTableAliasKey(const HBAbstractKey& occurrence) {
    if (occurrence != KUnknown) mTransaction->GetImports().unfilledOccurrences.push_back(occurrence);
}

void ScriptRuntimeBase::SetOriginalLayoutKeyBeforeImport(const HBAbstractKey& layout) {
    HBAbstractKey& before = mTransaction->GetImports().layoutBefore;
    // The first import wins: if one starts on layout 3 and the next on layout 5, 3 is kept and is
    // where the window returns.
    if (before == KUnknown) before = layout;
}

// Just a note for later; the locks are released when SettleImports runs.
void ScriptRuntimeBase::SetTransactionNeedsToKillAllLocks() { mTransaction->GetImports().killLocks = true; }

void ScriptRuntimeBase::ResetScriptTransactionDeferDependencies() {
    mTransaction->SetTransactionDeferDependencies(false);
}

void ScriptRuntimeBase::SettleImports(TFWindowModel& window, bool kept) {
    // Takes the notes and leaves an empty set behind, so nothing is settled twice.
    const ScriptTransactionMgr::Imports imports = std::exchange(mTransaction->GetImports(), {});
    TFFileUser& file = window.GetFileUser();
    // Comes before the early return, because locks may have to go even when no table was made.
    if (imports.killLocks) DBLockMgr::KillAllLocks(DBLockUser(file, window.GetTransaction(true).GetID()));
    if (imports.newOccurrences.empty()) return;

    // A committed transaction keeps the new tables, but for those that a failed import made and nothing filled since.
    const auto isKept = [&](const HBAbstractKey& occurrence) {
        const std::vector<HBAbstractKey>& unfilled = imports.unfilledOccurrences;
        return kept && (std::ranges::find(unfilled, occurrence) == unfilled.end() ||
                        file.GetTableProxy(occurrence).GetRowCount() > 0);
    };
    // After a revert the window goes back to the layout that it showed before the imports; after a commit only from a
    // layout that went.
    bool goesBack = false;
    // Goes from the newest table to the oldest.
    for (const HBAbstractKey& occurrence : imports.newOccurrences | std::views::reverse) {
        if (isKept(occurrence)) continue;
        // Must be read before the layout is deleted, when the window can still tell which
        // occurrence it shows.
        const bool shown = window.GetLayout().GetTableAliasKey() == occurrence;
        // After a revert any deleted layout sends the window back; after a commit only the
        // deletion for the occurrence it was showing does.
        if (DeleteLastLayout(file.GetLayoutCatalog(), occurrence)) goesBack |= !kept || shown;
        DeleteTable(file, occurrence);
    }
    OnTransactionTablesSettled(kept);
    // Left until all deletions are done and OnTransactionTablesSettled has been called.
    if (goesBack) window.GotoLayout(imports.layoutBefore, false);
}

}  // namespace Zelto
