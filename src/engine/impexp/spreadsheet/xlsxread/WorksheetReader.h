#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxread/ByteBlocks.h"
#include "engine/impexp/spreadsheet/xlsxread/RangeParser.h"
#include "engine/impexp/spreadsheet/xlsxwrite/CellReference.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

// One worksheet part read into memory as rows of cells, each holding its value and the number format of its style, and
// the range parser that hands it out cell by cell. The sheet keeps its rows encoded, one after another: a cell takes
// its column, the number of its format in the sheet and its text or the index of its shared string, a few bytes for
// most cells. A row is decoded when it is looked up.

namespace Zelto::xmlparser {
class Node;
}

namespace Zelto::ooxml::parser {

class Strings;
class Styles;

/// The data types that a cell's format and value give.
enum DataType : int32_t {
    kTypeText = 1,
    kTypeNumber = 2,
    kTypeTime = 3,
    kTypeDate = 4,
    kTypeTimestamp = 5,
    kTypeBoolean = 6,
    /// A cell that holds a string, which shows as text whatever it reads as.
    kTypeString = 8,
    /// An elapsed time ("[h]:mm:ss"), which is a length of time.
    kTypeDuration = 9,
};

/// What `FormatType` gives for a format whose cells are numbers or text by their values.
inline constexpr int32_t kTypeByValue = 0;

/// The format that a sheet gives a cell that holds a string, whatever its style: such a cell shows its text as it
/// stands, "45000" as much as "abc".
inline constexpr std::string_view kStringCellFormat = "\x01";

/// Whether a cell's `t` attribute makes it hold a string: a shared one, an inline one or a formula's.
bool IsStringCellType(std::string_view type);

/// The type of a cell from its number format (as the styles reader gives it) and its value.
int32_t FigureOutType(std::string_view format, std::string_view value);
/// The type that the format alone gives its cells, or `kTypeByValue`.
int32_t FormatType(std::string_view format);
/// Whether the value, trimmed, reads as a 32-bit float that writes back as the same text.
bool isValidNumber(std::string_view value);

}  // namespace Zelto::ooxml::parser

namespace Zelto::ooxml::xl::reader {

/// A worksheet part, or the shared strings it uses, could not be read to its end: it is not well-formed, damaged in
/// the archive, or (a worksheet) missing from the package.
class SheetUnreadable : public std::runtime_error {
public:
    SheetUnreadable() : std::runtime_error("The worksheet cannot be read") {}

protected:
    explicit SheetUnreadable(const char* what) : std::runtime_error(what) {}
};

/// The most rows and cells that a worksheet part may hold, its elements counted whether they hold anything or not:
/// an archive inflates a few hundred kilobytes into millions of them. Both are those of the largest sheet, which an
/// export may fill; the rows are read a few at a time, so that any number of cells costs time but not memory.
inline constexpr uint64_t kMaxSheetRows = 1048576;
inline constexpr uint64_t kMaxSheetCells = kMaxSheetRows * kMaxSheetColumns;

/// The bytes of a sheet's encoded rows that are held in memory; the rows after them wait in a temporary file.
inline constexpr uint64_t kHeldSheetBytes = uint64_t{4} << 20;

/// A worksheet part that holds more rows or cells than its limits; it is not read further.
class SheetTooLarge : public SheetUnreadable {
public:
    SheetTooLarge() : SheetUnreadable("The worksheet holds too many rows or cells") {}
};

/// A cell or a row that lies past the largest sheet. The sheet is not read further: it would otherwise be walked as
/// a million empty records of thousands of fields.
class CellBeyondSheet : public SheetUnreadable {
public:
    /// `reference` is the cell's reference, or the row's number, as the part writes it.
    CellBeyondSheet(std::string reference, bool isRow)
        : SheetUnreadable("A cell lies beyond the largest sheet"), mReference(std::move(reference)), mIsRow(isRow) {}
    const std::string& reference() const { return mReference; }
    bool isRow() const { return mIsRow; }

private:
    std::string mReference;
    bool mIsRow;
};

/// The most bytes of the text by which a cell names a shared string that the workbook lacks that the sheet keeps, for
/// the notice about it.
inline constexpr size_t kMissingStringTextKept = 40;

/// A cell as a lookup gives it: views of texts that its row holds, valid while the row is neither changed nor let go.
struct Cell {
    std::string_view format = "@";
    /// For a cell that names a shared string that the workbook does not have, the text that names it (cut to
    /// `kMissingStringTextKept` bytes); the cell's value is then empty.
    std::string_view value;
    bool missingString = false;

    /// What a lookup that finds nothing gets.
    static const Cell& defaultCell();
};

/// The cells of one row by column (1 = A).
class Row {
public:
    /// Stores a new cell or overwrites the cell at that column.
    void addCell(uint64_t column, std::string_view format, std::string_view value, bool missingString = false);
    /// Lets go of every cell, keeping the room.
    void clear();
    /// Gives back the room kept for more cells.
    void shrinkToFit();
    /// The cell or the default cell.
    Cell cellAt(uint64_t column) const;
    size_t cellCount() const { return mCells.size(); }
    bool empty() const { return mCells.empty(); }
    /// The least and the greatest column that hold a cell, 0 when none does.
    uint64_t firstColumn() const { return mCells.empty() ? 0 : mCells.front().column; }
    uint64_t lastColumn() const { return mCells.empty() ? 0 : mCells.back().column; }
    /// Whether a cell from the first column to the last holds a value, or names a string that is not there.
    bool holdsValueBetween(uint64_t first, uint64_t last) const;

private:
    /// Where a cell's texts lie in the row's buffer.
    struct Entry {
        uint64_t column;
        uint32_t formatOffset;
        uint32_t formatLength;
        uint32_t valueOffset;
        uint32_t valueLength;
        bool missingString;
    };
    /// The offset of the format in the buffer: that of an earlier cell of the row with the same format, else added.
    uint32_t placeFormat(std::string_view format);
    std::string_view textAt(uint32_t offset, uint32_t length) const { return {mText.data() + offset, length}; }

    /// By column. Cells mostly come in that order, so each is added at the end.
    std::vector<Entry> mCells;
    /// The formats and values of the cells, one after another; a cell that is overwritten leaves its old texts.
    std::string mText;
};

/// The cells of a row being read, by column, before the sheet stores them: each with the number of its format in the
/// sheet (`Sheet::formatNumber`) and a text or the index of a shared string. A cell that comes again for a column
/// replaces the earlier one.
class RowCells {
public:
    void addText(uint64_t column, uint32_t format, std::string_view text);
    void addShared(uint64_t column, uint32_t format, uint64_t index);
    /// A cell that names a shared string that the workbook does not have, by the text (cut to a few bytes).
    void addMissingString(uint64_t column, uint32_t format, std::string_view text);
    void clear();
    bool empty() const { return mCells.empty(); }
    size_t size() const { return mCells.size(); }
    uint64_t firstColumn() const { return mCells.empty() ? 0 : mCells.front().column; }
    uint64_t lastColumn() const { return mCells.empty() ? 0 : mCells.back().column; }

private:
    friend class Sheet;
    enum class Kind : uint8_t { kText, kShared, kMissingString };
    struct Entry {
        uint64_t column;
        uint32_t format;
        Kind kind;
        /// The shared string's index, or where the text lies in `mText`.
        uint64_t value;
        uint32_t length;
    };
    Entry& place(uint64_t column);
    void addText(uint64_t column, uint32_t format, std::string_view text, Kind kind);

    std::vector<Entry> mCells;
    std::string mText;
};

/// The most row and cell elements that a worksheet part may hold, and the bytes of its rows held in memory.
struct SheetLimits {
    uint64_t rows = kMaxSheetRows;
    uint64_t cells = kMaxSheetCells;
    uint64_t heldBytes = kHeldSheetBytes;
};

/// A worksheet part, read on first use and kept. Its dimension never exceeds the largest sheet. A sheet whose rows
/// come in order holds only the first of them in memory, the others waiting in a temporary file; a row is read back
/// when it is looked up, which throws `SheetUnreadable` if the file fails.
class Sheet {
public:
    /// Records its inputs and reads nothing. Strings, styles, factory and monitor (which may be null) are not owned.
    Sheet(fs::File file, const parser::Strings& strings, const parser::Styles& styles, OOXMLParserFactory& factory,
          OOXMLParseActivityMonitor* monitor, SheetLimits limits = {});
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    /// Reads the part unless its dimension is known and its table loaded. A part that cannot be read to its end is
    /// read once: this and every later call throw `SheetUnreadable` (`SheetTooLarge` beyond the limits,
    /// `CellBeyondSheet` for a cell or row past the largest sheet, at once). Without an
    /// event parser the part is read as a tree, which may throw `OOXMLDOMParseError`, `xmlparser::ParserCanceled` or
    /// `xmlparser::NotFound`. A cancelled read keeps what was read and leaves the table not loaded.
    void initializeSheetFromDOM();

    /// Rows in the dimension (0 when last < first, and 0 for a count of 1 on a sheet without cells).
    size_t numberOfRecords() const;
    size_t numberOfFields() const;

    /// Valid until another row is looked up or the table changes.
    Cell cellAt(const CellAddress& address) const;
    /// Null when the row has no cells. Valid until another row is looked up or the table changes.
    const Row* rowAt(uint64_t row) const;
    /// The number of the first row from `row` on that has cells, or 0 when none has.
    uint64_t nextRowWithCells(uint64_t row) const;
    std::string_view valueStringAt(const CellAddress& address) const { return cellAt(address).value; }
    std::string_view formatStringAt(const CellAddress& address) const { return cellAt(address).format; }

    /// Stores the row under its number, replacing a row stored there. An empty row is not stored.
    void addRow(uint64_t number, const RowCells& row);
    /// The number under which the sheet keeps a format text, the same for the same text.
    uint32_t formatNumber(std::string_view format);
    /// The number of the format of a cell's style, by the style's index; that of "@" without a style.
    uint32_t styleFormatNumber(const char* style);
    /// Empties the table; the dimension stays.
    void purgeTable();

    const CellRange& dimension() const { return mDimension; }
    /// The extent of the cells, once the sheet is loaded and has any: it ends at the last row and the last column that
    /// hold a cell, and starts at the first ones or where the dimension starts, whichever is earlier. The stated
    /// dimension is a hint that writers get wrong: one states a single cell for a sheet of many rows, and a huge
    /// extent would be walked as millions of empty records. Before then, and for a sheet without cells, the dimension
    /// (a single cell at its start for a loaded sheet without cells).
    CellRange usedDimension() const;
    /// Whether the loaded sheet holds any cell.
    bool hasCells() const { return mLoaded && !mRowIndex.empty(); }
    bool isDimensionKnown() const { return mDimensionKnown; }
    /// Clipped to the largest sheet.
    void setDimension(const CellRange& range);
    bool isLoaded() const { return mLoaded; }
    void setLoaded(bool loaded) { mLoaded = loaded; }
    uint32_t cellCount() const { return mCellCount; }
    /// Counts the row and cell elements of a read, true while they stay within the limits. Once they do not, the read
    /// is to stop: the sheet is refused as too large.
    bool countRow();
    bool countCells(uint64_t count = 1);
    /// Refuses the sheet for a cell or row past the largest sheet; the read is to stop.
    void refuseBeyondSheet(std::string reference, bool isRow);
    bool isWithinLimits() const { return !mTooLarge && !mBeyondSheet; }

    const fs::File& file() const { return mFile; }
    const parser::Strings& strings() const { return mStrings; }
    const parser::Styles& styles() const { return mStyles; }
    OOXMLParserFactory& factory() const { return mFactory; }
    OOXMLParseActivityMonitor* monitor() const { return mMonitor; }

private:
    struct StoredRow {
        uint64_t number;
        tools::ByteBlocks::Place place;
    };

    void readDimension(const xmlparser::Node& root);
    void loadTable(const xmlparser::Node& sheetData);
    /// Reads the cells of row `number` into `cells`; false when it has none or a limit is reached.
    bool createRow(const xmlparser::Node& row, uint64_t number, RowCells& cells, uint64_t& firstColumn,
                   uint64_t& lastColumn);
    /// Adds the cell's value to the row: its text, or the shared string that it names.
    void addCellValue(const xmlparser::Node& cell, const CellAddress& address, uint32_t format, RowCells& cells) const;
    /// Throws what a read that has stopped at a limit ends in, after letting go of what it read.
    void throwIfBeyondLimits();
    /// The stored rows by number, the last stored for a number standing for it; sorted when first asked after rows
    /// came out of order.
    const std::vector<StoredRow>& rowIndex() const;
    /// Decodes the stored row into `into`; gives its first and last column.
    void decodeRow(const StoredRow& stored, Row* into, uint64_t& firstColumn, uint64_t& lastColumn) const;

    const parser::Strings& mStrings;
    const parser::Styles& mStyles;
    OOXMLParserFactory& mFactory;
    OOXMLParseActivityMonitor* mMonitor;
    fs::File mFile;
    SheetLimits mLimits;
    CellRange mDimension;
    bool mDimensionKnown = false;
    /// The encoded rows; all in memory once rows came out of order, as they are then looked up in no order.
    mutable tools::ByteBlocks mStore;
    mutable std::vector<StoredRow> mRowIndex;
    /// Whether each row came after the one before, by number, so that the index is sorted with no number twice.
    mutable bool mRowsInOrder = true;
    /// The least and greatest column of the stored rows, found again when the index is sorted.
    mutable uint64_t mLeastColumn;
    mutable uint64_t mGreatestColumn = 0;
    std::string mEncoded;
    std::vector<std::string> mFormats;
    std::map<std::string, uint32_t, std::less<>> mFormatNumbers;
    /// The format number of each style index met so far.
    std::vector<uint32_t> mStyleFormats;
    /// The row last looked up.
    mutable Row mDecoded;
    mutable uint64_t mDecodedNumber = 0;
    bool mLoaded = false;
    /// Whether a stored cell names a shared string.
    bool mAnyShared = false;
    bool mUnreadable = false;
    bool mTooLarge = false;
    /// The first cell or row past the largest sheet, as the exception tells of it.
    std::optional<CellBeyondSheet> mBeyondSheet;
    uint64_t mRowElements = 0;
    uint64_t mCellElements = 0;
    uint32_t mCellCount = 0;
};

/// The event reader of a worksheet part.
class SheetReader final : public OOXMLDefaultEventHandler {
public:
    /// False when no event parser could be had, or the monitor stopped the read (then `canceled` is set). The sheet is
    /// marked loaded only when the end of the document was reached.
    static bool LoadTable(Sheet& sheet, bool& canceled);

    explicit SheetReader(Sheet& sheet);
    ~SheetReader() override;

    void startParsing(OOXMLTokenService* service) override;
    void endParsing() override;
    void startDocument() override;
    void endDocument() override;
    void startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) override;
    void endElement(OpaqueTextToken* name) override;
    void characters(OpaqueTextToken* text) override;
    bool wantsMore() const override { return mWithinLimits; }

private:
    /// A row without a number is passed over, its cells counted all the same.
    enum class State {
        kOutside,
        kInData,
        kInRow,
        kInSkippedRow,
        kInCell,
        kInValue,
        kInInlineCell,
        kInInlineString,
        kEnded
    };
    enum Token { kSheetData, kRow, kDimension, kRef, kC, kR, kT, kV, kS, kIs, kSpans, kPhonetic, kTokenCount };

    bool Is(OpaqueTextToken* name, Token token) const;
    void StartRow(OpaqueTextTokenList* attributes);
    void StartCell(OpaqueTextTokenList* attributes);
    void EndCell();
    void EndRow();
    void EndSheetData();
    void RefuseBeyondSheet(const char* reference, bool isRow);

    Sheet& mSheet;
    OpaqueTextToken* mTokens[kTokenCount] = {};
    State mState = State::kOutside;
    bool mDimensionKnown;
    bool mDimensionKnownAtStart = false;
    bool mRowSpanKnown = false;
    uint64_t mRowNumber = 0;
    /// The number of the last row read, and the column of its last cell, which a row or cell without its reference
    /// follows.
    uint64_t mPreviousRow = 0;
    uint64_t mPreviousColumn = 0;
    uint64_t mSpanFirst = 0;
    uint64_t mSpanLast = 0;
    CellRange mComputed;
    uint64_t mRowsAdded = 0;
    RowCells mRow;
    uint32_t mCellFormat = 0;
    std::string mCellValue;
    CellAddress mCellAddress;
    bool mSharedString = false;
    bool mSkipCell = false;
    /// Inside an inline string: how deep in text elements and in phonetic runs the parse stands.
    uint32_t mInlineTextDepth = 0;
    uint32_t mPhoneticDepth = 0;
    bool mWithinLimits = true;
};

/// Walks a range of a sheet. A range whose rows (or columns) are both 0 counts its first row (column) as 1.
class SheetParser final : public RangeParser {
public:
    SheetParser(Sheet* sheet, const CellRange& range);

    bool Restart() override;
    size_t GetNumberOfFields() override;
    size_t GetCurrentField() override { return mCurrentField; }
    CellInfo GetNextField() override;
    bool HasMoreFields() override { return mCurrentField < GetNumberOfFields(); }
    size_t GetNumberOfRows() override;
    size_t GetCurrentRow() override { return mCurrentRow; }
    void GetNextRow() override;
    /// Steps over the rows that the sheet holds no cells of at once, so that a far cell costs no more than a near one.
    bool GetNextRowWithValues(size_t& passedOver) override;
    bool HasMoreRows() override { return mCurrentRow < GetNumberOfRows(); }
    std::vector<std::string> GetColumnNames() override;
    /// Reads the sheet first if it is not loaded; may throw what `Sheet::initializeSheetFromDOM` throws.
    CellInfo GetData(unsigned int field) override;

    const CellRange& range() const { return mRange; }

private:
    /// `parser::FigureOutType`, with the type of the format kept from the cell before, which most often has the same.
    int32_t TypeOf(std::string_view format, std::string_view value);

    Sheet* mSheet;
    CellRange mRange;
    uint64_t mCurrentRow = 0;
    uint64_t mCurrentField = 0;
    std::string mFormat;
    std::optional<int32_t> mFormatType;
};

}  // namespace Zelto::ooxml::xl::reader
