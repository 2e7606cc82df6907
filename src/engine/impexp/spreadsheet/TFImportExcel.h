#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/spreadsheet/ExcelFileParser.h"

namespace Zelto {

class TFExcelProfile;

/// Reads one worksheet, or one defined name that is a rectangle, of a legacy workbook as a table: a record for each row
/// from the first used one to the last, a field for each column; absent cells are empty values. The choice is kept in
/// the profile as a 0-based index, with TFExcelProfile::kNamedRange for a defined name, and the name.
class TFImportExcel : public TFImportTranslator, public ExcelFileParser {
public:
    /// The profile must be a TFExcelProfile.
    explicit TFImportExcel(TFTranslationProfile* profile);
    ~TFImportExcel() override;

    using TFImportTranslator::OpenTranslator;
    bool OpenTranslator(UniversalPath& path) override;
    void CloseTranslator() override;
    bool EditOptions(UniversalPathList& paths, const DBFileUser& file) override;
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    /// The next row in which a cell holds a value: the rows before it make no record.
    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData*) override { return false; }

    QuadChar GetFileType() const override;
    void GetDataSourceName(unistring& name) const override;
    void GetDataSourceBaseName(unistring& name) const override;

    /// Lets the user choose a worksheet or a named range. Given the current choice (0-based, with kNamedRange for a
    /// named range) and whether the stored choice was found, answers the chosen one counted from 1, with kNamedRange
    /// for a named range; 0 or less cancels. By default the current choice when it was found, else a cancel.
    virtual int16_t SpecifyWorksheet(int16_t index, bool matched);

    /// Opens `path` without dialogs to learn the name of its worksheet at `index`.
    bool GetWorkSheetName(UniversalPath& path, int16_t index, unistring& name);
    /// Empty when the choice lies outside the workbook.
    void GetWorksheetName(unistring& name) const;
    void GetNamedRangeName(unistring& name) const;
    bool ShowDialogs() const;
    /// Back to the start of the stream.
    void Rewind();

private:
    enum class MulKind : uint8_t { kNone, kRK, kBlank };

    /// Where the next cell is read: a record, or the next cell of a record of several.
    struct CellCursor {
        uint32_t position = 0;
        MulKind mul = MulKind::kNone;
        uint32_t mulBody = 0;
        uint32_t mulRow = 0;
        uint32_t mulFirst = 0;
        uint32_t mulColumn = 0;
        uint32_t mulLast = 0;
    };

    struct SharedStringTableChunk {
        uint32_t position = 0;
        uint32_t length = 0;
        bool eightBit = false;
    };
    struct SharedStringTableEntry {
        uint32_t firstChunk = 0;
        uint32_t chunkCount = 0;
        uint32_t largestChunk = 0;
        uint8_t flags = 0;
    };

    TFExcelProfile& GetExcelProfile() const;
    bool Initialize();
    void ResolveSelection(int16_t stored, const unistring& storedName, bool& matched);
    void ReadSheetBounds();
    /// The row after the last one of the sheet that holds a cell record, read from where its cells start; 0 for none.
    int64_t FindRowAfterCells();
    bool ChooseWorksheet();
    bool ResolveNameArea(int32_t index, uint32_t& position);
    void ReadVersion4Formats(uint32_t position);
    void StoreSelection();

    bool TranslateHeader(Task& task);
    void FindRangeStart();
    bool CellsAreInOrder();
    void LoadColumnHeaderRow(bool load);
    void SampleColumnTypes();

    CellCursor SaveCursor() const;
    void RestoreCursor(const CellCursor& cursor);
    void ResetCells();
    /// One cell, at rows and columns relative to the range and counted from 1. False when the sheet has no more.
    bool ReadExcelData(DBData& value, int64_t& row, int64_t& column);
    /// The row (counted as ReadExcelData counts) of the next cell after the current record that holds a value within
    /// the columns, or 0 when none does; the cursor is left where it was.
    int64_t NextRowWithValue();
    bool ReadMulCell(DBData& value, int64_t& row, int64_t& column);
    void SetCellPlace(const BIFFBytes& cell, int64_t& row, int64_t& column) const;
    void SetNumber(DBData& value, double number, uint16_t cellFormat) const;
    void SetRK(DBData& value, uint32_t rk, uint16_t cellFormat) const;
    void SetLabel(DBData& value, const BIFFBytes& cell) const;
    void SetFormulaResult(DBData& value, const BIFFBytes& cell, uint32_t next);
    void ReadFormulaString(DBData& value);
    /// A date, or a timestamp when asked for one or when the serial has a second or more past midnight.
    void FormatAsDate(double serial, DBData& value, bool isDateTime) const;

    void LoadSharedStringTable(uint32_t position, uint32_t length);
    void ReadSSTLabelString(uint32_t index, DBData& value);
    /// Moves into the CONTINUE record that follows the one ending at `end`.
    bool EnterContinue(uint32_t& position, uint32_t& end);
    bool ReadAcross(uint8_t* bytes, uint32_t count, uint32_t& position, uint32_t& end);
    bool SkipAcross(uint64_t count, uint32_t& position, uint32_t& end);
    /// Walks `count` characters from `position`, on into the CONTINUE records that follow, each of which starts with
    /// its own flags byte, and hands `take` each run of them that lies in one record. False when the records end
    /// first, or when `take` answers false.
    bool WalkCharacters(uint32_t count, bool wide, uint32_t& position, uint32_t& end,
                        const std::function<bool(const SharedStringTableChunk&)>& take);

    bool mWorksheetChosen = false;
    std::vector<SharedStringTableEntry> mSharedStrings;
    std::vector<SharedStringTableChunk> mSharedChunks;
    MulKind mMul = MulKind::kNone;
    uint32_t mMulBody = 0;
    uint32_t mMulRow = 0;
    uint32_t mMulFirst = 0;
    uint32_t mMulColumn = 0;
    uint32_t mMulLast = 0;
    int64_t mSavedRecordCount = 0;
    /// One entry for each field and one more once the header has been read.
    std::vector<uint32_t> mColumnList;
    CellCursor mCellStart;
    /// Whether the search for a named range's first cell ended above it.
    bool mSearchEndedAbove = false;
    /// Whether a read of the cells met the end of the sheet, which no cell follows.
    bool mSheetEnded = false;
    int16_t mStoredIndex = 0;
    bool mMatched = false;
    DBData mScratch;
};

}  // namespace Zelto
