#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/impexp/spreadsheet/xlsxread/ByteBlocks.h"
#include "engine/impexp/spreadsheet/xlsxwrite/Printable.h"

// The two parts of a package that grow with the data: the worksheet, streamed row by row, and the shared strings,
// collected in memory and printed at the end.

namespace Zelto::xml {
class Emitter;
}

namespace Zelto::ooxml {

class Style;

inline constexpr double DEFAULT_COLUMN_WIDTH = 21.0;
inline constexpr double DEFAULT_ROW_HEIGHT = 15.0;

/// The position of the next cell of a worksheet, and the worksheet's elements. All output goes through the
/// worksheet's emitter.
class Sheet {
public:
    static constexpr uint32_t kMaxColumnLetters = 12;

    Sheet();

    /// The declaration, the start of "worksheet" with its format, and the start of "sheetData". Row becomes 0.
    void BeginWorksheet(xml::Emitter& emitter);
    /// The next row, its first column A.
    void BeginRow(xml::Emitter& emitter);
    /// A cell whose value is the text as given (a number in decimal form), then the next column.
    void EmitCell(xml::Emitter& emitter, std::string_view value, const Style& style);
    /// A cell that names a shared string, then the next column.
    void EmitSharedStringCell(xml::Emitter& emitter, uint64_t index, const Style& style);
    /// The next column, writing nothing (a skipped cell). The column stops advancing at 12 letters.
    void AddColumn();
    void EndRow(xml::Emitter& emitter);
    void EndWorksheet(xml::Emitter& emitter);
    /// The reference of the next cell: column letters and row number (C7).
    std::string coordinates() const;

    uint32_t row() const { return mRow; }

private:
    /// A cell of the type ("s" for a shared string, empty for none) and value, then the next column.
    void EmitCellMarkup(xml::Emitter& emitter, std::string_view type, std::string_view value, const Style& style);

    uint32_t mRow = 0;
    /// The row's number in decimal.
    std::string mRowNumber = "0";
    /// Room for the markup of one cell, kept from cell to cell.
    std::string mCellMarkup;
    uint32_t mLastLetter = 0;
    char mColumn[kMaxColumnLetters + 1] = "A";
};

/// Gives every distinct text one index, in the order of first use. Case matters. Throws std::length_error past
/// four thousand million texts.
class SharedStrings : public tools::Printable, tools::non_copyable {
public:
    /// The text's index, adding it when it is new.
    uint64_t write(std::string_view text);
    size_t size() const { return mPlaces.size(); }
    /// The shared strings part.
    void print(std::ostream& stream) const override;

private:
    /// A slot of the table of texts: the low bits of the text's hash, and one more than its index (0 for a free slot).
    struct Slot {
        uint32_t hash = 0;
        uint32_t number = 0;
    };

    /// Doubles the table, which is kept at most half full.
    void grow();

    /// The texts one after another, in the order of first use.
    tools::ByteBlocks mTexts;
    std::vector<tools::ByteBlocks::Place> mPlaces;
    /// Open addressing with linear probing; the size is a power of two.
    std::vector<Slot> mSlots;
};

}  // namespace Zelto::ooxml
