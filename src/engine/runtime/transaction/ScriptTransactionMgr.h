#pragma once

#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"

#include <cstdint>
#include <vector>

namespace Zelto {

class DBTransaction;
class ScriptStackElement;
class TFWindowModel;

/// The transaction that a script has opened in a window: its changes wait in the window's DBTransaction. A revert
/// leaves it open, so that the script can skip to the commit.
class ScriptTransactionMgr {
public:
    /// What imports have left to be cleaned up. It outlasts the transaction, until the next one begins.
    struct Imports {
        std::vector<HBAbstractKey> newOccurrences{};
        /// Those of the new ones whose import failed before it stored a record: they go at a commit too, while their
        /// tables hold none.
        std::vector<HBAbstractKey> unfilledOccurrences{};
        HBAbstractKey layoutBefore = KUnknown;
        bool killLocks = false;
    };

    /// False when one is open already. `commitIndex` is the step that ends it.
    bool BeginTransaction(TFWindowModel& window, const ScriptStackElement& frame, int16_t commitIndex);
    /// Reverts in place of committing when an error has been recorded, and answers it. Closes in any case.
    DBError CommitTransaction(bool validate);
    void AbortTransaction();
    /// Closes, leaving the window's changes as they are.
    void ClearOpenAndError();
    void OnCloseWindow(const TFWindowModel& window);

    bool IsOpen() const { return mState.open; }
    bool IsReverted() const { return mState.reverted; }
    /// Both are null unless it is open, and once the window has closed.
    TFWindowModel* GetWindow() const { return mState.window; }
    DBTransaction* GetTransaction() const;
    bool WasOpenedBy(const ScriptStackElement* frame) const;
    int16_t GetCommitIndex() const { return mState.commitIndex; }

    /// The last that was recorded.
    const DBError& GetError() const { return mState.error; }
    void SetError(const DBError& error);
    /// The window's record could not be left, so nothing in the window belongs to the transaction.
    void FailAtOpen(const DBError& error);
    bool FailedAtOpen() const { return mState.failedAtOpen; }

    // Switches, which last until it closes
    bool SkipsValidation() const { return mState.skipValidation; }
    void SetSkipValidation(bool skip) { mState.skipValidation = skip; }
    void SetAllowDirtyWrites(bool allow);
    void SetSkipAutoEnter(bool skip);
    void SetTransactionDeferDependencies(bool defer);

    Imports& GetImports() { return mImports; }
    void AddNewTableAliasKey(const HBAbstractKey& occurrence) { mImports.newOccurrences.push_back(occurrence); }

private:
    struct State {
        bool open = false;
        bool reverted = false;
        bool failedAtOpen = false;
        bool skipValidation = false;
        bool allowedDirtyWrites = false;
        TFWindowModel* window = nullptr;
        uint64_t openingFrameID = 0;
        int16_t commitIndex = 0;
        DBError error{};
    };

    State mState;
    Imports mImports;
};

}  // namespace Zelto
