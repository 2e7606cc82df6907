// Leads Undo and Redo to whichever of a window's three mechanisms is in use.

#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/undo/LayoutCommandManager.h"

namespace Zelto {

using UndoDirection = UndoManager::UndoDirection;

// Made on first use. CanUndo and CanRedo test the pointer instead of calling this, so a mere
// question creates no manager.
LayoutCommandManager& TFWindowModel::GetLayoutCommandManager() const {
    if (!mLayoutCommands) {
        mLayoutCommands = std::make_unique<LayoutCommandManager>(&GetWindow(), LayoutCommandManager::kNoLimit);
    }
    return *mLayoutCommands;
}

// The undo manager takes precedence when the active object uses it; otherwise the operation is
// kept in mUndoOperation.
void TFWindowModel::SetUndoOperation(UndoOperations operation) {
    if (GetActive().UseUndoManager()) {
        mUndoManager.SetOperation(operation);
    } else {
        mUndoOperation = operation;
    }
}

UndoOperations TFWindowModel::GetUndoOperation() const {
    if (GetActive().UseUndoManager()) return mUndoManager.GetOperation(UndoDirection::kUndo);
    if (!IsInMode(UserMode::kLayout)) return mUndoOperation;
    // CanUndo is asked first because in layout mode it is false without a command manager, which
    // makes the dereference valid.
    return CanUndo() ? UndoOperations{mLayoutCommands->GetLastUndoCommand()->GetCommandType()} : UndoOperations::kNone;
}

UndoOperations TFWindowModel::GetRedoOperation() const {
    if (GetActive().UseUndoManager()) return mUndoManager.GetOperation(UndoDirection::kRedo);
    // Undo and redo name the same operation here; mUndone decides which of them is on offer.
    if (!IsInMode(UserMode::kLayout)) return mUndoOperation;
    return CanRedo() ? UndoOperations{mLayoutCommands->GetLastRedoCommand()->GetCommandType()} : UndoOperations::kNone;
}

bool TFWindowModel::CanUndo() const {
    if (GetActive().UseUndoManager()) return GetActive().CanUndo(UndoDirection::kUndo);
    if (IsInMode(UserMode::kLayout)) return mLayoutCommands && mLayoutCommands->CanUndo();
    // One operation is held, so undo and redo exclude each other: with mUndone false it can be
    // undone, with true it can be redone.
    return !mUndone && mUndoOperation != UndoOperations::kNone;
}

bool TFWindowModel::CanRedo() const {
    if (GetActive().UseUndoManager()) return mUndoManager.CanUndo(UndoDirection::kRedo);
    if (IsInMode(UserMode::kLayout)) return mLayoutCommands && mLayoutCommands->CanRedo();
    return mUndone && mUndoOperation != UndoOperations::kNone;
}

// Without an active object, this does nothing.
void TFWindowModel::DoUndo(UndoDirection direction) {
    if (GetActive().IsActive()) GetActive().DoUndo(direction, true);
}

void TFWindowModel::DoRedo() { DoUndo(UndoDirection::kRedo); }

// Puts a new operation on offer for undo, as mUndone goes back to false. After kNone, outside
// layout mode, neither CanUndo nor CanRedo holds.
void TFWindowModel::ResetUndo(UndoOperations operation) {
    if (!GetActive().UseUndoManager()) {
        mUndoOperation = operation;
        mUndone = false;
    }
    if (GetActive().IsActive()) GetActive().ResetUndo(operation);
}

DBError TFWindowModel::DoSelectAll(bool) {
    if (!GetActive().IsActive()) return Error::kCommandUnavailable;
    return GetActive().DoSelectAll();
}

}  // namespace Zelto
