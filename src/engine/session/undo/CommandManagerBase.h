#pragma once

#include "engine/session/undo/IUndoCommand.h"

#include <atomic>
#include <deque>
#include <memory>

namespace Zelto {

/// Runs commands and keeps them on an undo and a redo stack. It takes over every command that it is given, and ends it
/// with Release. For one thread.
///
/// A command records the state before it. So the first undo of a series has the factory capture the newest state, as a
/// final snapshot at the bottom of the redo stack.
class CommandManagerBase {
public:
    using CommandList = std::deque<IUndoCommand*>;
    enum class LastAction { kNone = 0, kUndo = 1, kRedo = 2 };

    static constexpr uint32_t kFinalSnapshotPointID = 0xFFFFFFFE;
    static constexpr uint32_t kMergeMilliseconds = 300;

    explicit CommandManagerBase(uint32_t maxUndoLevel);
    CommandManagerBase(const CommandManagerBase&) = delete;
    CommandManagerBase& operator=(const CommandManagerBase&) = delete;
    virtual ~CommandManagerBase();

    /// Unique in the process.
    uint32_t GetManagerID() const { return mID; }
    void SetUndoCommandFactory(std::unique_ptr<IUndoCommmandFactory> factory) { mFactory = std::move(factory); }

    // Each answers the command's error. A command that fails is released, and is on neither stack.
    DBError DoCommand(IUndoCommand* command);
    virtual DBError Undo();
    virtual DBError Redo();

    bool CanUndo() const { return !mUndoList.empty(); }
    bool CanRedo() const { return mRedoList.size() >= 2; }
    /// Null for none.
    IUndoCommand* GetLastUndoCommand() const { return mUndoList.empty() ? nullptr : mUndoList.back(); }
    IUndoCommand* GetLastRedoCommand() const { return mRedoList.empty() ? nullptr : mRedoList.back(); }
    LastAction GetLastAction() const { return mLastAction; }

    uint32_t GetMaxUndoLevel() const { return mMaxUndoLevel; }
    /// Applies from the next step.
    void SetMaxUndoLevel(uint32_t level) { mMaxUndoLevel = level; }
    /// While this is off, a normal command opens a step only after ForceStep. A clear turns it on again.
    void SetMergeSteps(bool merge) { mMergeSteps = merge; }
    /// The next normal command opens a step.
    void ForceStep() { mForceStep = true; }

    bool IsDirty() const { return mChangeCount != 0; }
    void SetClean() { mChangeCount = 0; }
    /// 0 while there is nothing to undo.
    uint32_t GetCurrentPointID() const;
    void UpdateSavePointID() { mSavePointID = GetCurrentPointID(); }
    bool StackAtSavedPoint() const { return GetCurrentPointID() == mSavePointID; }

    /// The oldest step goes when the stack is full.
    void AddUndo(IUndoCommand* command);
    void AddRedo(IUndoCommand* command) { mRedoList.push_back(command); }
    void TakeFinalSnapShot();
    /// Takes the newest step back without undoing it. `restoreRedo` brings back the redo stack that it displaced.
    void DeleteLastCommand(bool revert, bool restoreRedo);
    void SwapRedoListPtr() { mRedoList.swap(mSpareList); }
    void ClearUndoList() { ClearCommandList(&mUndoList); }
    void ClearRedoList() { ClearCommandList(&mRedoList); }
    static void ClearCommandList(CommandList* list);
    /// With `onlyIfNeeded`, only when ShouldClear says so.
    void Clear(bool onlyIfNeeded);

protected:
    virtual DBError RedoExecuteChooser(IUndoCommand& undone, IUndoCommand& next) { return next.Redo(undone); }
    virtual void PreClear() {}
    virtual void PostClear() {}
    virtual bool ShouldClear() const { return true; }
    virtual void SubClass_UpdateBeforeFinalSnapshot() {}

private:
    static inline std::atomic<uint32_t> CommandManagerID = 0;

    bool AllowTakeSnapshot(const IUndoCommand& command);
    void Internal_Clear();

    const uint32_t mID = ++CommandManagerID;
    std::unique_ptr<IUndoCommmandFactory> mFactory;
    CommandList mUndoList;
    CommandList mRedoList;
    /// The redo stack that the newest step has displaced.
    CommandList mSpareList;
    bool mRedoListPutAside = false;
    uint32_t mMaxUndoLevel;
    uint32_t mPointCounter = 0;
    uint32_t mSavePointID = 0;
    LastAction mLastAction = LastAction::kNone;
    /// Negative after undoing past the last SetClean.
    int32_t mChangeCount = 0;
    bool mMergeSteps = true;
    bool mForceStep = false;
    Tick mLastCommandTime;
};

}  // namespace Zelto
