#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "basekit/locale/Locale.h"
#include "datacore/calc/DBDataType.h"
#include "engine/impexp/spreadsheet/ExcelCommonParser.h"
#include "engine/impexp/spreadsheet/xlsxread/RangeParser.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"

namespace Zelto {

class DBData;
class OOXMLParseActivityMonitor;
class TFTranslationProfile;

namespace ooxml {
class ExcelParser;
}

/// The workbook half of the xlsx import: it owns the package reader and the range being read, decides the columns'
/// names and types, and turns cells into values. The package reader's exceptions stop here. For one thread.
class Excel2007FileParser : public ExcelCommonParser {
public:
    /// The profile gives the row of names, and must outlive the parser.
    explicit Excel2007FileParser(TFTranslationProfile& profile);
    ~Excel2007FileParser() override;

    bool IsOpen() const override { return mPackage != nullptr; }
    Error PrepareWorksheetNamesForDisplay() override { return {}; }
    void GetFileName(unistring& name) const override { name = mFileName; }
    uint16_t LoadNamedRangeInfo() override;
    /// Empty when the workbook cannot list them.
    std::vector<unistring> GetWorksheetRecords() const override;

    /// kOutOfMemory, kPermissionDenied, kOperationAbandoned for an encrypted package, kWrongFileType for a legacy
    /// workbook, else kWorkbookUnreadable for anything that cannot be read.
    Error OpenExcelFile(const UniversalPath& path, OOXMLParseActivityMonitor* monitor);
    /// `code` for a workbook that does not read, or `kWorkbookUnreadable` with the reason where the XML layer gave
    /// one in its own words for a part read since the workbook was opened (one that uses an entity, above all).
    static Error Unreadable(Error::Code code);
    void CloseExcelFile();
    /// Back before the first row, with the columns' types and names decided anew. False when the range cannot be read.
    bool Restart();

    size_t GetNumberOfRecords() const;
    size_t GetNumberOfFields() const;
    const std::vector<unistring>& GetColumnNames() const { return mColumnNames; }
    const std::vector<DBDataType>& GetColumnTypes() const { return mColumnTypes; }
    /// These throw what the package reader throws.
    void SelectWorksheet(int index);
    void SelectNamedRange(int index);
    /// 0 when the workbook cannot list its sheets.
    int GetSheetCount() const;

    /// The next row in which a cell holds a value; `passedOver` tells how many rows before it hold none. Throws
    /// `ooxml::xl::reader::SheetUnreadable` for rows that cannot be read back.
    bool GetNextRecord(size_t& passedOver);
    /// `missing`, when given, tells of a cell that names a shared string that the workbook does not have.
    bool GetNextField(DBData& value, std::optional<ooxml::RangeParser::MissingString>* missing = nullptr);
    void GetWorksheetName(unistring& name) const;
    void GetNamedRangeName(unistring& name) const;
    bool isEpoch1904() const { return mFileInfo.epoch1904; }
    void SetKeepOriginalData(bool keep) { mKeepOriginalData = keep; }
    /// That in which the texts of cells are read as numbers, dates and times: the target file's, not the machine's.
    void SetTextLocale(const Locale& locale) { mTextLocale = locale; }

    /// A cell's value: a number, date, time, timestamp or text, by its kind and its text.
    void FillDBData(DBData& value, const ooxml::RangeParser::CellInfo& cell) const;
    /// Whether the text is a number in the form that cells hold. "007", "0x1F", "NaN" and "2e" are not.
    static bool isNumber(std::string_view text);

private:
    /// A date or time in a column whose type is none of these keeps what it is, as its text: a cell's own format
    /// decides its type, whatever the other cells of its column are.
    void KeepDateOrTime(DBData& value, size_t column) const;
    void InitColumnTypes();
    void InitColumnNames();
    /// A date, or a timestamp when asked for one or when the serial is not a whole number of days.
    void FormatAsDate(double serial, DBData& value, bool isDateTime) const;

    std::unique_ptr<ooxml::ExcelParser> mPackage;
    std::unique_ptr<ooxml::RangeParser> mRange;
    std::vector<DBDataType> mColumnTypes;
    std::vector<unistring> mColumnNames;
    ooxml_parser_imp::XMLParserFactory mFactory;
    TFTranslationProfile& mProfile;
    bool mKeepOriginalData = false;
    Locale mTextLocale{LocaleType::kEnglish};
    unistring mFileName;
};

}  // namespace Zelto
