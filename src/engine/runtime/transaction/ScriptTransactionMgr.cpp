/*
 * Tracks the one transaction a script may hold open and drives the DBTransaction of its window.
 * Beginning fills mState, a commit or ClearOpenAndError empties it, and errors and a revert are
 * recorded there in between. The DBTransaction is reached through the window pointer in mState, so
 * once the window has closed, the calls that would change the transaction pass it by.
 */
#include "engine/runtime/transaction/ScriptTransactionMgr.h"

#include "datacore/records/edit/DBTransaction.h"
#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

bool ScriptTransactionMgr::BeginTransaction(TFWindowModel& window, const ScriptStackElement& frame,
                                            int16_t commitIndex) {
    if (IsOpen()) return false;
    mState = {.open = true, .window = &window, .openingFrameID = frame.GetStackID(), .commitIndex = commitIndex};
    mImports = {};
    // Read only after mState holds the window, since GetTransaction goes through it. The old
    // setting is kept for ClearOpenAndError to put back.
    mState.allowedDirtyWrites = GetTransaction()->GetAllowDirtyWrites();
    GetTransaction()->SetScriptTransaction(true);
    return true;
}

DBError ScriptTransactionMgr::CommitTransaction(bool validate) {
    DBError error = Error::kWindowMissing;
    if (DBTransaction* transaction = GetTransaction()) {
        // A recorded error keeps Commit from being called at all. `error` is a copy, so it
        // outlasts the reset of mState below.
        error = mState.error ? mState.error : DBError(transaction->Commit(nullptr, validate));
        if (error) transaction->Abort();
    }
    ClearOpenAndError();
    return error;
}

void ScriptTransactionMgr::AbortTransaction() {
    if (DBTransaction* transaction = GetTransaction()) transaction->Abort();
    mState.reverted = true;
}

void ScriptTransactionMgr::ClearOpenAndError() {
    // The switches go back before mState is emptied, because the reset drops the window pointer.
    if (DBTransaction* transaction = GetTransaction()) {
        transaction->SetAllowDirtyWrites(mState.allowedDirtyWrites);
        transaction->SetSkipAutoEnter(false);
        transaction->SetScriptTransaction(false);
    }
    mState = {};
}

void ScriptTransactionMgr::OnCloseWindow(const TFWindowModel& window) {
    // The state stays open: a later commit answers kWindowMissing and closes it.
    if (mState.window == &window) mState.window = nullptr;
}

DBTransaction* ScriptTransactionMgr::GetTransaction() const {
    return mState.window ? &mState.window->GetTransaction(true) : nullptr;
}

bool ScriptTransactionMgr::WasOpenedBy(const ScriptStackElement* frame) const {
    return IsOpen() && frame && frame->GetStackID() == mState.openingFrameID;
}

void ScriptTransactionMgr::SetError(const DBError& error) {
    // An empty error does not wipe out one recorded earlier.
    if (error) mState.error = error;
}

void ScriptTransactionMgr::FailAtOpen(const DBError& error) {
    mState.error = error;
    mState.failedAtOpen = true;
}

void ScriptTransactionMgr::SetAllowDirtyWrites(bool allow) {
    if (DBTransaction* transaction = GetTransaction()) transaction->SetAllowDirtyWrites(allow);
}

void ScriptTransactionMgr::SetSkipAutoEnter(bool skip) {
    if (DBTransaction* transaction = GetTransaction()) transaction->SetSkipAutoEnter(skip);
}

void ScriptTransactionMgr::SetTransactionDeferDependencies(bool defer) {
    if (DBTransaction* transaction = GetTransaction()) transaction->SetDeferDependencies(defer);
}

}  // namespace Zelto
