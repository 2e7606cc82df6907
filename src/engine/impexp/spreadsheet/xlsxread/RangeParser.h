#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zelto::ooxml {

/// Walks a range of a worksheet cell by cell:
///
///     parser.Restart();
///     while (parser.HasMoreRows()) {
///         parser.GetNextRow();
///         while (parser.HasMoreFields()) CellInfo cell = parser.GetNextField();
///     }
///
/// Rows and fields are thus counted from 1 when data is fetched. Reading the sheet, which happens on the first fetch
/// if it has not happened yet, may throw what the sheet reader throws.
class RangeParser {
public:
    /// A cell that names a shared string that the workbook does not have.
    struct MissingString {
        /// The cell's reference (B7).
        std::string reference;
        /// The text by which it names the string, cut to a few bytes.
        std::string text;
    };
    struct CellInfo {
        std::string value;
        int32_t type = 0;  ///< A `ooxml::parser::DataType`.
        /// Set for a cell that names a shared string that is not there; its value is then empty.
        std::optional<MissingString> missingString{};
    };

    virtual ~RangeParser() = default;

    /// Back before the first row and field; true.
    virtual bool Restart() = 0;
    virtual size_t GetNumberOfFields() = 0;
    virtual size_t GetCurrentField() = 0;
    /// The next field of the current row.
    virtual CellInfo GetNextField() = 0;
    virtual bool HasMoreFields() = 0;
    virtual size_t GetNumberOfRows() = 0;
    virtual size_t GetCurrentRow() = 0;
    /// The next row, before its first field.
    virtual void GetNextRow() = 0;
    /// The next row in which a cell holds a value, before its first field; `passedOver` tells how many rows without
    /// one lay before it. False, past the last row, when none is left.
    virtual bool GetNextRowWithValues(size_t& passedOver) {
        passedOver = 0;
        if (!HasMoreRows()) return false;
        GetNextRow();
        return true;
    }
    virtual bool HasMoreRows() = 0;
    /// The column letters of the range's columns.
    virtual std::vector<std::string> GetColumnNames() = 0;
    /// The field (1-based) of the current row.
    virtual CellInfo GetData(unsigned int field) = 0;
};

}  // namespace Zelto::ooxml
