#pragma once

#include "engine/session/undo/UndoOperations.h"

#include <memory>
#include <optional>
#include <vector>

namespace Zelto {

struct UndoState;

/// The chain of texts behind Undo and Redo while a field is being edited.
class UndoManager {
public:
    enum class UndoDirection { kUndo = 0, kRedo = 1 };

    /// The chain has no bound, whatever the size.
    explicit UndoManager(int /*chainSize*/) {}
    void SetChainSize(int) {}

    bool CanUndo(UndoDirection direction) const;
    /// kNone when there is no such step.
    UndoOperations GetOperation(UndoDirection direction) const;
    /// Relabels the step that Undo would take back, unless an undo is under way.
    void SetOperation(UndoOperations operation);
    void MakeDirty(bool dirty) { mDirty = dirty; }
    bool IsDirty() const { return mDirty; }
    void ClearUndo();
    /// Drops what could be redone. During an undo, a state is only taken at the end of the chain.
    void Push(std::shared_ptr<UndoState> state);
    /// The state to apply, or null when there is none. EndUndo completes the step.
    std::shared_ptr<UndoState> BeginUndo(UndoDirection direction);
    void EndUndo();

private:
    std::vector<std::shared_ptr<UndoState>> mChain;
    size_t mPosition = 0;
    std::optional<size_t> mTarget;
    bool mDirty = true;
};

}  // namespace Zelto
