#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zelto::ooxml::xl {

/// The largest sheet that a workbook can hold.
inline constexpr uint64_t kMaxSheetRows = 1'048'576;
inline constexpr uint64_t kMaxSheetColumns = 16'384;

/// An A1 reference: row and column counted from 1 (A1 is row 1, column 1); 0 means unset.
struct CellAddress {
    uint64_t row = 0;
    uint64_t column = 0;

    /// Reads an optional "$", letters A to Z as a base-26 column, an optional "$" and digits as the row. The first
    /// other character ends the reading; what is missing stays 0. Nothing is reported for bad input. A row or column
    /// past the largest sheet stays past it however long it is written.
    void setAddressWithString(const std::string& text);
    /// Whether the cell lies on the largest sheet, or is unset.
    bool isWithinSheetLimits() const;
    /// The column's letters: 1 is A, 27 AA, 16384 XFD; empty for 0.
    std::string columnName() const;
    /// The column name followed by the row number (B7).
    std::string toString() const;

    bool operator==(const CellAddress&) const = default;
};

/// A range of cells from `first` to `last`. A result whose first value on an axis is above its last is empty.
struct CellRange {
    CellAddress first;
    CellAddress last;

    /// Splits at the first ":". Without one both ends are the one address; with ":" at the start both ends are the
    /// address after it.
    void setRangeWithString(const std::string& text);
    /// Per axis: when this range's two values are both 0 it takes the other's; when the other's are both 0 it keeps
    /// its own; otherwise the larger first value and the smaller last value.
    void intersectSelfWithRange(const CellRange& other);
    CellRange intersectWithRange(const CellRange& other) const;
    /// The names of the columns from first to last; empty when the first is above the last.
    std::vector<std::string> columnNames() const;
    /// Brings every value down to the largest sheet.
    void clipToSheetLimits();

    bool operator==(const CellRange&) const = default;
};

/// The letters of a 1-based column number; empty for 0.
std::string ColumnLetters(uint64_t column);

}  // namespace Zelto::ooxml::xl
