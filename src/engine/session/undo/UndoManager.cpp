/*
 * Keeps the texts from before the edits in one chain, where mPosition counts the steps that can be
 * undone. BeginUndo only picks a target, and EndUndo moves the position there.
 */
#include "engine/session/undo/UndoManager.h"

#include "engine/session/undo/UndoState.h"

namespace Zelto {

bool UndoManager::CanUndo(UndoDirection direction) const {
    return direction == UndoDirection::kUndo ? mPosition > 0 : mChain.size() > mPosition + 1;
}

UndoOperations UndoManager::GetOperation(UndoDirection direction) const {
    if (!CanUndo(direction)) return UndoOperations::kNone;
    // A redo applies the text at mPosition + 1, but the edit it repeats is labelled at mPosition.
    return mChain[direction == UndoDirection::kUndo ? mPosition - 1 : mPosition]->operation;
}

void UndoManager::SetOperation(UndoOperations operation) {
    if (mPosition > 0 && !mTarget) mChain[mPosition - 1]->operation = operation;
}

void UndoManager::ClearUndo() {
    mChain.clear();
    mPosition = 0;
    mTarget.reset();
    mDirty = true;
}

void UndoManager::Push(std::shared_ptr<UndoState> state) {
    if (!mTarget) mChain.resize(mPosition);
    // The first undo from position 1 appends the present text at index 1 for redo; a later one
    // finds it there.
    if (mChain.size() != mPosition) return;
    mChain.push_back(std::move(state));
    ++mPosition;
}

std::shared_ptr<UndoState> UndoManager::BeginUndo(UndoDirection direction) {
    if (!CanUndo(direction)) return nullptr;
    mTarget = direction == UndoDirection::kUndo ? mPosition - 1 : mPosition + 1;
    return mChain[*mTarget];
}

void UndoManager::EndUndo() {
    if (mTarget) mPosition = *mTarget;
    mTarget.reset();
}

}  // namespace Zelto
