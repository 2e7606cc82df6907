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

bool TakeHead(std::string_view& rest, Cell& cell, uint64_t& size) {
    std::string_view bytes = rest;
    uint64_t tag, repetition = 1;
    if (!TakeVarInt(bytes, tag) || ((tag & 1) && !TakeVarInt(bytes, repetition))) return false;
    if (!TakeVarInt(bytes, size) || size == 0) return false;
    cell = {static_cast<FieldId>(tag >> 1), static_cast<uint16_t>(repetition), {}};
    rest = bytes;
    return true;
}

bool TakeAnyCell(std::string_view& rest, Cell& cell) {
    std::string_view bytes = rest;
    uint64_t size;
    if (!TakeHead(bytes, cell, size) || size > bytes.size()) return false;
    cell.bytes = {bytes.data(), size};
    rest = {bytes.data() + size, bytes.size() - size};
    return true;
}

std::string_view Search(std::string_view image, FieldId field, uint16_t repetition, Hint& hint) {
    const size_t start = std::min(hint.next, image.size());
    for (const auto& [from, to] : {std::pair(start, image.size()), std::pair(size_t{0}, start)}) {
        std::string_view rest(image.data() + from, to - from);
        Cell cell;
        for (size_t at = from; TakeCell(rest, cell); at = rest.data() - image.data()) {
            if (cell.field != field || cell.repetition != repetition) continue;
            hint = {static_cast<size_t>(rest.data() - image.data()), at};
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

/// The fields whose first repetition's cell has a one-byte tag, and the numbers that take one byte.
constexpr FieldId kCommonFields = 64;
constexpr uint64_t kOneByteNumbers = 0x80;

/// Writes the number where `to` points, and moves that past it.
void PutVarInt(char*& to, uint64_t number) {
    for (; number >= 0x80; number >>= 7) *to++ = static_cast<char>(number | 0x80);
    *to++ = static_cast<char>(number);
}

}  // namespace

namespace {

/// The numbers that come before a cell's bytes: at most ten bytes each.
struct CellHead {
    char bytes[30];
    size_t size = 0;

    CellHead(FieldId field, uint16_t repetition, size_t length) {
        char* end = bytes;
        const bool repeats = repetition != 1;
        PutVarInt(end, uint64_t{field} << 1 | repeats);
        if (repeats) PutVarInt(end, repetition);
        PutVarInt(end, length);
        size = static_cast<size_t>(end - bytes);
    }
    std::string_view view() const { return {bytes, size}; }
};

}  // namespace

void Append(std::string& image, const Cell& cell) {
    image.append(CellHead(cell.field, cell.repetition, cell.bytes.size()).view()).append(cell.bytes);
}

void AppendHead(std::string& image, const Cell& cell, uint64_t size) {
    image.append(CellHead(cell.field, cell.repetition, size).view());
}

bool AppendValue(std::string& image, FieldId field, uint16_t repetition, const DBData& value) {
    if (value.IsEmpty()) return false;
    // The head is written once the value's length is known. Most values are short, and their length takes one byte.
    const bool common = field < kCommonFields && repetition == 1;
    const size_t start = image.size();
    const size_t shortHead = common ? 2 : CellHead(field, repetition, 0).size;
    image.resize(start + shortHead);
    if (value.GetDataType() == DBDataType::kContainer && value.HasBinaryData()) image += kInlineBinary;
    value.AppendTo(image);
    const size_t length = image.size() - start - shortHead;
    if (common && length < kOneByteNumbers) {
        image[start] = static_cast<char>(field << 1);
        image[start + 1] = static_cast<char>(length);
        return true;
    }
    const CellHead head(field, repetition, length);
    if (head.size > shortHead) image.insert(start + shortHead, head.size - shortHead, '\0');
    std::copy_n(head.bytes, head.size, image.data() + start);
    return true;
}

void AppendTaking(std::string& image, FieldId field, uint16_t repetition, std::string& bytes, size_t room) {
    const CellHead head(field, repetition, bytes.size() - room);
    const size_t before = image.size() + head.size;
    if (before > room) {
        Append(image, {field, repetition, std::string_view(bytes).substr(room)});
        bytes.clear();
        return;
    }
    // The value stays where it was written, and what comes before it moves into the room.
    std::copy_n(image.data(), image.size(), bytes.data() + room - before);
    std::copy_n(head.bytes, head.size, bytes.data() + room - head.size);
    bytes.erase(0, room - before);
    image.clear();
    image.swap(bytes);
}

namespace {

/// Where the cell of a field's repetition lies in an image; when there is none, `start` is where the readable cells
/// end. The commonest cells are stepped over by their first two bytes, and none is taken through memory: one that is
/// would be read back before it is stored.
bool Locate(std::string_view image, FieldId field, uint16_t repetition, size_t& start, size_t& end,
            std::string_view& bytes) {
    const char* const data = image.data();
    const size_t size = image.size();
    // Such a cell's first byte names its field and the first repetition, as in TakeCell.
    const int commonTag = field < 64 && repetition == 1 ? static_cast<int>(field << 1) : -1;
    for (size_t at = 0;;) {
        const size_t from = at;
        if (size - at >= 2) {
            const auto tag = static_cast<uint8_t>(data[at]), length = static_cast<uint8_t>(data[at + 1]);
            if (tag < 0x80 && !(tag & 1) && length != 0 && length < 0x80 && length <= size - at - 2) {
                at += 2 + length;
                if (tag != commonTag) continue;
                start = from;
                end = at;
                bytes = {data + from + 2, length};
                return true;
            }
        }
        std::string_view rest = image.substr(at);
        Cell cell;
        if (at == size || !TakeAnyCell(rest, cell)) {
            start = at;
            return false;
        }
        at = cell.bytes.data() + cell.bytes.size() - data;
        if (cell.field == field && cell.repetition == repetition) {
            start = from;
            end = at;
            bytes = cell.bytes;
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
    char bytes[10];
    char* end = bytes;
    PutVarInt(end, count);
    const Cell cell{kModCountField, 1, {bytes, static_cast<size_t>(end - bytes)}};
    // A new record's image holds nothing else yet.
    if (image.empty()) return Append(image, cell);
    Put(image, cell);
}

void Encode(const DBData& value, std::string& bytes, size_t room) {
    bytes.clear();
    if (value.IsEmpty()) return;
    bytes.resize(room);
    if (value.GetDataType() == DBDataType::kContainer && value.HasBinaryData()) bytes += kInlineBinary;
    value.AppendTo(bytes);
}

HBAbstractKey GetLibraryKey(std::string_view bytes) {
    return bytes.starts_with(kLibraryItem) ? HBAbstractKey::FromBytes(bytes.substr(1)) : KNull;
}

}  // namespace Zelto::RowImage
