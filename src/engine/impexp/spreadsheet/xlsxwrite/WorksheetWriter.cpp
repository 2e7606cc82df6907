/*
 * Streams a worksheet cell by cell and gathers the texts its cells refer to by index. A sheet
 * expects BeginWorksheet, then BeginRow, cells and EndRow for each row, then EndWorksheet; it does
 * not check this order. For a text cell, the index comes from SharedStrings::write and goes into
 * EmitSharedStringCell. The shared strings are printed after the last write, since a text added
 * later would be missing from the part.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/WorksheetWriter.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"

namespace Zelto::ooxml {

namespace {

// The cast matters for bytes above 127, as in UTF-8 text: a negative char passed to isspace is
// undefined behaviour.
bool IsBlank(char byte) { return std::isspace(static_cast<unsigned char>(byte)) != 0; }

}  // namespace

Sheet::Sheet() = default;

// Leaves "worksheet" and "sheetData" open for the rows; EndWorksheet closes them. The column is
// not reset here but in BeginRow.
void Sheet::BeginWorksheet(xml::Emitter& emitter) {
    mRow = 0;
    mRowNumber = "0";
    emitter.EmitXMLHeader();
    emitter.OpenElement("worksheet");
    emitter.EmitAttribute("xmlns", uri::kSpreadsheetMain);
    emitter.EmitChildrenNow();
    emitter.OpenElement("sheetFormatPr");
    emitter.EmitAttribute("baseColWidth", tools::lexical_cast<std::string>(DEFAULT_COLUMN_WIDTH));
    emitter.EmitAttribute("defaultRowHeight", tools::lexical_cast<std::string>(DEFAULT_ROW_HEIGHT));
    emitter.CloseElement("sheetFormatPr");
    emitter.OpenElement("sheetData");
    emitter.EmitChildrenNow();
}

void Sheet::BeginRow(xml::Emitter& emitter) {
    ++mRow;
    mRowNumber = tools::lexical_cast<std::string>(mRow);
    // The previous row may have ended at several letters, so the letter count, the first letter
    // and the terminator are all reset: "AB" becomes "A".
    mLastLetter = 0;
    mColumn[0] = 'A';
    mColumn[1] = '\0';
    emitter.OpenElement("row");
    emitter.EmitAttribute("r", mRowNumber);
    emitter.EmitChildrenNow();
}

void Sheet::EmitCell(xml::Emitter& emitter, std::string_view value, const Style& style) {
    EmitCellMarkup(emitter, {}, value, style);
}

void Sheet::EmitSharedStringCell(xml::Emitter& emitter, uint64_t index, const Style& style) {
    // digits10 is 19 and the largest 64-bit value has 20 digits, so the buffer fits any index and
    // the conversion cannot fail. No terminator is written, hence the explicit length.
    char digits[std::numeric_limits<uint64_t>::digits10 + 1];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), index);
    EmitCellMarkup(emitter, "s", std::string_view(digits, static_cast<size_t>(written.ptr - digits)), style);
}

void Sheet::EmitCellMarkup(xml::Emitter& emitter, std::string_view type, std::string_view value, const Style& style) {
    // A cell goes to the stream in one piece: cells are most of a worksheet. The markup is what the emitter writes
    // for a "c" element with attributes "r", "t" when there is a type, and "s", holding a "v".
    std::string& markup = mCellMarkup;
    markup.assign(R"(<c r=")");
    xml::AppendEscaped(markup, mColumn);
    xml::AppendEscaped(markup, mRowNumber);
    // Each literal after the first starts with the quote that closes the attribute before it, so
    // the markup stays balanced with or without a type.
    if (!type.empty()) {
        markup += R"(" t=")";
        xml::AppendEscaped(markup, type);
    }
    markup += R"(" s=")";
    xml::AppendEscaped(markup, style.getStyleId());
    markup += R"("><v>)";
    xml::AppendEscaped(markup, value);
    markup += "</v></c>";
    emitter.EmitMarkup(markup);
    // Advances only after the reference was written, so the cell carries the position it was
    // called at.
    AddColumn();
}

void Sheet::AddColumn() {
    // Counting in letters: the last one advances, and a letter that passes Z carries into the one before it.
    if (mLastLetter + 1 >= kMaxColumnLetters) return;
    // "AZ" turns into "BA": Z becomes A and the carry raises A to B. The index is signed so that
    // the loop can end below zero.
    for (int32_t i = static_cast<int32_t>(mLastLetter); i >= 0; --i) {
        if (mColumn[i] != 'Z') {
            ++mColumn[i];
            return;
        }
        mColumn[i] = 'A';
    }
    // Reached only when every letter was Z, so the name grows by one: "ZZ" is now "AA" and becomes
    // "AAA". The check at the top keeps the terminator within the array.
    ++mLastLetter;
    mColumn[mLastLetter] = 'A';
    mColumn[mLastLetter + 1] = '\0';
}

void Sheet::EndRow(xml::Emitter& emitter) { emitter.CloseElement("row"); }

void Sheet::EndWorksheet(xml::Emitter& emitter) {
    emitter.CloseElement("sheetData");
    emitter.CloseElement("worksheet");
}

std::string Sheet::coordinates() const { return mColumn + mRowNumber; }

uint64_t SharedStrings::write(std::string_view text) {
    // Done before the search because growing replaces the slots. It also guarantees a free slot,
    // without which the probing loop might not end. The first call allocates 1024 slots; the call
    // made with 512 texts stored doubles them.
    if (mPlaces.size() * 2 >= mSlots.size()) grow();
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>()(text));
    const size_t mask = mSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = mSlots[at];
        if (slot.number == 0) {
            if (mPlaces.size() >= std::numeric_limits<uint32_t>::max()) throw std::length_error("too many texts");
            mPlaces.push_back(mTexts.addText(text));
            // Stores the index plus one, as 0 marks a free slot: the third new text stores 3 and
            // returns 2.
            slot = {hash, static_cast<uint32_t>(mPlaces.size())};
            return mPlaces.size() - 1;
        }
        // The hash comparison spares most text comparisons; the text itself decides, so two texts
        // with equal hashes keep separate indexes.
        if (slot.hash == hash && mTexts.textAt(mPlaces[slot.number - 1]) == text) return slot.number - 1;
    }
}

void SharedStrings::grow() {
    constexpr size_t kFirstSlots = 1024;
    std::vector<Slot> slots(mSlots.empty() ? kFirstSlots : mSlots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : mSlots) {
        if (slot.number == 0) continue;
        // Places entries by their stored hash without reading the texts, and needs no equality
        // check as they are all distinct. The wider mask can move an entry: hash 1500 starts at
        // 476 among 1024 slots and at 1500 among 2048.
        size_t at = slot.hash & mask;
        while (slots[at].number != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
    mSlots = std::move(slots);
}

void SharedStrings::print(std::ostream& stream) const {
    xml::Emitter emitter(stream);
    const std::string count = tools::lexical_cast<std::string>(static_cast<uint64_t>(mPlaces.size()));
    emitter.EmitXMLHeader();
    emitter.OpenElement("sst");
    emitter.EmitAttribute("xmlns", uri::kSpreadsheetMain);
    emitter.EmitAttribute("count", count);
    emitter.EmitAttribute("uniqueCount", count);
    emitter.EmitChildrenNow();
    // Follows the order of first use, so each entry's place equals the index that write returned
    // for it.
    for (const tools::ByteBlocks::Place place : mPlaces) {
        const std::string_view text = mTexts.textAt(place);
        emitter.OpenElement("si");
        emitter.EmitChildrenNow();
        emitter.OpenElement("t");
        // XML readers may drop outer white space unless told to keep it. The empty check comes
        // first because front and back need at least one byte.
        if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) {
            emitter.EmitAttribute("xml:space", "preserve");
        }
        emitter.EmitChildrenNow();
        emitter.EmitText(text);
        emitter.CloseElement("t");
        emitter.CloseElement("si");
    }
    emitter.CloseElement("sst");
}

}  // namespace Zelto::ooxml
