/*
 * Walks the cells of a long row through one movable window on its blob. TakeCell, Read and
 * ForEachPiece all get their bytes from Fill, so a view from one call ends with the next that
 * moves the window. TakeCell keeps its place in mNext, apart from the window, so a cell's bytes
 * can be read between two heads.
 */
#include "datacore/records/storage/LongRow.h"

#include <algorithm>

#include "basekit/thread/Task.h"
#include "datacore/store/SqlBlob.h"

namespace Zelto {

uint64_t LongRow::GetSize() const { return mImage.GetSize(); }

Error LongRow::Fill(uint64_t offset, size_t length, std::string_view& bytes) {
    // Clamped so that the subtraction cannot wrap: of 100 bytes, offset 90 and length 20 give 10,
    // and offset 120 gives none.
    length = static_cast<size_t>(std::min<uint64_t>(length, GetSize() - std::min(offset, GetSize())));
    if (length == 0) {
        bytes = {};
        return {};
    }
    if (offset < mWindowStart || offset + length > mWindowStart + mWindow.size()) {
        // A window of a whole piece, so that short cells in a row take one read between them.
        const auto size = static_cast<size_t>(std::min<uint64_t>(std::max(length, kPiece), GetSize() - offset));
        mWindow.resize(size);
        mWindowStart = offset;
        if (Error error = mImage.Read(offset, mWindow.data(), size)) {
            // An empty window makes the next request read again instead of taking these bytes for
            // valid.
            mWindow.clear();
            return error;
        }
    }
    bytes = std::string_view(mWindow).substr(static_cast<size_t>(offset - mWindowStart), length);
    return {};
}

bool LongRow::TakeCell(Cell& cell, Error& error) {
    std::string_view head;
    if (mNext >= GetSize() || (error = Fill(mNext, RowImage::kMaxCellHead, head))) return false;
    const size_t available = head.size();
    if (!RowImage::TakeHead(head, cell.head, cell.size)) return false;
    // TakeHead shortens `head` by what it read: 30 bytes before and 27 after put the cell's bytes
    // at mNext + 3.
    cell.start = mNext + (available - head.size());
    if (cell.size > GetSize() - cell.start) return false;
    mNext = cell.start + cell.size;
    return true;
}

Error LongRow::Read(const Cell& cell, std::string_view& bytes) {
    return Fill(cell.start, static_cast<size_t>(std::min<uint64_t>(cell.size, kPiece)), bytes);
}

Error LongRow::ForEachPiece(uint64_t start, uint64_t size,
                            const std::function<bool(std::string_view, bool last)>& take) {
    for (uint64_t offset = start, end = start + size; offset < end;) {
        if (!mTask.Continue()) return Error::kUserCanceled;
        std::string_view piece;
        if (Error error = Fill(offset, static_cast<size_t>(std::min<uint64_t>(end - offset, kPiece)), piece))
            return error;
        offset += piece.size();
        // An empty piece would never move `offset` on, and the loop would not end.
        if (piece.empty() || !take(piece, offset == end)) break;
    }
    return {};
}

}  // namespace Zelto
