#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "basekit/core/Error.h"
#include "basekit/thread/Task.h"
#include "datacore/records/storage/RowImage.h"

namespace Zelto {

class SqlBlob;

/// The image of a row that is too long to read whole, read through its open value a piece at a time, so that it
/// takes little more memory than a piece.
class LongRow {
public:
    /// The most bytes that are held at once.
    static constexpr size_t kPiece = size_t{1} << 20;

    /// A cell without its bytes, and where they lie.
    struct Cell {
        RowImage::Cell head;
        uint64_t start = 0;
        uint64_t size = 0;
    };

    explicit LongRow(SqlBlob& image) : mImage(image) {}

    uint64_t GetSize() const;
    /// Takes the next cell; false at the end and at a damaged end, as RowImage::TakeCell reads it, and when the image
    /// cannot be read, which `error` then tells.
    bool TakeCell(Cell& cell, Error& error);
    /// Starts again from the first cell.
    void Rewind() { mNext = 0; }
    /// The bytes of a cell of no more than a piece, valid until the next read.
    Error Read(const Cell& cell, std::string_view& bytes);
    /// Hands the bytes from `start` on to `take`, a piece at a time, for as long as it answers true. kUserCanceled once
    /// the thread's task stops.
    Error ForEachPiece(uint64_t start, uint64_t size, const std::function<bool(std::string_view, bool last)>& take);

private:
    /// Makes the window hold `length` bytes from `offset` on, or as many as there are.
    Error Fill(uint64_t offset, size_t length, std::string_view& bytes);

    SqlBlob& mImage;
    /// The thread's, which is asked between the pieces.
    Task mTask;
    std::string mWindow;
    uint64_t mWindowStart = 0;
    uint64_t mNext = 0;
};

}  // namespace Zelto
