#pragma once

#include "basekit/thread/Tick.h"
#include "datacore/store/DBError.h"

#include <cstdint>

namespace Zelto {

/// One reversible change of layout editing, which the application implements.
class IUndoCommand {
public:
    /// Commands of this type that follow each other closely form one undo step.
    static constexpr uint32_t kMergingType = 5;
    /// A step that comes after one of this type is not told that it follows a command.
    static constexpr uint32_t kUnfollowedType = 28;
    /// Whether the command opens an undo step. Any other value means kNever.
    enum class SnapshotMode : uint32_t { kNormal = 0, kNever = 1, kAlways = 2 };

    virtual DBError Execute() = 0;
    /// Restores the state that the command has recorded.
    virtual DBError Undo() = 0;
    /// Called on the command that follows `undone`, to bring back the state between the two.
    virtual DBError Redo(IUndoCommand& undone) = 0;
    virtual void SetPointID(uint32_t id) = 0;
    /// The command is thrown away without being undone.
    virtual void DiscardPoint(uint32_t id) = 0;
    virtual void SetFollowsCommand(bool follows) = 0;
    virtual uint32_t GetCommandType() const = 0;
    virtual uint32_t GetPointID() const = 0;
    virtual SnapshotMode GetSnapshotMode() const = 0;
    virtual void Revert() = 0;
    /// After an undo or a redo: whether the state differs from the saved one.
    virtual void SetModified(bool modified) = 0;
    /// When the command was made.
    virtual Tick GetTimeStamp() const = 0;
    /// The manager gives the command up, and it frees itself.
    virtual void Release() = 0;

protected:
    virtual ~IUndoCommand() = default;
};

class IUndoCommmandFactory {
public:
    /// A command of that type that captures the present state. Never null.
    virtual IUndoCommand* CreateCommand(uint32_t type, uint32_t option) = 0;
    virtual ~IUndoCommmandFactory() = default;
};

}  // namespace Zelto
