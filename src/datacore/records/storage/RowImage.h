#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datacore/store/Keys.h"

namespace Zelto {

class DBData;

/// The serial value of a field's key.
using FieldId = uint32_t;

/// The bytes of one record, in memory as in the file: a cell for each repetition that is not empty, in no order.
/// docs/records.md gives the layout. Damaged bytes read as if they ended where the damage begins.
namespace RowImage {

struct Cell {
    FieldId field = 0;
    uint16_t repetition = 1;
    std::string_view bytes;
};

/// The cell under this id holds the modification count.
inline constexpr FieldId kModCountField = 0;

// First bytes that no value of DBData::AppendTo has.
inline constexpr char kInlineBinary = '\xF5';  ///< Such a value follows, with binary data that is in no library yet.
inline constexpr char kLibraryItem = '\xF6';   ///< The key of an item of the table's library follows.

void AppendVarInt(std::string& bytes, uint64_t number);

/// For a number of more than one byte.
bool TakeLongVarInt(std::string_view& bytes, uint64_t& number);

inline bool TakeVarInt(std::string_view& bytes, uint64_t& number) {
    // Field ids, repetitions and the sizes of most values take one byte.
    if (!bytes.empty() && static_cast<uint8_t>(bytes.front()) < 0x80) {
        number = static_cast<uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return true;
    }
    return TakeLongVarInt(bytes, number);
}

/// Takes the numbers that come before a cell's bytes off `rest`, whether or not the bytes follow: the cell's field and
/// repetition, with no bytes, and their size. False, leaving `rest` as it was, where the numbers are damaged.
bool TakeHead(std::string_view& rest, Cell& cell, uint64_t& size);

/// The same as TakeCell, for any cell.
bool TakeAnyCell(std::string_view& rest, Cell& cell);

/// Takes the first cell off `rest`; false, leaving that as it was, when there is none.
inline bool TakeCell(std::string_view& rest, Cell& cell) {
    // The commonest cell, which is told apart in two bytes: a field id below 64, the first repetition and a value of
    // fewer than 128 bytes.
    if (rest.size() >= 2) {
        const auto tag = static_cast<uint8_t>(rest[0]), size = static_cast<uint8_t>(rest[1]);
        if (tag < 0x80 && !(tag & 1) && size != 0 && size < 0x80 && size <= rest.size() - 2) {
            cell = {static_cast<FieldId>(tag >> 1), 1, {rest.data() + 2, size}};
            rest.remove_prefix(2 + size);
            return true;
        }
    }
    return TakeAnyCell(rest, cell);
}

/// Where a search of one image starts: just after the cell that the last search found, and that cell itself. Both
/// are 0 or what a search of the same image left there, so that they stand where cells begin.
struct Hint {
    size_t next = 0;
    size_t last = 0;
};

/// Find, for a cell that is neither the one at the hint nor the one before it.
std::string_view Search(std::string_view image, FieldId field, uint16_t repetition, Hint& hint);

/// The bytes of a cell; none for an empty one. Reading cells in their order costs one step each, and reading the same
/// cell again one step more.
inline std::string_view Find(std::string_view image, FieldId field, uint16_t repetition, Hint& hint) {
    for (const size_t at : {hint.next, hint.last}) {
        if (at >= image.size()) continue;
        std::string_view rest(image.data() + at, image.size() - at);
        if (Cell cell; TakeCell(rest, cell) && cell.field == field && cell.repetition == repetition) {
            hint = {image.size() - rest.size(), at};
            return cell.bytes;
        }
        if (hint.last >= hint.next) break;
    }
    return Search(image, field, repetition, hint);
}
/// The same, with a hint of the cell after the last one found alone.
inline std::string_view Find(std::string_view image, FieldId field, uint16_t repetition, size_t& next) {
    Hint hint{next, next};
    const std::string_view bytes = Find(image, field, repetition, hint);
    next = hint.next;
    return bytes;
}
std::string_view Find(std::string_view image, FieldId field, uint16_t repetition = 1);

/// For a cell that the image lacks.
void Append(std::string& image, const Cell& cell);
/// What Append writes before the bytes of the cell, were they of that size.
void AppendHead(std::string& image, const Cell& cell, uint64_t size);
/// The same for the cell of a value, encoded as `Encode` does straight onto the image's end. False, with the image as
/// it was, for an empty value, which has no cell.
bool AppendValue(std::string& image, FieldId field, uint16_t repetition, const DBData& value);
/// The most bytes that come before those of a cell's value.
inline constexpr size_t kMaxCellHead = 30;
/// The same, for a cell whose value's bytes follow the first `room` of `bytes`, which end up holding the image: a
/// room of the image's size and `kMaxCellHead` more spares copying the value. `bytes` is left empty.
void AppendTaking(std::string& image, FieldId field, uint16_t repetition, std::string& bytes, size_t room);
/// No bytes remove the cell. Tells whether the image changed.
bool Put(std::string& image, const Cell& cell);

/// The image without the cells for which `unwanted` holds, and without a damaged end.
template <class Predicate>
std::string Without(std::string_view image, Predicate unwanted) {
    std::string kept;
    for (Cell cell; TakeCell(image, cell);) {
        if (!unwanted(cell)) Append(kept, cell);
    }
    return kept;
}

/// Visits each cell of one image that the other lacks or has with other bytes; a changed one twice.
template <class Visitor>
void ForEachDifference(std::string_view first, std::string_view second, Visitor visit) {
    for (auto [image, other] : {std::pair(first, second), std::pair(second, first)}) {
        size_t hint = 0;
        for (Cell cell; TakeCell(image, cell);) {
            if (cell.field == kModCountField) continue;
            if (Find(other, cell.field, cell.repetition, hint) != cell.bytes) visit(cell);
        }
    }
}

uint64_t GetModCount(std::string_view image);
void SetModCount(std::string& image, uint64_t count);

/// Replaces `bytes` by the cell of a value, after `room` bytes of no meaning; none for an empty value.
void Encode(const DBData& value, std::string& bytes, size_t room = 0);
/// The item that a cell refers to, or KNull.
HBAbstractKey GetLibraryKey(std::string_view bytes);

}  // namespace RowImage
}  // namespace Zelto
