#include "datacore/records/storage/RowImage.h"

#include <algorithm>
#include <utility>

#include "datacore/calc/DBData.h"

namespace Zelto::RowImage {

void AppendVarInt(std::string& bytes, uint64_t number) {
    for (; number >= 0x80; number >>= 7) bytes += static_cast<char>(number | 0x80);
    bytes += static_cast<char>(number);
}

bool TakeLongVarInt(std::string_view& bytes, uint64_t& number) {
    number = 0;
    for (unsigned shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        number |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return true;
    }
    return false;
}

bool TakeAnyCell(std::string_view& rest, Cell& cell) {
    std::string_view bytes = rest;
    uint64_t tag, size, repetition = 1;
    if (!TakeVarInt(bytes, tag) || ((tag & 1) && !TakeVarInt(bytes, repetition))) return false;
    if (!TakeVarInt(bytes, size) || size == 0 || size > bytes.size()) return false;
    cell = {static_cast<FieldId>(tag >> 1), static_cast<uint16_t>(repetition), {bytes.data(), size}};
    rest = {bytes.data() + size, bytes.size() - size};
    return true;
}

std::string_view Search(std::string_view image, FieldId field, uint16_t repetition, size_t& hint) {
    const size_t start = std::min(hint, image.size());
    for (const auto& [from, to] : {std::pair(start, image.size()), std::pair(size_t{0}, start)}) {
        std::string_view rest(image.data() + from, to - from);
        for (Cell cell; TakeCell(rest, cell);) {
            if (cell.field != field || cell.repetition != repetition) continue;
            hint = rest.data() - image.data();
            return cell.bytes;
        }
    }
    return {};
}

std::string_view Find(std::string_view image, FieldId field, uint16_t repetition) {
    size_t hint = 0;
    return Find(image, field, repetition, hint);
}

namespace {

/// Writes the number where `to` points, and moves that past it.
void PutVarInt(char*& to, uint64_t number) {
    for (; number >= 0x80; number >>= 7) *to++ = static_cast<char>(number | 0x80);
    *to++ = static_cast<char>(number);
}

}  // namespace

void Append(std::string& image, const Cell& cell) {
    // The numbers of a cell take at most ten bytes each.
    char head[30];
    char* end = head;
    const bool repeats = cell.repetition != 1;
    PutVarInt(end, uint64_t{cell.field} << 1 | repeats);
    if (repeats) PutVarInt(end, cell.repetition);
    PutVarInt(end, cell.bytes.size());
    image.append(head, end - head).append(cell.bytes);
}

namespace {

/// Where the cell of a field's repetition lies in an image; when there is none, `start` is where the readable cells
/// end. Each cell is held in registers: one taken through memory would be read back before it is stored.
bool Locate(std::string_view image, FieldId field, uint16_t repetition, size_t& start, size_t& end,
            std::string_view& bytes) {
    const char* const data = image.data();
    const size_t size = image.size();
    for (size_t at = 0;;) {
        start = at;
        FieldId found;
        uint16_t foundRepetition = 1;
        if (size - at >= 2 && static_cast<uint8_t>(data[at]) < 0x80 && !(data[at] & 1) && data[at + 1] > 0 &&
            static_cast<size_t>(data[at + 1]) <= size - at - 2) {
            // The commonest cell, as in TakeCell.
            found = static_cast<uint8_t>(data[at]) >> 1;
            bytes = {data + at + 2, static_cast<size_t>(data[at + 1])};
        } else {
            std::string_view rest = image.substr(at);
            Cell cell;
            if (!TakeAnyCell(rest, cell)) return false;
            found = cell.field;
            foundRepetition = cell.repetition;
            bytes = cell.bytes;
        }
        at = bytes.data() + bytes.size() - data;
        if (found == field && foundRepetition == repetition) {
            end = at;
            return true;
        }
    }
}

}  // namespace

bool Put(std::string& image, const Cell& cell) {
    size_t start, end;
    std::string_view old;
    if (Locate(image, cell.field, cell.repetition, start, end, old)) {
        if (old == cell.bytes) return false;
        std::string replacement;
        if (!cell.bytes.empty()) Append(replacement, cell);
        image.replace(start, end - start, replacement);
        return true;
    }
    if (cell.bytes.empty()) return false;
    // What followed a damaged end could never be read.
    image.resize(start);
    Append(image, cell);
    return true;
}

uint64_t GetModCount(std::string_view image) {
    std::string_view bytes = Find(image, kModCountField);
    uint64_t count;
    return TakeVarInt(bytes, count) ? count : 0;
}

void SetModCount(std::string& image, uint64_t count) {
    std::string bytes;
    AppendVarInt(bytes, count);
    Put(image, {kModCountField, 1, bytes});
}

void Encode(const DBData& value, std::string& bytes) {
    bytes.clear();
    if (value.IsEmpty()) return;
    if (value.GetDataType() == DBDataType::kContainer && value.HasBinaryData()) bytes += kInlineBinary;
    value.AppendTo(bytes);
}

HBAbstractKey GetLibraryKey(std::string_view bytes) {
    return bytes.starts_with(kLibraryItem) ? HBAbstractKey::FromBytes(bytes.substr(1)) : KNull;
}

}  // namespace Zelto::RowImage
