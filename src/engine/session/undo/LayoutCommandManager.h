#pragma once

#include <cstdint>

namespace Zelto {

class TFWindowModel;

/// One reversible change of layout editing, which the application implements.
// TODO(session): the rest of the interface, in a file of its own
class IUndoCommand {
public:
    virtual ~IUndoCommand() = default;
    virtual uint32_t GetCommandType() const = 0;
};

/// The undo and redo stacks of a window's layout editing.
// TODO(session): CommandManagerBase, the other operations and all bodies
class LayoutCommandManager {
public:
    static constexpr uint32_t kNoLimit = 0xFFFFFFFD;

    LayoutCommandManager(TFWindowModel* window, uint32_t maxUndoLevel);
    ~LayoutCommandManager();

    bool CanUndo() const;
    bool CanRedo() const;
    /// Null for none.
    IUndoCommand* GetLastUndoCommand() const;
    IUndoCommand* GetLastRedoCommand() const;
    /// With `onlyIfNeeded`, only when the layout or its theme has changed behind the stacks.
    void Clear(bool onlyIfNeeded);
};

}  // namespace Zelto
