#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <new>
#include <span>

#include "engine/impexp/spreadsheet/NumberFormatKind.h"
#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/SharedStringsReader.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"

namespace Zelto::ooxml {

namespace parser {

namespace {

/// Whether the text is a whole number that a float holds exactly and that six significant digits write back as it
/// stands: up to six digits after an optional minus, without a leading zero unless it is the only digit. Most numbers
/// of a sheet are of this kind, and need not be converted to be known for numbers.
bool IsShortWholeNumber(std::string_view text) {
    constexpr size_t kMostDigits = 6;
    if (text.starts_with('-')) text.remove_prefix(1);
    if (text.empty() || text.size() > kMostDigits || (text[0] == '0' && text.size() > 1)) return false;
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsStringCellType(std::string_view type) { return type == "s" || type == "str" || type.starts_with("in"); }

int32_t FormatType(std::string_view format) {
    if (format == kStringCellFormat) return kTypeString;
    switch (ClassifyNumberFormat(format)) {
        case NumberFormatKind::kNumber: return kTypeNumber;
        case NumberFormatKind::kDate: return kTypeDate;
        case NumberFormatKind::kTime: return kTypeTime;
        case NumberFormatKind::kTimestamp: return kTypeTimestamp;
        case NumberFormatKind::kDuration: return kTypeDuration;
        case NumberFormatKind::kBoolean: return kTypeBoolean;
        case NumberFormatKind::kByValue: break;
    }
    return kTypeByValue;
}

int32_t FigureOutType(std::string_view format, std::string_view value) {
    const int32_t type = FormatType(format);
    if (type != kTypeByValue) return type;
    return isValidNumber(value) ? kTypeNumber : kTypeText;
}

bool isValidNumber(std::string_view value) {
    constexpr std::string_view kTrimmed = " \t\n";
    const size_t first = value.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return false;
    const size_t last = value.find_last_not_of(kTrimmed);
    const std::string_view trimmed = value.substr(first, last - first + 1);
    // A number is written with these alone, so any other character rules the text out without converting it.
    if (trimmed.find_first_not_of("0123456789+-.e") != std::string_view::npos) return false;
    if (IsShortWholeNumber(trimmed)) return true;
    const std::string text(trimmed);
    return tools::lexical_cast<std::string>(tools::lexical_cast<float>(text)) == text;
}

}  // namespace parser

namespace xl::reader {

namespace {

constexpr uint64_t kNoLeast = 4294967295;  // All 32 bits: above any row or column of a sheet.

/// Counts from first to last, 0 when last is below first.
size_t Span(uint64_t first, uint64_t last) { return last < first ? 0 : static_cast<size_t>(last - first + 1); }

struct ComputedRange {
    uint64_t leastRow = kNoLeast;
    uint64_t leastColumn = kNoLeast;
    uint64_t greatestRow = 0;
    uint64_t greatestColumn = 0;

    void WidenColumns(uint64_t first, uint64_t last) {
        leastColumn = std::min(leastColumn, first);
        greatestColumn = std::max(greatestColumn, last);
    }
    void WidenRows(uint64_t row) {
        leastRow = std::min(leastRow, row);
        greatestRow = std::max(greatestRow, row);
    }
    CellRange Range(bool anyRow) const {
        if (!anyRow) return {};
        return {{leastRow, leastColumn}, {greatestRow, greatestColumn}};
    }
};

/// The entry for the column among cells kept by column: found, or added where it belongs. Cells mostly come in that
/// order, so each is added at the end.
template <typename Entry>
Entry& PlaceByColumn(std::vector<Entry>& cells, uint64_t column) {
    auto place = cells.end();
    if (!cells.empty() && column <= cells.back().column) {
        place = std::ranges::lower_bound(cells, column, {}, &Entry::column);
    }
    if (place == cells.end() || place->column != column) place = cells.insert(place, Entry{.column = column});
    return *place;
}

// A stored row is its cell count and then, for each cell by column: the column less that of the cell before, the
// format's number, and the value: a shared string's index times 2 plus 1, or a text's length times 4 and its bytes,
// plus 2 for the text by which a cell names a shared string that is not there. Each number takes a byte for values
// below 128.
constexpr uint64_t kSharedMark = 1;
constexpr uint64_t kMissingStringMark = 2;
/// The formats of the styles below this index are kept by index: as many as a style sheet holds.
constexpr uint32_t kStylesKept = 65536;
constexpr uint32_t kNoFormat = 4294967295;

constexpr std::string_view kXMLSpace = " \t\r\n";

/// The shared string that a cell's value names, when the table has it: a whole decimal number, perhaps set in white
/// space, below the count. A sign, any other character, or a number past 64 bits names none.
std::optional<size_t> ReadStringIndex(std::string_view text, size_t count) {
    const size_t first = text.find_first_not_of(kXMLSpace);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kXMLSpace) - first + 1);
    uint64_t index = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || stop != text.data() + text.size() || index >= count) return std::nullopt;
    return static_cast<size_t>(index);
}

/// Whether a row's number, as the part writes it and as it reads, names a row past the largest sheet. A number too
/// large for 64 bits reads as 0.
bool IsRowBeyondSheet(std::string_view written, uint64_t number) {
    if (number > xl::kMaxSheetRows) return true;
    if (number != 0) return false;
    return written.find_first_of("123456789") != std::string_view::npos &&
           written.find_first_not_of("0123456789+ \t\r\n") == std::string_view::npos;
}

/// Where a cell that leaves out its reference stands: in its row, right after the previous cell, the first in column A.
CellAddress FollowingCell(uint64_t row, uint64_t previousColumn) { return {row, previousColumn + 1}; }

/// The two numbers of a row's `spans`, "first:last"; false without a ":".
bool ReadSpans(const std::string& spans, uint64_t& first, uint64_t& last) {
    const size_t colon = spans.find(':');
    if (colon == std::string::npos) return false;
    first = tools::lexical_cast<uint64_t>(spans.substr(0, colon));
    last = tools::lexical_cast<uint64_t>(spans.substr(colon + 1));
    return true;
}

}  // namespace

// Cells and rows

const Cell& Cell::defaultCell() {
    static const Cell cell;
    return cell;
}

void Row::addCell(uint64_t column, std::string_view format, std::string_view value, bool missingString) {
    Entry& place = PlaceByColumn(mCells, column);
    place.missingString = missingString;
    place.formatOffset = placeFormat(format);
    place.formatLength = static_cast<uint32_t>(format.size());
    place.valueOffset = static_cast<uint32_t>(mText.size());
    place.valueLength = static_cast<uint32_t>(value.size());
    mText += value;
}

void Row::clear() {
    mCells.clear();
    mText.clear();
}

uint32_t Row::placeFormat(std::string_view format) {
    // The cells of a row share few formats, and a format mostly recurs near where it last came: most rows keep each
    // one once.
    constexpr size_t kFormatsLookedAt = 16;
    const size_t from = mCells.size() > kFormatsLookedAt ? mCells.size() - kFormatsLookedAt : 0;
    for (const Entry& cell : std::span(mCells).subspan(from)) {
        if (cell.formatLength == format.size() && textAt(cell.formatOffset, cell.formatLength) == format) {
            return cell.formatOffset;
        }
    }
    const auto offset = static_cast<uint32_t>(mText.size());
    mText += format;
    return offset;
}

void Row::shrinkToFit() {
    mCells.shrink_to_fit();
    mText.shrink_to_fit();
}

bool Row::holdsValueBetween(uint64_t first, uint64_t last) const {
    const auto from = std::ranges::lower_bound(mCells, first, {}, &Entry::column);
    return std::any_of(from, mCells.end(), [last](const Entry& cell) {
        return cell.column <= last && (cell.valueLength > 0 || cell.missingString);
    });
}

Cell Row::cellAt(uint64_t column) const {
    const auto found = std::ranges::lower_bound(mCells, column, {}, &Entry::column);
    if (found == mCells.end() || found->column != column) return Cell::defaultCell();
    return {textAt(found->formatOffset, found->formatLength), textAt(found->valueOffset, found->valueLength),
            found->missingString};
}

void RowCells::addText(uint64_t column, uint32_t format, std::string_view text) {
    addText(column, format, text, Kind::kText);
}

void RowCells::addMissingString(uint64_t column, uint32_t format, std::string_view text) {
    addText(column, format, text.substr(0, kMissingStringTextKept), Kind::kMissingString);
}

void RowCells::addText(uint64_t column, uint32_t format, std::string_view text, Kind kind) {
    Entry& cell = place(column);
    cell.format = format;
    cell.kind = kind;
    cell.value = mText.size();
    cell.length = static_cast<uint32_t>(text.size());
    mText += text;
}

void RowCells::addShared(uint64_t column, uint32_t format, uint64_t index) {
    Entry& cell = place(column);
    cell.format = format;
    cell.kind = Kind::kShared;
    cell.value = index;
    cell.length = 0;
}

RowCells::Entry& RowCells::place(uint64_t column) { return PlaceByColumn(mCells, column); }

void RowCells::clear() {
    mCells.clear();
    mText.clear();
}

// The sheet

Sheet::Sheet(fs::File file, const parser::Strings& strings, const parser::Styles& styles, OOXMLParserFactory& factory,
             OOXMLParseActivityMonitor* monitor, SheetLimits limits)
    : mStrings(strings),
      mStyles(styles),
      mFactory(factory),
      mMonitor(monitor),
      mFile(std::move(file)),
      mLimits(limits),
      mStore(static_cast<size_t>(std::min<uint64_t>(limits.heldBytes, std::numeric_limits<size_t>::max()))),
      mLeastColumn(kNoLeast) {}

void Sheet::throwIfBeyondLimits() {
    if (isWithinLimits()) return;
    purgeTable();
    if (mBeyondSheet) throw *mBeyondSheet;
    throw SheetTooLarge();
}

void Sheet::refuseBeyondSheet(std::string reference, bool isRow) {
    if (!mBeyondSheet) mBeyondSheet.emplace(std::move(reference), isRow);
}

void Sheet::initializeSheetFromDOM() {
    if (!isWithinLimits()) throwIfBeyondLimits();
    if (mUnreadable) throw SheetUnreadable();
    if (mDimensionKnown && mLoaded) return;
    // A stopped import reads nothing more; without this each later cell would parse the part again.
    if (mMonitor && mMonitor->HasCanceled()) return;

    bool canceled = false;
    const bool finished = SheetReader::LoadTable(*this, canceled);
    if (canceled) return;
    throwIfBeyondLimits();
    if (finished) {
        // The strings that the cells name are read now, so that a damaged part fails the sheet before its rows do.
        if (mLoaded && mAnyShared) static_cast<void>(mStrings.size());
        if (mLoaded && !mStrings.damaged()) return;
        // The part is missing or not well-formed. It is not read again, and the rows read so far do not count.
        mUnreadable = true;
        parser::NoteUnreadablePart(mLoaded ? mStrings.file() : mFile);
        throw SheetUnreadable();
    }

    try {
        const xmlparser::Parser parser(mFactory, mFile.getTFFSPath(), mMonitor);
        if (mMonitor && mMonitor->HasCanceled()) return;
        const xmlparser::Node root = parser.getDocumentRootNode();
        readDimension(root);
        loadTable(root.getNamedElement("sheetData"));
        throwIfBeyondLimits();
        if (mStrings.damaged()) {
            parser::NoteUnreadablePart(mStrings.file());
            throw SheetUnreadable();
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const xmlparser::ParserCanceled&) {
        throw;
    } catch (const SheetTooLarge&) {
        throw;
    } catch (const CellBeyondSheet&) {
        throw;
    } catch (...) {
        mUnreadable = true;
        parser::NoteUnreadablePart(mFile);
        throw;
    }
}

size_t Sheet::numberOfRecords() const {
    const size_t count = Span(mDimension.first.row, mDimension.last.row);
    return count == 1 && mCellCount == 0 ? 0 : count;
}

size_t Sheet::numberOfFields() const {
    const size_t count = Span(mDimension.first.column, mDimension.last.column);
    return count == 1 && mCellCount == 0 ? 0 : count;
}

Cell Sheet::cellAt(const CellAddress& address) const {
    const Row* row = rowAt(address.row);
    return row ? row->cellAt(address.column) : Cell::defaultCell();
}

const Row* Sheet::rowAt(uint64_t row) const {
    if (row == 0) return nullptr;
    if (row == mDecodedNumber) return &mDecoded;
    const std::vector<StoredRow>& index = rowIndex();
    const auto found = std::ranges::lower_bound(index, row, {}, &StoredRow::number);
    if (found == index.end() || found->number != row) return nullptr;
    uint64_t first = 0;
    uint64_t last = 0;
    // A row that fails to decode leaves none decoded.
    mDecodedNumber = 0;
    decodeRow(*found, &mDecoded, first, last);
    mDecodedNumber = row;
    return &mDecoded;
}

uint64_t Sheet::nextRowWithCells(uint64_t row) const {
    const std::vector<StoredRow>& index = rowIndex();
    const auto found = std::ranges::lower_bound(index, row, {}, &StoredRow::number);
    return found == index.end() ? 0 : found->number;
}

void Sheet::addRow(uint64_t number, const RowCells& row) {
    if (row.empty()) return;
    mEncoded.clear();
    tools::AppendNumber(mEncoded, row.mCells.size());
    uint64_t column = 0;
    for (const RowCells::Entry& cell : row.mCells) {
        tools::AppendNumber(mEncoded, cell.column - column);
        column = cell.column;
        tools::AppendNumber(mEncoded, cell.format);
        if (cell.kind == RowCells::Kind::kShared) {
            mAnyShared = true;
            tools::AppendNumber(mEncoded, cell.value << 1 | kSharedMark);
        } else {
            const uint64_t mark = cell.kind == RowCells::Kind::kMissingString ? kMissingStringMark : 0;
            tools::AppendNumber(mEncoded, uint64_t{cell.length} << 2 | mark);
            mEncoded.append(row.mText, cell.value, cell.length);
        }
    }
    const StoredRow stored{number, mStore.add(mEncoded)};

    if (!mRowIndex.empty() && number <= mRowIndex.back().number) mRowsInOrder = false;
    mRowIndex.push_back(stored);
    mLeastColumn = std::min(mLeastColumn, row.firstColumn());
    mGreatestColumn = std::max(mGreatestColumn, row.lastColumn());
    mCellCount += static_cast<uint32_t>(row.size());
    if (number == mDecodedNumber) mDecodedNumber = 0;
}

const std::vector<Sheet::StoredRow>& Sheet::rowIndex() const {
    if (mRowsInOrder) return mRowIndex;
    try {
        mStore.holdAll();
    } catch (const tools::ByteBlocks::Unreadable&) {
        throw SheetUnreadable();
    }
    // The last row stored under a number replaces those before it.
    std::ranges::stable_sort(mRowIndex, {}, &StoredRow::number);
    auto kept = mRowIndex.begin();
    for (auto at = mRowIndex.begin(); at != mRowIndex.end(); ++at) {
        if (std::next(at) != mRowIndex.end() && std::next(at)->number == at->number) continue;
        *kept++ = *at;
    }
    mRowIndex.erase(kept, mRowIndex.end());
    mLeastColumn = kNoLeast;
    mGreatestColumn = 0;
    for (const StoredRow& stored : mRowIndex) {
        uint64_t first = 0;
        uint64_t last = 0;
        decodeRow(stored, nullptr, first, last);
        mLeastColumn = std::min(mLeastColumn, first);
        mGreatestColumn = std::max(mGreatestColumn, last);
    }
    mRowsInOrder = true;
    return mRowIndex;
}

void Sheet::decodeRow(const StoredRow& stored, Row* into, uint64_t& firstColumn, uint64_t& lastColumn) const {
    if (into) into->clear();
    const char* at = nullptr;
    try {
        at = mStore.at(stored.place);
    } catch (const tools::ByteBlocks::Unreadable&) {
        throw SheetUnreadable();
    }
    const uint64_t count = tools::ReadNumber(at);
    uint64_t column = 0;
    for (uint64_t i = 0; i < count; ++i) {
        column += tools::ReadNumber(at);
        if (i == 0) firstColumn = column;
        const uint64_t format = tools::ReadNumber(at);
        const uint64_t value = tools::ReadNumber(at);
        const bool shared = (value & kSharedMark) != 0;
        const auto length = static_cast<size_t>(shared ? 0 : value >> 2);
        if (into && shared && value >> 1 >= mStrings.size()) {
            // An index past the strings that the workbook has.
            into->addCell(column, mFormats[format], std::to_string(value >> 1), true);
        } else if (into) {
            const std::string_view text =
                shared ? mStrings.lookup(static_cast<size_t>(value >> 1)) : std::string_view(at, length);
            into->addCell(column, mFormats[format], text, !shared && (value & kMissingStringMark) != 0);
        }
        at += length;
    }
    lastColumn = column;
}

uint32_t Sheet::formatNumber(std::string_view format) {
    const auto found = mFormatNumbers.find(format);
    if (found != mFormatNumbers.end()) return found->second;
    const auto number = static_cast<uint32_t>(mFormats.size());
    mFormats.emplace_back(format);
    mFormatNumbers.emplace(format, number);
    return number;
}

uint32_t Sheet::styleFormatNumber(const char* style) {
    if (!style) return formatNumber(Cell::defaultCell().format);
    const auto index = static_cast<uint32_t>(tools::lexical_cast<int32_t>(std::string(style)));
    // A sheet names few styles, most of them many times; an index past those a style sheet can hold is not kept.
    if (index >= kStylesKept) return formatNumber(mStyles.getFormat(index));
    if (index >= mStyleFormats.size()) mStyleFormats.resize(index + 1, kNoFormat);
    if (mStyleFormats[index] == kNoFormat) mStyleFormats[index] = formatNumber(mStyles.getFormat(index));
    return mStyleFormats[index];
}

void Sheet::purgeTable() {
    mStore.clear();
    mRowIndex.clear();
    mRowsInOrder = true;
    mLeastColumn = kNoLeast;
    mGreatestColumn = 0;
    mDecodedNumber = 0;
    mLoaded = false;
    mCellCount = 0;
    mRowElements = mCellElements = 0;
}

bool Sheet::countRow() {
    mTooLarge = mTooLarge || ++mRowElements > mLimits.rows;
    return !mTooLarge;
}

bool Sheet::countCells(uint64_t count) {
    mCellElements += count;
    mTooLarge = mTooLarge || mCellElements > mLimits.cells;
    return !mTooLarge;
}

CellRange Sheet::usedDimension() const {
    CellRange used = mDimension;
    // Only a sheet read to its end knows its last cell.
    if (!mLoaded) return used;
    const std::vector<StoredRow>& rows = rowIndex();
    if (rows.empty()) {
        used.last.row = std::min(used.last.row, used.first.row);
        used.last.column = std::min(used.last.column, used.first.column);
        return used;
    }
    // The stated extent is only a hint, which writers get wrong both ways: the cells decide where the sheet ends, and
    // it starts at the earlier of the stated start and the first cell.
    const auto earlier = [](uint64_t stated, uint64_t cells) { return stated == 0 ? cells : std::min(stated, cells); };
    used.first.row = earlier(used.first.row, rows.front().number);
    used.first.column = earlier(used.first.column, mLeastColumn);
    used.last = {rows.back().number, mGreatestColumn};
    used.clipToSheetLimits();
    return used;
}

void Sheet::setDimension(const CellRange& range) {
    mDimension = range;
    mDimension.clipToSheetLimits();
    mDimensionKnown = true;
}

void Sheet::readDimension(const xmlparser::Node& root) {
    try {
        const xmlparser::Node dimension = root.getNamedElement("dimension");
        CellRange range;
        range.setRangeWithString(parser::getAttributeFromNode(dimension, "ref"));
        setDimension(range);
    } catch (const xmlparser::NotFound&) {
        // Computed from the rows instead.
    }
}

void Sheet::loadTable(const xmlparser::Node& sheetData) {
    purgeTable();
    // The tree's cells take their texts as they are read.
    mStrings.wantAll();
    const size_t rows = sheetData.getChildNodeCount();
    if (rows == 0) {
        mLoaded = true;
        if (!mDimensionKnown) setDimension({});
        return;
    }

    const bool dimensionKnown = mDimensionKnown;
    ComputedRange computed;
    bool anyRow = false;
    RowCells cells;
    uint64_t previous = 0;
    for (size_t i = 0; i < rows; ++i) {
        if (!countRow()) return;
        const xmlparser::Node row = sheetData.getChildNodeAtIndex(i);
        const bool numbered = row.hasAttribute("r");
        if (!numbered && parser::getNodeName(row) != "row") continue;
        // A row that leaves out its number stands right after the previous one.
        const std::string written = numbered ? parser::getAttributeFromNode(row, "r") : std::to_string(previous + 1);
        const uint64_t number = numbered ? tools::lexical_cast<uint64_t>(written) : previous + 1;
        if (IsRowBeyondSheet(written, number)) return refuseBeyondSheet(written, true);
        if (number == 0 || row.getChildNodeCount() == 0) {
            if (!countCells(row.getChildNodeCount())) return;
            if (number != 0) previous = number;
            continue;
        }
        previous = number;

        uint64_t spanFirst = 0;
        uint64_t spanLast = 0;
        const bool spansKnown = !dimensionKnown && row.hasAttribute("spans") &&
                                ReadSpans(parser::getAttributeFromNode(row, "spans"), spanFirst, spanLast);
        uint64_t cellFirst = 0;
        uint64_t cellLast = 0;
        const bool made = createRow(row, number, cells, cellFirst, cellLast);
        if (!isWithinLimits()) return;
        if (made) {
            addRow(number, cells);
            anyRow = true;
            if (!dimensionKnown) {
                if (!spansKnown) {
                    spanFirst = cellFirst;
                    spanLast = cellLast;
                }
                if (spanFirst >= 1 && spanFirst <= spanLast) computed.WidenColumns(spanFirst, spanLast);
                computed.WidenRows(number);
            }
        }
        if (mMonitor && !mMonitor->Continue()) return;
    }
    if (!dimensionKnown) setDimension(computed.Range(anyRow));
    mLoaded = true;
}

bool Sheet::createRow(const xmlparser::Node& row, uint64_t number, RowCells& cells, uint64_t& firstColumn,
                      uint64_t& lastColumn) {
    cells.clear();
    uint64_t least = kNoLeast;
    uint64_t greatest = 0;
    uint64_t previous = 0;
    const size_t count = row.getChildNodeCount();
    for (size_t i = 0; i < count; ++i) {
        if (!countCells()) return false;
        const xmlparser::Node cell = row.getChildNodeAtIndex(i);
        CellAddress address;
        if (cell.hasAttribute("r")) {
            address.setAddressWithString(parser::getAttributeFromNode(cell, "r"));
        } else if (parser::getNodeName(cell) == "c") {
            address = FollowingCell(number, previous);
        } else {
            continue;
        }
        if (!address.isWithinSheetLimits()) {
            refuseBeyondSheet(cell.hasAttribute("r") ? parser::getAttributeFromNode(cell, "r") : address.toString(),
                              false);
            return false;
        }
        previous = address.column;
        const bool string = cell.hasAttribute("t") && parser::IsStringCellType(parser::getAttributeFromNode(cell, "t"));
        const uint32_t format = string ? formatNumber(parser::kStringCellFormat)
                                : cell.hasAttribute("s")
                                    ? styleFormatNumber(parser::getAttributeFromNode(cell, "s").c_str())
                                    : styleFormatNumber(nullptr);
        addCellValue(cell, address, format, cells);
        least = std::min(least, address.column);
        greatest = std::max(greatest, address.column);
    }
    if (cells.empty()) return false;
    firstColumn = least == kNoLeast ? 0 : least;
    lastColumn = greatest;
    return true;
}

void Sheet::addCellValue(const xmlparser::Node& cell, const CellAddress& address, uint32_t format,
                         RowCells& cells) const {
    std::string text;
    bool shared = false;
    try {
        shared = cell.hasAttribute("t") && parser::getAttributeFromNode(cell, "t") == "s";
        text = parser::getNodeValue(cell.getNamedElement("v").getChildNodeAtIndex(0));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A cell without a value, an inline string among them, is empty.
        return cells.addText(address.column, format, {});
    }
    if (!shared || text.empty()) return cells.addText(address.column, format, text);
    const std::optional<size_t> index = ReadStringIndex(text, mStrings.size());
    if (!index) return cells.addMissingString(address.column, format, text);
    cells.addText(address.column, format, mStrings.lookup(*index));
}

// The event reader

bool SheetReader::LoadTable(Sheet& sheet, bool& canceled) {
    // The handler outlives the parser, which may still call it when it is let go.
    SheetReader reader(sheet);
    return RunEventParse(sheet.factory(), sheet.file().getTFFSPath(), sheet.monitor(), reader, canceled);
}

SheetReader::SheetReader(Sheet& sheet) : mSheet(sheet), mDimensionKnown(sheet.isDimensionKnown()) {}

SheetReader::~SheetReader() = default;

void SheetReader::startParsing(OOXMLTokenService* service) {
    OOXMLDefaultEventHandler::startParsing(service);
    // Filled by name, so that a name cannot go missing or slip to another token.
    static constexpr auto kNames = [] {
        std::array<const char*, kTokenCount> names{};
        names[kSheetData] = "sheetData";
        names[kRow] = "row";
        names[kDimension] = "dimension";
        names[kRef] = "ref";
        names[kC] = "c";
        names[kR] = "r";
        names[kT] = "t";
        names[kV] = "v";
        names[kS] = "s";
        names[kIs] = "is";
        names[kSpans] = "spans";
        names[kPhonetic] = "rPh";
        return names;
    }();
    for (int i = 0; i < kTokenCount; ++i) mTokens[i] = service->CreateToken(kOOXMLTokenUTF8, kNames[i], -1, false);
}

void SheetReader::endParsing() {
    mRow.clear();
    if (mTokenService) {
        for (OpaqueTextToken*& token : mTokens) {
            mTokenService->DisposeToken(token);
            token = nullptr;
        }
    }
    OOXMLDefaultEventHandler::endParsing();
}

void SheetReader::startDocument() {
    mState = State::kOutside;
    mSheet.purgeTable();
    mDimensionKnownAtStart = mDimensionKnown;
}

void SheetReader::endDocument() {
    mState = State::kEnded;
    mSheet.setLoaded(true);
}

bool SheetReader::Is(OpaqueTextToken* name, Token token) const {
    return mTokenService->EqualToken(name, mTokens[token]);
}

void SheetReader::startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) {
    const OOXMLAttrList list{mTokenService, attributes};
    switch (mState) {
        case State::kOutside:
            if (Is(name, kSheetData)) {
                mState = State::kInData;
                mRowsAdded = 0;
                mPreviousRow = 0;
                mComputed = {{kNoLeast, kNoLeast}, {0, 0}};
            } else if (Is(name, kDimension) && !mSheet.isDimensionKnown()) {
                const char* ref = list.GetValueAsUTF8CStrForName(mTokens[kRef]);
                if (!ref) return;
                CellRange range;
                range.setRangeWithString(ref);
                mSheet.setDimension(range);
                mDimensionKnown = true;
                mDimensionKnownAtStart = true;
            }
            break;
        case State::kInData:
            if (!Is(name, kRow)) break;
            mWithinLimits = mWithinLimits && mSheet.countRow();
            mState = State::kInSkippedRow;
            if (mWithinLimits) StartRow(attributes);
            break;
        case State::kInRow:
        case State::kInSkippedRow:
            if (!Is(name, kC)) break;
            mWithinLimits = mWithinLimits && mSheet.countCells();
            if (mWithinLimits && mState == State::kInRow) StartCell(attributes);
            break;
        case State::kInCell:
            if (Is(name, kV)) mState = State::kInValue;
            break;
        case State::kInInlineCell:
            if (Is(name, kIs)) {
                mState = State::kInInlineString;
                mInlineTextDepth = 0;
                mPhoneticDepth = 0;
            }
            break;
        case State::kInInlineString:
            if (Is(name, kT)) ++mInlineTextDepth;
            if (Is(name, kPhonetic)) ++mPhoneticDepth;
            break;
        default: break;
    }
}

void SheetReader::StartRow(OpaqueTextTokenList* attributes) {
    const OOXMLAttrList list{mTokenService, attributes};
    const char* written = list.GetValueAsUTF8CStrForName(mTokens[kR]);
    // A row that leaves out its number stands right after the previous one.
    const std::string following = written ? std::string() : std::to_string(mPreviousRow + 1);
    if (!written) written = following.c_str();
    mRowNumber = tools::lexical_cast<uint64_t>(written);
    if (IsRowBeyondSheet(written, mRowNumber)) return RefuseBeyondSheet(written, true);
    if (mRowNumber == 0) return;
    mPreviousRow = mRowNumber;
    mPreviousColumn = 0;
    mState = State::kInRow;
    mRow.clear();
    mSpanFirst = kNoLeast;
    mSpanLast = 0;
    mRowSpanKnown = mDimensionKnownAtStart;
    if (mRowSpanKnown) return;
    const char* spans = list.GetValueAsUTF8CStrForName(mTokens[kSpans]);
    if (spans && ReadSpans(spans, mSpanFirst, mSpanLast)) mRowSpanKnown = true;
}

void SheetReader::StartCell(OpaqueTextTokenList* attributes) {
    const OOXMLAttrList list{mTokenService, attributes};
    mState = State::kInCell;
    mSharedString = false;
    mCellValue.clear();
    const char* reference = list.GetValueAsUTF8CStrForName(mTokens[kR]);
    mSkipCell = false;
    if (reference) {
        mCellAddress.setAddressWithString(reference);
    } else {
        mCellAddress = FollowingCell(mRowNumber, mPreviousColumn);
    }
    if (!mCellAddress.isWithinSheetLimits()) {
        mSkipCell = true;
        return RefuseBeyondSheet(reference ? reference : mCellAddress.toString().c_str(), false);
    }
    mPreviousColumn = mCellAddress.column;
    const char* type = list.GetValueAsUTF8CStrForName(mTokens[kT]);
    const std::string_view kind = type ? type : "";
    mCellFormat = parser::IsStringCellType(kind)
                      ? mSheet.formatNumber(parser::kStringCellFormat)
                      : mSheet.styleFormatNumber(list.GetValueAsUTF8CStrForName(mTokens[kS]));
    if (kind == "s") mSharedString = true;
    if (kind.starts_with("in")) mState = State::kInInlineCell;
}

void SheetReader::endElement(OpaqueTextToken* name) {
    switch (mState) {
        case State::kInValue:
            if (Is(name, kV)) mState = State::kInCell;
            break;
        case State::kInInlineString:
            if (Is(name, kIs)) mState = State::kInInlineCell;
            if (Is(name, kT) && mInlineTextDepth > 0) --mInlineTextDepth;
            if (Is(name, kPhonetic) && mPhoneticDepth > 0) --mPhoneticDepth;
            break;
        case State::kInCell:
        case State::kInInlineCell:
            if (Is(name, kC)) EndCell();
            break;
        case State::kInRow:
            if (Is(name, kRow)) EndRow();
            break;
        case State::kInSkippedRow:
            if (Is(name, kRow)) mState = State::kInData;
            break;
        case State::kInData:
            if (Is(name, kSheetData)) EndSheetData();
            break;
        default: break;
    }
}

void SheetReader::EndCell() {
    const bool inlineString = mState == State::kInInlineCell;
    mState = State::kInRow;
    if (mSkipCell) return;
    if (!mRowSpanKnown) {
        mSpanFirst = std::min(mSpanFirst, mCellAddress.column);
        mSpanLast = std::max(mSpanLast, mCellAddress.column);
    }
    if (!mCellValue.empty() && mSharedString) {
        // The shared strings are read once the sheet is, keeping those that its cells name; a cell's text is taken
        // when its row is looked up. A cell that names none of them takes no other's text.
        const std::optional<size_t> index = ReadStringIndex(mCellValue, std::numeric_limits<size_t>::max());
        if (index) {
            mSheet.strings().want(*index);
            return mRow.addShared(mCellAddress.column, mCellFormat, *index);
        }
        return mRow.addMissingString(mCellAddress.column, mCellFormat, mCellValue);
    }
    // An inline string is read as a shared one is, escapes and line breaks alike.
    if (inlineString) parser::Strings::sanitizeString(mCellValue);
    mRow.addText(mCellAddress.column, mCellFormat, mCellValue);
}

void SheetReader::RefuseBeyondSheet(const char* reference, bool isRow) {
    mSheet.refuseBeyondSheet(reference ? reference : "", isRow);
    mWithinLimits = false;
}

void SheetReader::EndRow() {
    mState = State::kInData;
    if (mRow.empty()) return;
    ++mRowsAdded;
    mSheet.addRow(mRowNumber, mRow);
    mRow.clear();
    if (mDimensionKnownAtStart) return;
    if (mSpanFirst != 0 && mSpanFirst != kNoLeast && mSpanFirst <= mSpanLast) {
        mComputed.first.column = std::min(mComputed.first.column, mSpanFirst);
        mComputed.last.column = std::max(mComputed.last.column, mSpanLast);
    }
    mComputed.first.row = std::min(mComputed.first.row, mRowNumber);
    mComputed.last.row = std::max(mComputed.last.row, mRowNumber);
}

void SheetReader::EndSheetData() {
    mState = State::kOutside;
    if (mDimensionKnownAtStart) return;
    mSheet.setDimension(mRowsAdded == 0 ? CellRange{} : mComputed);
    mDimensionKnown = true;
    mDimensionKnownAtStart = true;
}

void SheetReader::characters(OpaqueTextToken* text) {
    // An inline string is the text of its runs: the white space that lays the part out and the phonetic readings
    // are not part of it.
    const bool inlineText = mState == State::kInInlineString && mInlineTextDepth > 0 && mPhoneticDepth == 0;
    if (mState != State::kInValue && !inlineText) return;
    const char* utf8 = mTokenService->GetUTF8CStr(text);
    if (utf8) mCellValue += utf8;
}

// The range parser

SheetParser::SheetParser(Sheet* sheet, const CellRange& range) : mSheet(sheet), mRange(range) {
    mRange.clipToSheetLimits();
}

bool SheetParser::Restart() {
    mCurrentRow = 0;
    mCurrentField = 0;
    return true;
}

size_t SheetParser::GetNumberOfFields() { return Span(mRange.first.column, mRange.last.column); }

size_t SheetParser::GetNumberOfRows() { return Span(mRange.first.row, mRange.last.row); }

RangeParser::CellInfo SheetParser::GetNextField() {
    ++mCurrentField;
    return GetData(static_cast<unsigned int>(mCurrentField));
}

void SheetParser::GetNextRow() {
    ++mCurrentRow;
    mCurrentField = 0;
}

bool SheetParser::GetNextRowWithValues(size_t& passedOver) {
    passedOver = 0;
    if (!mSheet) return RangeParser::GetNextRowWithValues(passedOver);
    if (!mSheet->isLoaded()) mSheet->initializeSheetFromDOM();
    const uint64_t firstRow = mRange.first.row == 0 && mRange.last.row == 0 ? 1 : mRange.first.row;
    const uint64_t firstColumn = mRange.first.column == 0 && mRange.last.column == 0 ? 1 : mRange.first.column;
    const uint64_t lastColumn = firstColumn + GetNumberOfFields() - 1;
    const uint64_t rows = GetNumberOfRows();
    while (mCurrentRow < rows) {
        const uint64_t next = mSheet->nextRowWithCells(firstRow + mCurrentRow);
        const uint64_t offset = next == 0 ? rows : next - firstRow;
        if (offset >= rows) {
            passedOver += static_cast<size_t>(rows - mCurrentRow);
            mCurrentRow = rows;
            return false;
        }
        passedOver += static_cast<size_t>(offset - mCurrentRow);
        mCurrentRow = offset + 1;
        mCurrentField = 0;
        const Row* row = mSheet->rowAt(next);
        if (row && row->holdsValueBetween(firstColumn, lastColumn)) return true;
        ++passedOver;
    }
    return false;
}

std::vector<std::string> SheetParser::GetColumnNames() { return mRange.columnNames(); }

RangeParser::CellInfo SheetParser::GetData(unsigned int field) {
    if (!mSheet) return {};
    if (!mSheet->isLoaded()) mSheet->initializeSheetFromDOM();
    const uint64_t firstRow = mRange.first.row == 0 && mRange.last.row == 0 ? 1 : mRange.first.row;
    const uint64_t firstColumn = mRange.first.column == 0 && mRange.last.column == 0 ? 1 : mRange.first.column;
    const CellAddress address{firstRow + mCurrentRow - 1, firstColumn + field - 1};
    const Cell cell = mSheet->cellAt(address);
    if (cell.missingString) {
        return {{}, TypeOf(cell.format, {}), MissingString{address.toString(), std::string(cell.value)}};
    }
    return {std::string(cell.value), TypeOf(cell.format, cell.value)};
}

int32_t SheetParser::TypeOf(std::string_view format, std::string_view value) {
    if (!mFormatType || format != mFormat) mFormatType = parser::FormatType(mFormat.assign(format));
    if (*mFormatType != parser::kTypeByValue) return *mFormatType;
    return parser::isValidNumber(value) ? parser::kTypeNumber : parser::kTypeText;
}

}  // namespace xl::reader

}  // namespace Zelto::ooxml
