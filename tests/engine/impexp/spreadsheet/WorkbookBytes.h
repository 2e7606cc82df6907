/*
 * Builds the bytes of a binary workbook in memory. The small helpers turn numbers and texts into
 * little-endian strings, Record frames them, WorkbookStream joins records into a stream whose
 * sheet list points at each sheet, and Compound packs one stream into a container of sectors. The
 * functions keep no state and return strings, so the pieces combine by concatenation.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Zelto::Test {

/// Little-endian fields, as workbook records and compound documents hold them.
inline std::string U16(uint32_t value) { return {char(value & 0xFF), char(value >> 8 & 0xFF)}; }
inline std::string U32(uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }
// Copies the bits instead of converting the value, then writes the low half first: 1.0 becomes six
// zero bytes, F0 and 3F.
inline std::string F64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(uint32_t(bits)) + U32(uint32_t(bits >> 32));
}

/// One record: its type, its length and its body.
inline std::string Record(uint16_t type, std::string_view body) {
    // The length field has 16 bits and U16 drops what lies above them, so a body has to stay under
    // 65,536 bytes.
    return U16(type) + U16(static_cast<uint32_t>(body.size())) + std::string(body);
}

/// A string of the newest version: 16-bit count, flags, 8-bit characters.
inline std::string Text8(std::string_view text) { return U16(uint32_t(text.size())) + '\0' + std::string(text); }

// Gives six bytes without a record header, so the result still has to be joined with a value and
// wrapped in Record.
inline std::string Cell(uint16_t row, uint16_t column, uint16_t format = 0) {
    return U16(row) + U16(column) + U16(format);
}

/// A sheet of the newest record version, with its extent.
struct SheetBytes {
    // The length is written into one byte, so the name has to be shorter than 256 bytes.
    std::string name;
    // Complete records, each with its own type and length; they go unchanged between the extent
    // and the end record.
    std::string cells;
    // The extent is written as given and not compared with the cells. The "After" fields are one
    // past the last row or column.
    uint32_t firstRow = 0;
    uint32_t rowAfter = 0;
    uint16_t firstColumn = 0;
    uint16_t columnAfter = 0;
    /// 0 for a worksheet; 2 for a chart.
    uint8_t type = 0;
};

/// A workbook stream of the newest version: globals (after BOF, before the sheet list) and its sheets.
inline std::string WorkbookStream(const std::string& globals, const std::vector<SheetBytes>& sheets,
                                  const std::string& afterSheetList = {}) {
    const std::string bof = Record(0x0809, U16(0x0600) + U16(0x0005) + std::string(12, '\0'));
    const auto sheetList = [&](const std::vector<uint32_t>& positions) {
        std::string list;
        for (size_t index = 0; index < sheets.size(); ++index) {
            list += Record(0x0085, U32(positions[index]) + '\0' + char(sheets[index].type) +
                                       char(sheets[index].name.size()) + '\0' + sheets[index].name);
        }
        return list;
    };
    // A sheet's position depends on the size of all that precedes it, the sheet list included. A
    // position takes four bytes whatever its value, so a list of zeros is as long as the final
    // one. With one sheet named "S" and no other globals the sum is 20 + 13 + 4 = 37, where the
    // first sheet begins.
    const size_t globalsSize =
        (bof + globals + sheetList(std::vector<uint32_t>(sheets.size())) + afterSheetList + Record(0x000A, "")).size();
    std::vector<uint32_t> positions;
    std::string bodies;
    for (const SheetBytes& sheet : sheets) {
        positions.push_back(static_cast<uint32_t>(globalsSize + bodies.size()));
        bodies += Record(0x0809, U16(0x0600) + U16(0x0010) + std::string(12, '\0'));
        bodies += Record(0x0200, U32(sheet.firstRow) + U32(sheet.rowAfter) + U16(sheet.firstColumn) +
                                     U16(sheet.columnAfter) + U16(0));
        bodies += sheet.cells + Record(0x000A, "");
    }
    // The parts here have to match the sum in globalsSize, or the positions would miss their
    // sheets.
    return bof + globals + sheetList(positions) + afterSheetList + Record(0x000A, "") + bodies;
}

struct CompoundOptions {
    // Swaps the container's own numbers; the stream's content stays as it is.
    bool bigEndian = false;
    /// The stream's sectors run backwards through the file, so that no two follow each other.
    bool reversed = false;
    // Both mark bytes go into the header as they stand, whatever bigEndian says, so the mark can
    // contradict the numbers.
    unsigned char byteOrderLow = 0xFE;
    unsigned char byteOrderHigh = 0xFF;
};

/// A compound document of 512-byte sectors with one stream. Streams under 4,096 bytes go into the mini stream.
inline std::string Compound(std::u16string_view name, const std::string& stream, const CompoundOptions& options = {},
                            uint8_t entryType = 2) {
    constexpr uint32_t kSector = 512;
    constexpr uint32_t kEnd = 0xFFFFFFFE;
    constexpr uint32_t kFree = 0xFFFFFFFF;
    const bool big = options.bigEndian;
    const auto u16 = [big](uint32_t value) {
        return big ? std::string{char(value >> 8 & 0xFF), char(value & 0xFF)} : U16(value);
    };
    const auto u32 = [big, u16](uint32_t value) { return big ? u16(value >> 16) + u16(value & 0xFFFF) : U32(value); };
    // Rounds up to a multiple of size and gives empty input one whole unit: with 64, 100 bytes
    // become 128 and 0 become 64. The list of data sectors is therefore never empty, which
    // order.front() relies on.
    const auto pad = [](std::string bytes, size_t size, char fill = '\0') {
        bytes.resize((bytes.size() + size - 1) / size * size, fill);
        return bytes.empty() ? std::string(size, fill) : bytes;
    };

    const bool mini = stream.size() < 4096;
    // Sector 0: the allocation table, 1: the directory, 2: the mini allocation table, then the data.
    std::vector<uint32_t> fat(kSector / 4, kFree);
    fat[0] = 0xFFFFFFFD;
    fat[1] = kEnd;
    const std::string data = pad(stream, mini ? 64 : kSector);
    // The allocation table is one sector of 128 entries and three are taken, so at most 125 data
    // sectors, 64,000 bytes, fit.
    const uint32_t dataSectors = static_cast<uint32_t>((data.size() + kSector - 1) / kSector);
    std::vector<uint32_t> order;
    for (uint32_t index = 0; index < dataSectors; ++index) order.push_back(3 + index);
    // order[n] is the sector that holds the n-th piece of data. Three reversed sectors give 5, 4,
    // 3: the table links 5 to 4, 4 to 3, and ends the chain at 3.
    if (options.reversed) std::reverse(order.begin(), order.end());
    for (size_t index = 0; index < order.size(); ++index) {
        fat[order[index]] = index + 1 < order.size() ? order[index + 1] : kEnd;
    }
    fat[2] = mini ? kEnd : kFree;

    std::string header(512, '\0');
    const auto put = [&header](size_t offset, const std::string& bytes) {
        header.replace(offset, bytes.size(), bytes);
    };
    put(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    put(0x18, u16(0x3E) + u16(3));
    header[0x1C] = char(options.byteOrderLow);
    header[0x1D] = char(options.byteOrderHigh);
    put(0x1E, u16(9) + u16(6));
    put(0x2C, u32(1) + u32(1) + u32(0) + u32(4096) + u32(mini ? 2 : kEnd) + u32(mini ? 1 : 0) + u32(kEnd) + u32(0));
    put(0x4C, u32(0));
    for (size_t entry = 1; entry < 109; ++entry) put(0x4C + entry * 4, u32(kFree));

    const auto entry = [&](std::u16string_view entryName, uint8_t type, uint32_t start, uint32_t size) {
        std::string bytes(128, '\0');
        for (size_t unit = 0; unit < entryName.size(); ++unit) bytes.replace(unit * 2, 2, u16(entryName[unit]));
        // The length counts bytes and includes a closing zero unit: "Root Entry" gives (10 + 1) *
        // 2 = 22. The field before it has 64 bytes, so a name has at most 31 units.
        bytes.replace(0x40, 2, u16(static_cast<uint32_t>(entryName.size() + 1) * 2));
        bytes[0x42] = char(type);
        bytes.replace(0x44, 12, u32(kFree) + u32(kFree) + u32(kFree));
        bytes.replace(0x74, 8, u32(start) + u32(size));
        return bytes;
    };
    std::string directory = entry(u"Root Entry", 5, mini ? order.front() : kEnd, mini ? uint32_t(data.size()) : 0);
    directory += entry(name, entryType, mini ? 0 : order.front(), static_cast<uint32_t>(stream.size()));
    directory = pad(directory, kSector);

    std::string miniFat;
    if (mini) {
        const uint32_t units = static_cast<uint32_t>(data.size() / 64);
        // The mini sectors run backwards too when asked, so that reads cross between them.
        std::vector<uint32_t> miniOrder(units);
        for (uint32_t index = 0; index < units; ++index)
            miniOrder[index] = options.reversed ? units - 1 - index : index;
        std::vector<uint32_t> table(kSector / 4, kFree);
        for (size_t index = 0; index < units; ++index) {
            table[miniOrder[index]] = index + 1 < units ? miniOrder[index + 1] : kEnd;
        }
        for (const uint32_t value : table) miniFat += u32(value);
        // The stream starts at the mini sector that holds its first 64 bytes: number 2 when three
        // of them are reversed.
        directory.replace(128 + 0x74, 4, u32(miniOrder.front()));
        // Place each mini sector where its number says.
        std::string placed(data.size(), '\0');
        for (size_t index = 0; index < units; ++index)
            placed.replace(miniOrder[index] * 64, 64, data.substr(index * 64, 64));
        std::string sectors = pad(placed, kSector);
        std::string fatBytes;
        for (const uint32_t value : fat) fatBytes += u32(value);
        // Mini stream sectors are not reversed; only the mini sectors within them.
        for (size_t index = 0; index < order.size(); ++index)
            fat[3 + index] = index + 1 < order.size() ? 4 + index : kEnd;
        fatBytes.clear();
        for (const uint32_t value : fat) fatBytes += u32(value);
        // The data sectors are written in ascending order here, so the root entry has to start at
        // 3, whatever order.front() was.
        directory.replace(0x74, 4, u32(3));
        return header + fatBytes + directory + pad(miniFat, kSector) + sectors;
    }
    std::string fatBytes;
    for (const uint32_t value : fat) fatBytes += u32(value);
    std::string sectors(size_t(dataSectors) * kSector, '\0');
    for (size_t index = 0; index < order.size(); ++index) {
        sectors.replace((order[index] - 3) * kSector, kSector, data.substr(index * kSector, kSector));
    }
    // The mini allocation table's sector is filled with zeros but kept, so that data begins at
    // sector 3 in both layouts.
    return header + fatBytes + directory + std::string(kSector, '\0') + sectors;
}

}  // namespace Zelto::Test
