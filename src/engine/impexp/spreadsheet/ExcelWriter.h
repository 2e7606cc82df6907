#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBData;
class UniversalPath;
struct TLayoutObjectAttrs;

/// What an export asks of a workbook: its worksheet's name, document properties, and whether a row of field names
/// comes first.
struct ExcelOptions {
    /// Set by the export, at least 1; the writers do not read it.
    uint16_t saveKind = 1;
    /// Nonzero: no row of field names.
    uint8_t noFieldNames = 0;
    unistring worksheetName;
    unistring title;
    unistring subject;
    unistring author;
    /// Kept with the options; the writers do not read it.
    int64_t reserved = 0;
};

/// One column of an export.
struct FieldAndFormatting {
    DBFieldSpec field;
    /// The formats of the field's object on the layout; null when it has none there.
    const TLayoutObjectAttrs* attributes = nullptr;
    /// Empty unless the column summarizes by another field.
    DBFieldSpec breakField;
    /// 1 names the column by the field's display name for exports.
    uint8_t nameForm = 0;
};

/// Writes the records of an export into a workbook: BeginDocument with the columns, then for each record BeginRow,
/// for each column BeginCell, at most one WriteCell and EndCell, then EndRow; at the end EndDocument. Also holds the
/// conversions of a layout's display formats into number-format codes.
class ExcelWriter {
public:
    static constexpr int kMaxRecords = 1'048'576;
    static constexpr int kMaxFields = 16'384;

    virtual ~ExcelWriter() = default;

    virtual DBError BeginDocument(const std::vector<FieldAndFormatting>& columns) = 0;
    /// Finishes the workbook; `exportError` is what the export met before.
    virtual DBError EndDocument(const DBError& exportError) = 0;
    virtual DBError BeginRow() = 0;
    virtual DBError EndRow() = 0;
    virtual void BeginCell() = 0;
    virtual DBError WriteCell(DBDataType type, DBData& value) = 0;
    virtual void EndCell() = 0;
    virtual int GetMaxSupportedRecords() const = 0;
    virtual int GetMaxSupportedFields() const = 0;
    /// The writer keeps the pointer; the options must outlive it.
    virtual void SetOptions(ExcelOptions* options) = 0;

    /// "GENERAL" without attributes.
    static unistring CreateNumberFormatString(const TLayoutObjectAttrs* attributes);
    /// The locale's order and separator, such as "mm/dd/yyyy".
    static unistring CreateDateFormatString(const TLayoutObjectAttrs* attributes, const Locale& locale);
    static unistring CreateTimeFormatString(const TLayoutObjectAttrs* attributes, bool forTimeStamp);
    static unistring CreateTimeStampFormatString(const TLayoutObjectAttrs* attributes, const Locale& locale);
    /// Every double quotation mark becomes an underscore.
    static void ConvertQuotationMarks(unistring& text);
};

/// Appends "_x", the unit as four upper-case hexadecimal digits, and "_".
void AppendOOXMLEscapedChar(unistring& text, char16_t unit);
/// The path as the operating system writes it, in UTF-8.
std::string toString(const UniversalPath& path);
/// The first `count` bytes.
std::string truncate(const std::string& text, size_t count);
/// Without leading and trailing spaces, tabs and line feeds.
std::string trim(const std::string& text);

/// The worksheet name that a workbook accepts: at most 31 units, without the characters that names may not hold.
std::string MakeUTF8WorksheetNameString(const unistring& name);
/// A document property: at most 2,048 units.
std::string MakeUTF8WorksheetPropString(const unistring& text);

}  // namespace Zelto
