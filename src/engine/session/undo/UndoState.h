#pragma once

#include "basekit/text/Text.h"
#include "engine/session/undo/UndoOperations.h"

namespace Zelto {

/// The text of a field as it was before an edit.
struct UndoState {
    UndoOperations operation;
    Text text;

    UndoState(UndoOperations edit, const Text& before) : operation(edit), text(before) {}
};

}  // namespace Zelto
