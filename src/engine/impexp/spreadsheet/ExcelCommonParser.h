#pragma once

#include <cstdint>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "basekit/time/DateTime.h"

namespace Zelto {

class DBData;

/// What a workbook is, and which of its worksheets or named ranges is being read.
struct ExcelFileInfo {
    enum class SelectionKind : int32_t { kWorksheet = 0, kNamedRange = 1 };

    /// The high byte of the first BOF record's type: 0, 2, 4 or 8 (the last for both of the two newest versions).
    int16_t version = 0;
    /// 0x0500 or 0x0600 for the two newest versions; 0 for version 4.
    uint16_t versionCode = 0;
    uint16_t country = 0;
    int16_t worksheetCount = 0;
    uint16_t nameCount = 0;
    uint16_t usableNameCount = 0;
    int32_t selected = 0;
    SelectionKind selectionKind = SelectionKind::kWorksheet;
    uint16_t firstRow = 0;
    uint16_t firstColumn = 0;
    /// The xlsx reader keeps the workbook's name here.
    unistring fileName;
    bool encrypted = false;
    bool epoch1904 = false;
    /// The first record after the sheet's DIMENSIONS record, where cells begin.
    uint32_t cellStart = 0;

    /// The oldest version that is read, whose workbooks keep each sheet after the globals, and the newest.
    static constexpr int16_t kVersion4 = 4;
    static constexpr int16_t kNewestVersion = 8;
    /// Unicode strings, shared strings and 32-bit row numbers come with this version code.
    static constexpr uint16_t kUnicodeVersionCode = 0x0600;
    bool HasUnicodeStrings() const { return versionCode >= kUnicodeVersionCode; }
};

/// One defined name of a workbook.
class ExcelNameRecord {
public:
    ExcelNameRecord() = default;
    ExcelNameRecord(const ExcelNameRecord&) = default;
    ExcelNameRecord& operator=(const ExcelNameRecord&) = default;
    virtual ~ExcelNameRecord() = default;

    /// Into the external-sheet table; 0 where the version has none.
    int16_t externIndex = 0;
    /// -1 when the name does not lie on a sheet of this workbook.
    int16_t sheetIndex = -1;
    /// Of the NAME record.
    uint32_t position = 0;
    /// A rectangle on one sheet, which can be imported.
    bool usable = false;
    /// The bytes that the characters take in the record.
    uint16_t nameLength = 0;
    unistring name;
};

/// What the spreadsheet import readers share: the workbook's summary, its defined names and its worksheets.
class ExcelCommonParser {
public:
    virtual ~ExcelCommonParser() = default;

    virtual bool IsOpen() const { return false; }
    virtual Error PrepareWorksheetNamesForDisplay() { return {}; }
    virtual void GetFileName(unistring& name) const { name = mFileInfo.fileName; }
    /// Answers how many defined names were read.
    virtual uint16_t LoadNamedRangeInfo() { return 0; }
    /// The names of the worksheets, in order.
    virtual std::vector<unistring> GetWorksheetRecords() const { return {}; }

    const ExcelFileInfo& GetFileInfo() const { return mFileInfo; }
    const std::vector<ExcelNameRecord>& GetNameRecords() const { return mNameRecords; }

protected:
    /// Serials from this one on, either side of zero, lie beyond the last day that a date can have.
    static constexpr double kLargestSerial = 2'958'466.0;

    /// The storage engine's day (0001-01-01 is day 1) of a serial's whole days, in the workbook's date system.
    int64_t SerialToDays(int64_t whole) const;
    /// The date of a serial's whole days.
    DateTime SerialDay(double serial) const;
    /// The date and time of a serial.
    DateTime SerialTimeStamp(double serial) const;
    /// The milliseconds of a serial's fraction, to the nearest one: after midnight, or before it for a negative serial.
    static int64_t SerialMilliseconds(double serial);
    /// A time cell: a timestamp when the serial has whole days above 0, otherwise the time alone.
    void FormatAsTime(double serial, DBData& value) const;
    /// A cell of elapsed time ("[h]:mm:ss"): a time of the serial's whole length, 1.5 days being 36:00:00.
    static void FormatAsDuration(double serial, DBData& value);

    ExcelFileInfo mFileInfo;
    std::vector<ExcelNameRecord> mNameRecords;
};

}  // namespace Zelto
