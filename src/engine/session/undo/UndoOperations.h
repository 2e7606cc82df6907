#pragma once

#include <cstdint>

namespace Zelto {

/// The kind of edit that an undo step takes back. The application adds codes of its own.
enum class UndoOperations : uint32_t {
    kNone = 0,
    kTyping = 1,
    kDelete = 4,
    kPasteStyle = 5,  ///< The second step of a styled paste.
    kCut = 6,
    kPaste = 7,
    kClear = 8,
    kValueListEntry = 23,
    kInsert = 24,
};

}  // namespace Zelto
