#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Encoding.h"
#include "engine/impexp/spreadsheet/BIFFBytes.h"
#include "engine/impexp/spreadsheet/ExcelCommonParser.h"

namespace Zelto {

class OLEFile;

/// Record types of a legacy workbook, with the bits that tell the versions of one record apart cleared.
namespace BIFFRecord {
inline constexpr uint16_t kTypeMask = 0x1FF;
inline constexpr uint16_t kDimensions = 0x000;
inline constexpr uint16_t kBlank = 0x001;
inline constexpr uint16_t kNumber = 0x003;
inline constexpr uint16_t kLabel = 0x004;
inline constexpr uint16_t kBoolErr = 0x005;
inline constexpr uint16_t kFormula = 0x006;
inline constexpr uint16_t kString = 0x007;
inline constexpr uint16_t kBOF = 0x009;
inline constexpr uint16_t kEOF = 0x00A;
inline constexpr uint16_t kExternCount = 0x016;
inline constexpr uint16_t kExternSheet = 0x017;
inline constexpr uint16_t kName = 0x018;
inline constexpr uint16_t kFormat = 0x01E;
inline constexpr uint16_t kDateMode = 0x022;
inline constexpr uint16_t kFilePass = 0x02F;
inline constexpr uint16_t kContinue = 0x03C;
inline constexpr uint16_t kCodePage = 0x042;
inline constexpr uint16_t kXF4 = 0x043;
inline constexpr uint16_t kRK = 0x07E;
inline constexpr uint16_t kBoundSheet = 0x085;
inline constexpr uint16_t kCountry = 0x08C;
inline constexpr uint16_t kSharedFormula = 0x0BC;
inline constexpr uint16_t kMulRK = 0x0BD;
inline constexpr uint16_t kMulBlank = 0x0BE;
/// Met before the first BOF; its body holds further records.
inline constexpr uint16_t kWrapper = 0x0D0;
inline constexpr uint16_t kRString = 0x0D6;
inline constexpr uint16_t kXF = 0x0E0;
inline constexpr uint16_t kSST = 0x0FC;
inline constexpr uint16_t kLabelSST = 0x0FD;
inline constexpr uint16_t kSupBook = 0x1AE;
/// What the stepping answers once a read has come short.
inline constexpr uint16_t kReadFailed = 0xFFFF;
}  // namespace BIFFRecord

/// A NAME record while it is read.
struct NamedRangeRec {
    uint16_t options = 0;
    uint16_t nameLength = 0;
    uint16_t definitionLength = 0;
    /// The field at offset 6 of the record.
    uint16_t sheetField = 0;
    unistring name;
    std::vector<uint8_t> definition;

    /// Keeps a copy of the formula; none for a length of 0 or less.
    void SetNameDef(const uint8_t* bytes, int length) { definition.assign(bytes, bytes + std::max(length, 0)); }
};

/// Reads the record stream of a legacy workbook: its version, worksheets, number and cell formats, date system,
/// encryption, the place of its shared strings and its defined names that are rectangles. Cells are left to the import
/// reader that derives from it. Not thread-safe.
class ExcelFileParser : public ExcelCommonParser {
public:
    /// What a cell's number format makes of a number.
    enum class FormatClass : uint8_t { kNumber = 0, kDate = 1, kTime = 2, kDateTime = 3, kDuration = 4 };

    struct BoundSheetRec {
        /// Of the sheet's BOF record.
        uint32_t position = 0;
        unistring name;
    };

    ExcelFileParser();
    ~ExcelFileParser() override;

    bool IsOpen() const override;
    /// kUnsupportedWorkbookVersion outside versions 4 to 8.
    Error PrepareWorksheetNamesForDisplay() override;
    void GetFileName(unistring& name) const override;
    /// 0 before version 5 and after a failed read.
    uint16_t LoadNamedRangeInfo() override;
    std::vector<unistring> GetWorksheetRecords() const override;

    /// Tries the streams "Workbook" and "Book", then the file as a plain record stream; answers the last error.
    Error OpenExcelFile(const UniversalPath& path);
    void CloseExcelFile();
    /// kWrongFileType without a BOF among the first records, kUnsupportedWorkbookVersion for a version from 9,
    /// kOperationAbandoned for an encrypted workbook.
    Error LoadFileInfo();
    void GetCountryIndex();
    /// kWorksheetMissing when there is none.
    Error LoadWorksheetNames();

    const std::vector<BoundSheetRec>& GetWorksheetList() const { return mSheets; }
    /// How many number formats the cell formats' look-ups have examined: the work that they did.
    uint64_t GetNumberFormatsExamined() const { return mNumberFormatsExamined; }
    /// How many record headers the reads of the workbook have read, again where a read goes back: the work that they
    /// did.
    uint64_t GetRecordsRead() const { return mRecordsRead; }

protected:
    /// In the flags byte of a string: its characters take 16 bits.
    static constexpr uint8_t kSixteenBitCharacters = 0x01;

    static constexpr uint32_t kCurrentPosition = 0xFFFFFFFF;

    /// Reads the header at the current position, which then moves to the body. Answers the masked type, or
    /// BIFFRecord::kReadFailed.
    uint16_t NextBIFFRecordType(uint16_t& header, uint32_t& length);
    /// The body of the record just stepped into, in the work buffer until the next read. A short read sets the
    /// read-error flag and gives what arrived.
    BIFFBytes ReadBody(uint32_t length);
    /// Copies bytes; `count` becomes what arrived, and a short read sets the read-error flag.
    void ReadBinary(void* buffer, uint32_t& count, uint32_t position = kCurrentPosition);
    void SetFilePosition(uint32_t position) { mPosition = position; }
    uint8_t* ResizeBuffer(size_t size);

    void ReadFormatRec(const BIFFBytes& body);
    void ReadXFRec(const BIFFBytes& body, bool isBIFF4);
    FormatClass GetFormat(uint16_t cellFormat) const;
    static FormatClass ClassifyFormat(std::u16string_view code);

    /// A string of a character count (8-bit when `count` is 0, else `count` itself), a flags byte and 8- or 16-bit
    /// characters. Line feeds become carriage returns. Answers the bytes it took.
    static size_t ReadUnicodeString(const BIFFBytes& bytes, size_t offset, size_t count, unistring& string);
    /// The 8-bit text of the older versions, in the code page that the workbook names. Without one, or where it names
    /// the Windows Latin-1 code page: UTF-8 where the text is that, else that code page.
    unistring DecodeByteText(std::span<const uint8_t> bytes) const;
    static unistring DecodeLatin1(std::span<const uint8_t> bytes);
    /// Characters of a string record: 8-bit ones as in DecodeLatin1, else 16-bit little-endian units, of which an odd
    /// last byte is no part.
    static unistring DecodePiece(std::span<const uint8_t> bytes, bool eightBit);

    struct NameArea {
        uint32_t firstRow = 0;
        uint32_t lastRow = 0;
        uint16_t firstColumn = 0;
        uint16_t lastColumn = 0;
    };
    /// Reads the rectangle of a usable defined name again from its record.
    bool ReadNameArea(const ExcelNameRecord& name, NameArea& area);
    /// The BOF of the sheet at that place among all sheets, charts included; false when there is none.
    bool GetSheetPosition(int16_t sheetIndex, uint32_t& position) const;

    std::unique_ptr<OLEFile> mOLEFile;
    std::vector<BoundSheetRec> mSheets;
    /// Every sheet record, in file order.
    std::vector<uint32_t> mSheetRecordPositions;
    std::vector<uint32_t> mNumberFormats;
    /// The class bits of the first number format of each index, as a cell format looks it up.
    std::unordered_map<uint16_t, uint32_t> mFormatClasses;
    std::vector<uint32_t> mCellFormats;
    uint32_t mNumberFormatCount = 0;
    uint64_t mNumberFormatsExamined = 0;
    uint64_t mRecordsRead = 0;
    bool mReadError = false;
    uint32_t mPosition = 0;
    uint32_t mSSTPosition = 0;
    uint32_t mSSTLength = 0;
    uint32_t mSSTLastIndex = 0;
    bool mSSTIndexed = false;
    bool mHasSST = false;
    std::vector<uint8_t> mBuffer;
    /// What the workbook's code page record names; none without one, or for a code page that is not known.
    Unicode::Encoding mByteEncoding = Unicode::Encoding::kNone;

private:
    struct ExternSheet {
        uint16_t book = 0;
        uint16_t firstSheet = 0;
        uint16_t lastSheet = 0;
    };

    Error CountWorksheets(uint32_t position, int16_t& count);
    /// Looks through the workbook's globals, from the start of the stream to the first EOF, for a record of that
    /// type, and leaves the position on its body.
    bool FindGlobalRecord(uint16_t wanted, uint32_t& length);
    void LocateSharedStrings();
    /// The fields, name and definition of a NAME record; `nameBytes` is what the name's characters take.
    void ParseName(const BIFFBytes& body, NamedRangeRec& record, uint16_t& nameBytes) const;

    std::vector<ExternSheet> mExternSheets;
};

}  // namespace Zelto
