/*
 * Moves commands between an undo and a redo stack, with a spare list for a redo stack that a new
 * step has displaced. As a step holds the state before it, redoing one uses the entry below it on
 * the redo stack, which holds the state after it. So a redo needs two entries, and a single one
 * left over is cleared. The point id on top of the undo stack tells whether the stack is at the
 * saved point.
 */
#include "engine/session/undo/CommandManagerBase.h"

#include <utility>

namespace Zelto {
namespace {

IUndoCommand* Pop(CommandManagerBase::CommandList& list) {
    IUndoCommand* last = list.back();
    list.pop_back();
    return last;
}

}  // namespace

CommandManagerBase::CommandManagerBase(uint32_t maxUndoLevel) : mMaxUndoLevel(maxUndoLevel) {}

// In a destructor PreClear and PostClear resolve to the empty versions of this class, so overrides
// do not run from here.
CommandManagerBase::~CommandManagerBase() { Internal_Clear(); }

bool CommandManagerBase::AllowTakeSnapshot(const IUndoCommand& command) {
    using Mode = IUndoCommand::SnapshotMode;
    if (const Mode mode = command.GetSnapshotMode(); mode != Mode::kNormal) return mode == Mode::kAlways;
    // The request is used up by the first normal command; commands of other modes leave it
    // pending.
    if (std::exchange(mForceStep, false)) return true;
    if (!mMergeSteps) return false;
    // Merging commands join while each comes within 300 ms of the one before, not of the step's
    // start: at 0, 200 and 400 ms they make one step, and one at 701 ms opens the next.
    return mUndoList.empty() || command.GetCommandType() != IUndoCommand::kMergingType ||
           mUndoList.back()->GetCommandType() != IUndoCommand::kMergingType ||
           Tick::DiffMillis(command.GetTimeStamp(), mLastCommandTime) > kMergeMilliseconds;
}

DBError CommandManagerBase::DoCommand(IUndoCommand* command) {
    const bool opensStep = AllowTakeSnapshot(*command);
    // Stored only after the test above, which needs the time of the previous command.
    mLastCommandTime = command->GetTimeStamp();
    if (opensStep) {
        if (CanUndo() && mUndoList.back()->GetCommandType() != IUndoCommand::kUnfollowedType) {
            command->SetFollowsCommand(true);
        }
        command->SetPointID(++mPointCounter);
    }
    if (DBError error = command->Execute(); error || !opensStep) {
        command->Release();
        return error;
    }
    // The spare list must be empty before the swap, since it becomes the new redo stack.
    ClearCommandList(&mSpareList);
    mRedoListPutAside = !mRedoList.empty();
    SwapRedoListPtr();
    AddUndo(command);
    return {};
}

void CommandManagerBase::AddUndo(IUndoCommand* command) {
    // With a limit of 3, adding D to A, B, C leaves B, C, D. Even a limit of 0 keeps the newest
    // step.
    if (CanUndo() && mUndoList.size() >= mMaxUndoLevel) {
        mUndoList.front()->Release();
        mUndoList.pop_front();
    }
    mUndoList.push_back(command);
    if (mChangeCount < 0 && !mRedoList.empty()) {
        mChangeCount = static_cast<int32_t>(mRedoList.size() + mUndoList.size());
    }
    ++mChangeCount;
}

void CommandManagerBase::TakeFinalSnapShot() {
    if (!CanUndo() || !mRedoList.empty()) return;
    ClearCommandList(&mSpareList);
    // Without a factory the newest state is not captured, and the step undone first cannot be
    // redone.
    if (!mFactory) return;
    SubClass_UpdateBeforeFinalSnapshot();
    IUndoCommand* snapshot = mFactory->CreateCommand(mUndoList.back()->GetCommandType(), 0);
    snapshot->SetPointID(kFinalSnapshotPointID);
    AddRedo(snapshot);
}

DBError CommandManagerBase::Undo() {
    if (!CanUndo()) return {};
    // Must come before the pop and the undo: it reads the type of the newest step and captures the
    // state that the undo is about to change.
    TakeFinalSnapShot();
    --mChangeCount;
    IUndoCommand* command = Pop(mUndoList);
    if (DBError error = command->Undo()) {
        command->Release();
        return error;
    }
    mLastAction = LastAction::kUndo;
    AddRedo(command);
    command->SetModified(!StackAtSavedPoint());
    return {};
}

DBError CommandManagerBase::Redo() {
    if (!CanRedo()) return {};
    ++mChangeCount;
    IUndoCommand* undone = Pop(mRedoList);
    // After A and B are undone, the redo stack is snapshot, B, A. Redoing A pops it and calls B
    // with it; redoing B then calls the snapshot.
    const DBError error = RedoExecuteChooser(*undone, *mRedoList.back());
    if (error) {
        undone->Release();
    } else {
        mLastAction = LastAction::kRedo;
        AddUndo(undone);
        // Only after AddUndo, because the saved point is compared with the top of the undo stack.
        undone->SetModified(!StackAtSavedPoint());
    }
    // A lone snapshot left here would keep the next undo from capturing a new one.
    if (!CanRedo()) ClearRedoList();
    return error;
}

uint32_t CommandManagerBase::GetCurrentPointID() const { return CanUndo() ? mUndoList.back()->GetPointID() : 0; }

void CommandManagerBase::DeleteLastCommand(bool revert, bool restoreRedo) {
    if (!CanUndo()) return;
    // The flag is reset, so a second call does not swap the lists back.
    if (restoreRedo && std::exchange(mRedoListPutAside, false)) SwapRedoListPtr();
    IUndoCommand* command = Pop(mUndoList);
    --mChangeCount;
    if (revert) command->Revert();
    command->Release();
}

void CommandManagerBase::ClearCommandList(CommandList* list) {
    // The list is emptied first, so it no longer holds these commands while they are being
    // released.
    for (IUndoCommand* command : std::exchange(*list, {})) {
        command->DiscardPoint(command->GetPointID());
        command->Release();
    }
}

void CommandManagerBase::Clear(bool onlyIfNeeded) {
    if (!onlyIfNeeded || ShouldClear()) Internal_Clear();
}

void CommandManagerBase::Internal_Clear() {
    mMergeSteps = true;
    // With both at 0, the emptied undo stack counts as the saved point.
    mPointCounter = mSavePointID = 0;
    PreClear();
    for (CommandList* list : {&mUndoList, &mRedoList, &mSpareList}) ClearCommandList(list);
    PostClear();
}

}  // namespace Zelto
