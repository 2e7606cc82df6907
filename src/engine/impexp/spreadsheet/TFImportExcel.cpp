/*
 * Reads the cells of a binary Excel (BIFF) worksheet or named range as records and fields. Opening
 * loads the lists of sheets and names, settles the selection and its extent, and notes in
 * mCellStart where the cells begin; RestartFile then indexes the shared strings, reads the field
 * names and samples the column types. ReadExcelData turns the next cell record into a value, and
 * the record and field methods sort its cells into rows. All of them share one forward cursor, so
 * whoever looks ahead saves it and puts it back. Rows and columns count from 1 at the corner of
 * the selection, and a smaller number lies above or left of it.
 */
#include "engine/impexp/spreadsheet/TFImportExcel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "basekit/io/FindFile.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spreadsheet/OLEFile.h"

namespace Zelto {
namespace {

using FormatClass = ExcelFileParser::FormatClass;

// Put into mPosition when the opening ends without a sheet to read.
constexpr uint32_t kNoPosition = 0xFFFFFFFE;
constexpr uint16_t kRangeIndexMask = 0x0FFF;
// A stored selection is an index in the low 12 bits with the kind above it: named range 3 is
// stored as 0x1003, worksheet 3 as 0x0003.
constexpr int kSelectionKindShift = 12;
/// The largest sheet of the format; a DIMENSIONS record that says more is held to it.
constexpr int64_t kMaxRows = 65536;
constexpr int64_t kMaxColumns = 256;
// A named range of this width stands for whole rows, and is narrowed to the columns that the sheet
// uses.
constexpr uint16_t kWholeRowColumns = 256;
constexpr int kTypeSampleRecords = 26;

// Cells: row, column and cell format come first.
constexpr size_t kCellRow = 0;
constexpr size_t kCellColumn = 2;
constexpr size_t kCellFormat = 4;
constexpr size_t kCellValue = 6;
// The entries of a multiple-cell record follow its row and first column; the last column stands in
// the two bytes after them.
constexpr size_t kMulEntries = 4;
constexpr size_t kRKEntrySize = 6;
constexpr size_t kBlankEntrySize = 2;

// RK values
constexpr uint32_t kRKHundredths = 0x1;
// The two lowest bits of an RK value are flags. The 30 bits above them are either a signed integer
// or the top of a double.
constexpr uint32_t kRKInteger = 0x2;

// FORMULA results
constexpr size_t kFormulaResult = 6;
// Stands in the last two bytes of the 8-byte result, where a double has its sign and exponent. No
// finite number has all these bits set, so the mark cannot be mistaken for one.
constexpr uint16_t kNonNumberMark = 0xFFFF;
constexpr uint16_t kUnsettledMark = 0x00FF;
constexpr uint8_t kResultText = 0;
constexpr uint8_t kResultBoolean = 1;
constexpr uint8_t kResultError = 2;
constexpr uint16_t kArray = 0x021;

// SST
constexpr size_t kSSTStrings = 8;
constexpr uint8_t kExtendedData = 0x04;
constexpr uint8_t kFormattingRuns = 0x08;
constexpr uint32_t kRunSize = 4;

struct ErrorText {
    uint8_t code;
    const char16_t* text;
};

constexpr ErrorText kErrorTexts[] = {
    {0x00, u"#NULL!"}, {0x07, u"#DIV/0!"}, {0x0F, u"#VALUE!"}, {0x17, u"#REF!"},
    {0x1D, u"#NAME?"}, {0x24, u"#NUM!"},   {0x2A, u"#N/A"},
};

/// The text stands in the value without making it text, so that the column's type is not decided by it.
void SetUntypedText(DBData& value, std::u16string_view text) {
    value.SetAsText(text, value.GetLocale(), DBDataType::kNone);
}

// A code that is not in the table leaves the value as it was, which for a cell just cleared is
// empty.
void SetErrorText(DBData& value, uint8_t code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) SetUntypedText(value, entry.text);
    }
}

// Unlike SetUntypedText this gives the value the text type, so the cell counts as text when the
// column types are sampled.
void SetText(DBData& value, unistring text) {
    text.ReplaceAll(u'\n', u'\r');
    value.SetAsText(text, value.GetLocale());
}

}  // namespace

TFImportExcel::TFImportExcel(TFTranslationProfile* profile) : TFImportTranslator(profile) {}

TFImportExcel::~TFImportExcel() { CloseExcelFile(); }

// The cast is not checked, so the translator must be made with a TFExcelProfile.
TFExcelProfile& TFImportExcel::GetExcelProfile() const { return static_cast<TFExcelProfile&>(*mProfile); }

QuadChar TFImportExcel::GetFileType() const { return TFTranslationData::FTExcel2003; }

void TFImportExcel::CloseTranslator() { CloseExcelFile(); }

// Without a dialog the stored choice is taken as it is. The answer counts from 1, since 0 means
// that nothing was chosen: index 2 is answered as 3, with the range flag kept, and ChooseWorksheet
// takes the 1 off again.
int16_t TFImportExcel::SpecifyWorksheet(int16_t index, bool matched) {
    if (!matched) return 0;
    return static_cast<int16_t>((index & TFExcelProfile::kNamedRange) | ((index & kRangeIndexMask) + 1));
}

// A wish to specify the sheet again wins over both the switch and the step that suppress dialogs.
bool TFImportExcel::ShowDialogs() const {
    if (mSwitches.noDialog) return mSwitches.respecify;
    return !StepSuppressesDialogs() || mSwitches.respecify;
}

// Opening

bool TFImportExcel::OpenTranslator(UniversalPath& path) {
    if (Error error = OpenExcelFile(path)) return Fail(error);
    return Initialize();
}

bool TFImportExcel::Initialize() {
    mRecordCount = 0;
    mColumnCount = 0;
    mSavedRecordCount = 0;
    mColumnList.clear();
    mSharedStrings.clear();
    mSharedChunks.clear();
    if (Error error = LoadFileInfo()) return Fail(error);
    GetCountryIndex();
    // The result is held back until the version is checked, so that a workbook of an unsupported
    // version is reported as kTableMissing, whatever went wrong with its list.
    const Error listed = LoadWorksheetNames();
    if (mFileInfo.version < ExcelFileInfo::kVersion4 || mFileInfo.version > ExcelFileInfo::kNewestVersion)
        return Fail(Error::kTableMissing);
    if (listed) return Fail(listed);
    LoadNamedRangeInfo();

    const TFExcelProfile& profile = GetExcelProfile();
    ResolveSelection(static_cast<int16_t>(profile.GetWorksheetIndex()), profile.GetWorksheetName(), mMatched);
    // A selection that is not found is an error only when nobody can be asked. Otherwise
    // ReadSheetBounds lets the user choose.
    if (!mMatched && !ShowDialogs()) {
        mRecordCount = mColumnCount = 0;
        mPosition = kNoPosition;
        return Fail(Error::kWorksheetMissing);
    }
    ReadSheetBounds();
    if (HasFailed()) return false;
    if (mColumnCount == 0) return Fail(Error::kImportSourceEmpty);
    if (mFileInfo.version == ExcelFileInfo::kVersion4) {
        // These formats stand among the sheet's own records, so they are read only after the sheet
        // is settled. The pass moves the position, which ResetCells later brings back to the
        // cells.
        ReadVersion4Formats(mSheets[std::clamp<size_t>(mFileInfo.selected, 0, mSheets.size() - 1)].position);
    }
    // Stored last, so that an opening that fails earlier leaves the profile's choice as it was.
    StoreSelection();
    return true;
}

// The stored index counts when its entry still has the stored name, or when no name was stored.
// Otherwise the name is searched: if "Sales" was stored with index 2 and now stands first, the
// selection becomes 0. When neither helps, `matched` is false and the first entry stays selected.
void TFImportExcel::ResolveSelection(int16_t stored, const unistring& storedName, bool& matched) {
    const bool range = stored & TFExcelProfile::kNamedRange;
    const size_t index = stored & kRangeIndexMask;
    std::vector<unistring> names;
    if (range) {
        for (const ExcelNameRecord& name : mNameRecords) names.push_back(name.name);
    } else {
        names = GetWorksheetRecords();
    }
    mFileInfo.selectionKind =
        range ? ExcelFileInfo::SelectionKind::kNamedRange : ExcelFileInfo::SelectionKind::kWorksheet;
    mFileInfo.selected = 0;
    matched = false;
    if (names.empty()) {
        // nothing to find
    } else if (index < names.size() && (storedName.empty() || storedName == names[index])) {
        mFileInfo.selected = static_cast<int32_t>(index);
        matched = true;
    } else if (!(index >= names.size() && storedName.empty())) {
        // Not reached for an index past the list without a name, as there is nothing to search
        // for.
        const auto found = std::ranges::find(names, storedName);
        if (found != names.end()) {
            mFileInfo.selected = static_cast<int32_t>(found - names.begin());
            matched = true;
        }
    }
    mStoredIndex = static_cast<int16_t>((range ? TFExcelProfile::kNamedRange : 0) | mFileInfo.selected);
}

// False means that the choice was refused, which ReadSheetBounds reports as kUserCanceled. A
// workbook with one sheet and no usable name leaves nothing to ask.
bool TFImportExcel::ChooseWorksheet() {
    if (mSheets.empty()) return true;
    if (mSheets.size() == 1 && mFileInfo.usableNameCount == 0) {
        mFileInfo.selectionKind = ExcelFileInfo::SelectionKind::kWorksheet;
        mFileInfo.selected = 0;
        mWorksheetChosen = true;
        return true;
    }
    const int16_t answer = SpecifyWorksheet(mStoredIndex, mMatched);
    if (answer <= 0) return false;
    const bool range = answer & TFExcelProfile::kNamedRange;
    const int32_t index = (answer & kRangeIndexMask) - 1;
    const size_t count = range ? mNameRecords.size() : mSheets.size();
    // The answer may come from an override, so it is held to the list that its range flag names
    // before it is used as an index.
    if (index < 0 || static_cast<size_t>(index) >= count) return false;
    mFileInfo.selectionKind =
        range ? ExcelFileInfo::SelectionKind::kNamedRange : ExcelFileInfo::SelectionKind::kWorksheet;
    mFileInfo.selected = index;
    // Keeps a later call of ReadSheetBounds from asking again.
    mWorksheetChosen = true;
    return true;
}

bool TFImportExcel::ResolveNameArea(int32_t index, uint32_t& position) {
    if (index < 0 || static_cast<size_t>(index) >= mNameRecords.size() || !mNameRecords[index].usable) return false;
    const ExcelNameRecord& name = mNameRecords[index];
    NameArea area;
    if (!ReadNameArea(name, area) || !GetSheetPosition(name.sheetIndex, position)) return false;
    // Both ends belong to the area: rows 4 to 9 are 6 records.
    mRecordCount = int64_t(area.lastRow) + 1 - area.firstRow;
    mColumnCount = area.lastColumn + 1 - area.firstColumn;
    mFileInfo.firstRow = static_cast<uint16_t>(area.firstRow);
    mFileInfo.firstColumn = area.firstColumn;
    return true;
}

// Settles the selected sheet or range, then walks the sheet's records up to DIMENSIONS for its
// extent. Failures are left in the translator's state, which Initialize asks for with HasFailed.
// For a named range the area has already set the counts, and the sheet's extent can only narrow
// them.
void TFImportExcel::ReadSheetBounds() {
    mPosition = 0;
    mReadError = false;
    if (ShowDialogs() && !mWorksheetChosen && !ChooseWorksheet()) {
        mPosition = kNoPosition;
        Fail(Error::kUserCanceled);
        return;
    }
    const bool range = mFileInfo.selectionKind == ExcelFileInfo::SelectionKind::kNamedRange;
    uint32_t position = 0;
    if (range) {
        if (!ResolveNameArea(mFileInfo.selected, position)) {
            Fail(Error::kWorksheetMissing);
            return;
        }
    } else {
        if (mFileInfo.selected < 0 || static_cast<size_t>(mFileInfo.selected) >= mSheets.size()) {
            Fail(Error::kWorksheetMissing);
            return;
        }
        position = mSheets[mFileInfo.selected].position;
    }

    mPosition = position;
    mReadError = false;
    uint16_t header = 0;
    uint32_t length = 0;
    uint16_t type = 0;
    while ((type = NextBIFFRecordType(header, length)) != BIFFRecord::kDimensions) {
        // A sheet without its extent cannot be read.
        if (type == BIFFRecord::kReadFailed || type == BIFFRecord::kEOF) {
            Fail(Error::kWrongFileType);
            return;
        }
        // NextBIFFRecordType leaves mPosition at the body, so adding the length leads to the next
        // record.
        mPosition += length;
    }
    if (mFileInfo.version < 2 || mFileInfo.version > ExcelFileInfo::kNewestVersion) {
        Fail(Error::kWrongFileType);
        return;
    }
    const BIFFBytes dimensions = ReadBody(length);
    int64_t firstRow = 0;
    int64_t rowAfter = 0;
    int64_t firstColumn = 0;
    int64_t columnAfter = 0;
    // With Unicode strings the rows have 32 bits, which moves the columns from offset 4 to offset
    // 8. In both layouts the second number of a pair is the one after the last.
    if (mFileInfo.HasUnicodeStrings()) {
        firstRow = dimensions.U32(0);
        rowAfter = dimensions.U32(4);
        firstColumn = dimensions.U16(8);
        columnAfter = dimensions.U16(10);
    } else {
        firstRow = dimensions.U16(0);
        rowAfter = dimensions.U16(2);
        firstColumn = dimensions.U16(4);
        columnAfter = dimensions.U16(6);
    }
    // Clamping in this order keeps 0 <= first <= after, so the differences below are never
    // negative. A stated end of 4,000,000,000 rows becomes 65536.
    firstRow = std::min(firstRow, kMaxRows - 1);
    rowAfter = std::clamp(rowAfter, firstRow, kMaxRows);
    firstColumn = std::min(firstColumn, kMaxColumns - 1);
    columnAfter = std::clamp(columnAfter, firstColumn, kMaxColumns);
    mPosition += length;
    // Cells are looked for from the first record after DIMENSIONS. The empty cursor also drops any
    // half-read multiple-cell record.
    mCellStart = {};
    mCellStart.position = mPosition;
    mFileInfo.cellStart = mPosition;

    // An older sheet without rows is refused here. A newer one passes with its column count still
    // 0, which Initialize answers with kImportSourceEmpty.
    if (firstRow == rowAfter && !mFileInfo.HasUnicodeStrings()) {
        Fail(Error::kWorksheetMissing);
        return;
    }
    // The stated extent only bounds the records: rows after the last one with a cell would be empty records, as many as
    // a file of a few bytes can state.
    rowAfter = std::min(rowAfter, std::max(FindRowAfterCells(), firstRow + 1));
    // A sheet that states 65536 rows, but whose last cell is in row 9 counted from 0, arrives here
    // with 10. At least one row remains if the extent was not empty.
    if (firstRow != rowAfter) {
        if (!range) {
            mRecordCount = rowAfter - firstRow;
            mColumnCount = static_cast<int>(columnAfter - firstColumn);
            mFileInfo.firstRow = static_cast<uint16_t>(firstRow);
            mFileInfo.firstColumn = static_cast<uint16_t>(firstColumn);
        } else {
            if (mRecordCount == 0) mRecordCount = rowAfter - firstRow;
            // The sheet's own last column replaces the 256 of a range of whole rows.
            if (mColumnCount == kWholeRowColumns) mColumnCount = static_cast<int>(columnAfter);
            // Rows past the sheet's last used one hold no cells: a range of whole columns ends there.
            mRecordCount = std::clamp<int64_t>(rowAfter - mFileInfo.firstRow, 0, mRecordCount);
        }
    }
    // TranslateHeader takes the count from here at each restart.
    mSavedRecordCount = mRecordCount;
}

// Walks every record from the cells to the sheet's end and reads just the first two bytes of each
// cell, which hold its row. 0 means that there is no cell. The position is put back, so the caller
// sees no movement.
int64_t TFImportExcel::FindRowAfterCells() {
    const uint32_t start = mPosition;
    int64_t rowAfter = 0;
    uint16_t header = 0;
    uint32_t length = 0;
    for (uint16_t type; (type = NextBIFFRecordType(header, length)) != BIFFRecord::kReadFailed;) {
        if (type == BIFFRecord::kEOF || type == BIFFRecord::kBOF) break;
        switch (type) {
            case BIFFRecord::kBlank:
            case BIFFRecord::kNumber:
            case BIFFRecord::kRK:
            case BIFFRecord::kMulRK:
            case BIFFRecord::kMulBlank:
            case BIFFRecord::kLabel:
            case BIFFRecord::kRString:
            case BIFFRecord::kLabelSST:
            case BIFFRecord::kBoolErr:
            case BIFFRecord::kFormula: {
                uint8_t row[2];
                // A cell record too short to hold a row is passed over.
                uint32_t count = length >= sizeof row ? sizeof row : 0;
                if (count > 0) ReadBinary(row, count, mPosition);
                if (count == sizeof row)
                    rowAfter = std::max<int64_t>(rowAfter, BIFFBytes({row, sizeof row}).U16(0) + 1);
                break;
            }
            default: break;
        }
        mPosition += length;
    }
    mPosition = start;
    // Running into the end of the stream here only ends the search, and must not look like a
    // failed cell to later reads.
    mReadError = false;
    return rowAfter;
}

// Goes through the sheet once from its beginning and collects cell formats, number formats and the
// date mode. The tables are emptied first, so nothing of an earlier sheet remains in them.
void TFImportExcel::ReadVersion4Formats(uint32_t position) {
    mNumberFormats.clear();
    mFormatClasses.clear();
    mCellFormats.clear();
    mNumberFormatCount = 0;
    mPosition = position;
    mReadError = false;
    uint16_t header = 0;
    uint32_t length = 0;
    for (uint16_t type; (type = NextBIFFRecordType(header, length)) != BIFFRecord::kReadFailed;) {
        if (type == BIFFRecord::kEOF) break;
        if (type == BIFFRecord::kXF4) ReadXFRec(ReadBody(length), true);
        if (type == BIFFRecord::kFormat) ReadFormatRec(ReadBody(length));
        if (type == BIFFRecord::kDateMode) mFileInfo.epoch1904 = ReadBody(length).U16(0) == 1;
        mPosition += length;
    }
    mReadError = false;
}

void TFImportExcel::StoreSelection() {
    TFExcelProfile& profile = GetExcelProfile();
    const bool range = mFileInfo.selectionKind == ExcelFileInfo::SelectionKind::kNamedRange;
    // The index and the name are stored together, so that ResolveSelection can find the sheet
    // again after it has moved.
    profile.SetWorksheetIndex(uint32_t(range) << kSelectionKindShift | uint32_t(mFileInfo.selected));
    unistring name;
    range ? GetNamedRangeName(name) : GetWorksheetName(name);
    profile.SetWorksheetName(name);
    profile.SetFileName(mFileInfo.fileName);
}

bool TFImportExcel::EditOptions(UniversalPathList& paths, const DBFileUser& file) {
    UniversalPath found;
    if (FindFile(paths, file.GetPath(), found)) {
        return OpenTranslator(found) && TFImportTranslator::EditOptions(paths, file);
    }
    // Without a file there are no sheets to offer, so the choice goes back to the first one, and
    // only the file's name is kept for display.
    TFExcelProfile& profile = GetExcelProfile();
    profile.SetWorksheetIndex(0);
    profile.SetWorksheetName({});
    mFileInfo.fileName = paths.empty() ? unistring() : paths.front().GetUserEntryFormat();
    profile.SetFileName(mFileInfo.fileName);
    return TFImportTranslator::EditOptions(paths, file);
}

bool TFImportExcel::GetWorkSheetName(UniversalPath& path, int16_t index, unistring& name) {
    // The sheet is only looked up here, so the opening must not put up a dialog.
    mSwitches.noDialog = true;
    TFExcelProfile& profile = GetExcelProfile();
    const int saved = profile.GetWorksheetIndex();
    const unistring savedName = profile.GetWorksheetName();
    // Without its name the stored choice would be found by the name, wherever it is.
    profile.SetWorksheetIndex(static_cast<uint16_t>(index));
    profile.SetWorksheetName({});
    // A successful opening stores its own selection in the profile, which is why the old index and
    // name are put back below.
    const bool opened = OpenTranslator(path);
    if (opened) GetWorksheetName(name);
    profile.SetWorksheetIndex(static_cast<uint32_t>(saved) & 0xFFFF);
    profile.SetWorksheetName(savedName);
    return opened;
}

// The source

void TFImportExcel::GetWorksheetName(unistring& name) const {
    if (mFileInfo.version == ExcelFileInfo::kVersion4 && mFileInfo.worksheetCount == 1) {
        name = mFileInfo.fileName;
    } else if (mFileInfo.selected >= 0 && static_cast<size_t>(mFileInfo.selected) < mSheets.size()) {
        name = mSheets[mFileInfo.selected].name;
    } else {
        name.clear();
    }
}

void TFImportExcel::GetNamedRangeName(unistring& name) const {
    const bool inRange = mFileInfo.selected >= 0 && static_cast<size_t>(mFileInfo.selected) < mNameRecords.size();
    name = inRange ? mNameRecords[mFileInfo.selected].name : unistring();
}

void TFImportExcel::GetDataSourceName(unistring& name) const {
    name = mFileInfo.fileName;
    // The part in brackets is used only when there is something to tell apart: "Book.xls" for a
    // single sheet, "[Book.xls] Sheet2" otherwise.
    if (mSheets.size() < 2) return;
    unistring part;
    if (mFileInfo.selectionKind == ExcelFileInfo::SelectionKind::kNamedRange) {
        GetNamedRangeName(part);
    } else {
        GetWorksheetName(part);
    }
    name = u"[" + mFileInfo.fileName + u"] " + part;
}

void TFImportExcel::GetDataSourceBaseName(unistring& name) const {
    if (mSheets.size() < 2) return TFImportTranslator::GetDataSourceBaseName(name);
    GetDataSourceName(name);
}

// The header

bool TFImportExcel::RestartFile(bool loadNames) {
    mRecordNumber = 0;
    // GetNextField looks for column mFieldIndex + 2, so -1 makes column 1 the next one.
    mFieldIndex = -1;
    mReadError = false;
    if (!IsOpen() || HasFailed()) return false;
    Task ownTask;
    // The caller's task is used when there is one, so that cancelling it also stops the work here.
    Task& task = mPreImportTask ? *mPreImportTask : ownTask;
    task.Begin();
    if (!TranslateHeader(task)) {
        task.End();
        return false;
    }
    // Has to come before the sampling: it leaves the cursor behind the row of names, which would
    // otherwise count as text in every column.
    LoadColumnHeaderRow(loadNames);
    if (loadNames && GetFieldNamesRow() < 0) mColumnNames.clear();
    SampleColumnTypes();
    task.End();
    // The sampling has used up records, so reading starts again at the first cell.
    RestartData();
    return !HasFailed();
}

void TFImportExcel::ResetCells() {
    mMul = MulKind::kNone;
    mEndOfData = false;
    mReadError = false;
    // mCellStart is the sheet's first cell, or the first one that matters to a range once
    // FindRangeStart has moved it.
    RestoreCursor(mCellStart);
}

bool TFImportExcel::TranslateHeader(Task& task) {
    ResetCells();
    if (!task.Continue()) return Fail(Error::kUserCanceled);
    // The costly part runs once for each opened workbook. The list gets one entry more than there
    // are columns, so it is not empty afterwards even without any column.
    if (mColumnList.empty()) {
        // The strings have to be indexed before any cell is read, as a shared-string cell would
        // otherwise come out as empty text.
        if (mHasSST && !mSSTIndexed) LoadSharedStringTable(mSSTPosition, mSSTLength);
        const bool range = mFileInfo.selectionKind == ExcelFileInfo::SelectionKind::kNamedRange;
        if (range) FindRangeStart();
        mColumnList.assign(size_t(std::max(mColumnCount, 0)) + 1, 0);
        if (range && !mSearchEndedAbove && GetFieldNamesRow() >= 0 && !CellsAreInOrder()) {
            return Fail(Error::kWorkbookUnreadable);
        }
    }
    ResetCells();
    mRecordCount = mSavedRecordCount;
    if (!task.Continue()) return Fail(Error::kUserCanceled);
    return true;
}

// Moves mCellStart forward to the first cell that lies in the named range or past it, so that
// later passes need not read the cells ahead of it again. The cursor is saved before each read,
// because the cell that ends the search has itself to be read again.
void TFImportExcel::FindRangeStart() {
    mSearchEndedAbove = false;
    DBData value;
    int64_t row = 0;
    int64_t column = 0;
    CellCursor before = SaveCursor();
    if (!ReadExcelData(value, row, column)) return RestoreCursor(before);
    // The first cell already lies in or past the range, so mCellStart is right as it stands.
    if (row >= 1 && column >= 1) return RestoreCursor(before);
    while (!mEndOfData && !mReadError) {
        before = SaveCursor();
        if (!ReadExcelData(value, row, column)) break;
        // The search ends below the range, inside it, or in its last row to the right of it.
        if (row > mRecordCount || (row >= 1 && column >= 1) || (row == mRecordCount && column > mColumnCount)) {
            mCellStart = before;
            break;
        }
    }
    // The row is negative when the last cell read still lies two or more rows above the range.
    // TranslateHeader then leaves out the check of the order.
    mSearchEndedAbove = row < 0;
    mMul = MulKind::kNone;
    mReadError = false;
    RestoreCursor(mCellStart);
}

// Reads from the range's start until a cell in its second row or below. A cell from two or more
// rows above the range in between shows that the rows are not stored in ascending order, on which
// the forward-only reading of fields depends.
bool TFImportExcel::CellsAreInOrder() {
    DBData value;
    int64_t row = 0;
    int64_t column = 0;
    bool inOrder = true;
    while (ReadExcelData(value, row, column)) {
        if (row >= 2 && column >= 1) break;
        if (row < 0) {
            inOrder = false;
            break;
        }
    }
    ResetCells();
    return inOrder;
}

void TFImportExcel::LoadColumnHeaderRow(bool load) {
    const int namesRow = GetFieldNamesRow();
    if (!load || namesRow < 0) return;
    // The profile's row counts from 0 and the rows of cells from 1.
    const int64_t wanted = int64_t(namesRow) + 1;
    std::vector<unistring> names(size_t(std::max(mColumnCount, 0)));
    const CellCursor start = SaveCursor();
    bool found = false;
    DBData value;
    int64_t row = 0;
    int64_t column = 0;
    for (;;) {
        // The first cell behind the names belongs to the data, so the cursor goes back to before
        // it.
        const CellCursor before = SaveCursor();
        if (!ReadExcelData(value, row, column)) break;
        if (row < wanted) continue;
        if (row > wanted) {
            RestoreCursor(before);
            break;
        }
        found = true;
        // Columns without a cell keep an empty name, so that the names still line up with the
        // columns.
        if (column >= 1 && column <= mColumnCount) names[column - 1] = value.GetAsUnistring();
    }
    // Without a row of names the whole search has consumed data cells, so it is undone.
    if (!found) RestoreCursor(start);
    mReadError = false;
    mColumnNames = std::move(names);
}

// Reads up to 26 records through the ordinary record and field methods. This moves the cursor and
// the record number, so the caller has to restart the data afterwards.
void TFImportExcel::SampleColumnTypes() {
    // Counts by type code, for each column: a column takes the type that most of its cells have, as a workbook's does.
    std::vector<std::array<int, 10>> counts(size_t(std::max(mColumnCount, 0)), std::array<int, 10>{});
    mRecordNumber = 0;
    DBData value;
    for (int record = 0; record < kTypeSampleRecords && GetNextRecord(); ++record) {
        while (GetNextField(&value)) {
            const size_t column = static_cast<size_t>(mFieldIndex);
            // A cell that holds nothing, or that the row leaves out, tells nothing of its column's type.
            if (column >= counts.size() || value.IsEmpty()) continue;
            const auto type = static_cast<size_t>(value.GetDataType());
            // Type codes past the end of the counters are not counted.
            if (type < counts[column].size()) ++counts[column][type];
        }
    }
    // A column of blank cells alone, or of formulas without a result that the workbook keeps, has no type: text.
    std::vector<DBDataType> types;
    types.reserve(counts.size());
    for (const std::array<int, 10>& column : counts) {
        // The first of several equal counts is taken: with 3 cells each of two types, the lower
        // type code wins.
        const auto most = std::max_element(column.begin(), column.end());
        const auto type = static_cast<DBDataType>(most - column.begin());
        types.push_back(*most == 0 || type == DBDataType::kNone ? DBDataType::kText : type);
    }
    mColumnTypes = std::move(types);
}

// Records and fields

void TFImportExcel::RestartData() {
    TFImportTranslator::RestartData();
    mFieldIndex = -1;
    ResetCells();
}

void TFImportExcel::Rewind() {
    // Goes to the start of the stream, whereas ResetCells goes to the first cell.
    mPosition = 0;
    mMul = MulKind::kNone;
    mEndOfData = false;
    mReadError = false;
}

bool TFImportExcel::GetNextRecord() {
    if (!IsOpen() || mRecordNumber >= mRecordCount) return false;
    // Rows in which no cell holds a value make no record: the next record is the row of the next cell that does.
    const int64_t next = NextRowWithValue();
    if (next == 0) {
        // The rows that are left hold no values. They are counted as passed over, and the full
        // record number makes further calls return false at once.
        mRowsPassedOver += mRecordCount - mRecordNumber;
        mRecordNumber = mRecordCount;
        return false;
    }
    if (next > mRecordNumber + 1) {
        // If record 4 was the last and row 8 has the next value, rows 5, 6 and 7 are passed over.
        // The number is set to 7, so that the base class's step arrives at 8.
        mRowsPassedOver += next - mRecordNumber - 1;
        mRecordNumber = next - 1;
    }
    TFImportTranslator::GetNextRecord();
    return true;
}

// Looks ahead for the next row with a value inside the selected columns; 0 when there is none. The
// cursor and the error flag are put back at the end, so the fields of the row found read the same
// cells again.
int64_t TFImportExcel::NextRowWithValue() {
    const CellCursor start = SaveCursor();
    const bool readError = mReadError;
    // ReadExcelData sets mReadError at the sheet's end as well as for a damaged cell. This flag
    // tells the two apart after the loop.
    mSheetEnded = false;
    DBData value;
    int64_t row = 0;
    int64_t column = 0;
    int64_t found = 0;
    int64_t furthest = mRecordNumber;
    while (ReadExcelData(value, row, column)) {
        if (row > mRecordCount) break;
        // A cell beside the selected columns does not make a record, however full it is.
        if (row > mRecordNumber && column >= 1 && column <= mColumnCount && !value.IsEmpty()) {
            found = row;
            break;
        }
        furthest = std::max(furthest, row);
    }
    // Past the sheet's end no row holds a value. A cell that cannot be read is left for the fields to meet, in the row
    // after the furthest that the search passed, whose fields read every cell before it: were it the next row, each
    // row in between would search to it again.
    if (mReadError && !readError && !mSheetEnded) found = std::min(furthest + 1, mRecordCount);
    RestoreCursor(start);
    mReadError = readError;
    return found;
}

// Delivers the next column of the current record and returns false at its end. A cell that the
// file leaves out comes as an empty value: for a row with cells in columns 1 and 4, the second
// call reads column 4, puts it back and answers empty, and the fourth call takes it.
bool TFImportExcel::GetNextField(DBData* target) {
    DBData& value = target ? *target : mScratch;
    value.Clear(DBDataType::kText);
    value.SetLocale(GetValueLocale());
    const int64_t wanted = int64_t(mFieldIndex) + 2;
    if (mEndOfData || wanted > mColumnCount) return false;

    const int64_t record = mRecordNumber;
    int64_t row = 0;
    int64_t column = 0;
    CellCursor before;
    // Cells of earlier rows may remain when a record was not read to its end, or when rows were
    // passed over.
    do {
        before = SaveCursor();
        if (!ReadExcelData(value, row, column)) return false;
    } while (row < record);
    // The cell belongs to a later record. It goes back for that one, and the current record ends
    // here.
    if (row > record) {
        RestoreCursor(before);
        value.Clear(DBDataType::kText);
        return false;
    }
    bool read = true;
    while (row == record && column < wanted) {
        before = SaveCursor();
        if (!ReadExcelData(value, row, column)) {
            read = false;
            break;
        }
    }
    if (!read || row != record || column != wanted) {
        // The wanted cell is absent; what was read instead belongs to a later call.
        if (read) RestoreCursor(before);
        value.Clear(DBDataType::kNone);
    }
    // After the last column of the last record the next call ends without looking for another
    // cell.
    if (record == mRecordCount && wanted == mColumnCount) mEndOfData = true;
    TFImportTranslator::GetNextField(nullptr);
    return true;
}

// Cells

TFImportExcel::CellCursor TFImportExcel::SaveCursor() const {
    // The position alone is not enough: while the cells of a multiple-cell record are handed out
    // it already points behind that record, and the rest of the state says which cell comes next.
    return {mPosition, mMul, mMulBody, mMulRow, mMulFirst, mMulColumn, mMulLast};
}

void TFImportExcel::RestoreCursor(const CellCursor& cursor) {
    mPosition = cursor.position;
    mMul = cursor.mul;
    mMulBody = cursor.mulBody;
    mMulRow = cursor.mulRow;
    mMulFirst = cursor.mulFirst;
    mMulColumn = cursor.mulColumn;
    mMulLast = cursor.mulLast;
}

void TFImportExcel::SetCellPlace(const BIFFBytes& cell, int64_t& row, int64_t& column) const {
    // With a selection that begins in row 4, a cell in row 6 is in row 3 of the selection, and one
    // in row 3 is in row 0, just above it.
    row = int64_t(cell.U16(kCellRow)) - mFileInfo.firstRow + 1;
    column = int64_t(cell.U16(kCellColumn)) - mFileInfo.firstColumn + 1;
}

// Hands out one cell of the record that ReadExcelData has entered. A blank cell leaves the value
// empty and only reports its place.
bool TFImportExcel::ReadMulCell(DBData& value, int64_t& row, int64_t& column) {
    row = int64_t(mMulRow) - mFileInfo.firstRow + 1;
    column = int64_t(mMulColumn) - mFileInfo.firstColumn + 1;
    if (mMul == MulKind::kRK) {
        uint8_t entry[kRKEntrySize];
        uint32_t count = kRKEntrySize;
        // Each entry is found from its column: in a record that begins at column 2, column 5 is
        // entry 3, at 4 + 3 * 6 = 22 bytes into the body.
        ReadBinary(entry, count, mMulBody + kMulEntries + (mMulColumn - mMulFirst) * kRKEntrySize);
        if (mReadError) return false;
        const BIFFBytes fields({entry, kRKEntrySize});
        SetRK(value, fields.U32(2), fields.U16(0));
    }
    // Behind the last cell the record is done, and the next read goes on at mPosition.
    if (++mMulColumn > mMulLast) mMul = MulKind::kNone;
    return true;
}

// Reads on to the next cell of any kind and gives its value and place; records that are no cells
// are passed over. False means the end of the sheet or a failure, both with mReadError set, and
// further calls then fail until a caller clears the flag.
bool TFImportExcel::ReadExcelData(DBData& value, int64_t& row, int64_t& column) {
    value.Clear(DBDataType::kNone);
    if (mReadError) return false;
    if (mMul != MulKind::kNone) return ReadMulCell(value, row, column);
    uint16_t header = 0;
    uint32_t length = 0;
    for (;;) {
        // A sheet without an end record stops at the end of the stream.
        if (mPosition >= mOLEFile->GetStreamSize()) {
            mReadError = true;
            return false;
        }
        const uint16_t type = NextBIFFRecordType(header, length);
        if (type == BIFFRecord::kReadFailed) return false;
        const uint32_t body = mPosition;
        // Worked out before the body is read, because the text of a formula moves mPosition into
        // other records.
        const uint32_t next = body + length;
        switch (type) {
            case BIFFRecord::kBlank: SetCellPlace(ReadBody(length), row, column); break;
            case BIFFRecord::kNumber: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                const double number = cell.F64(kCellValue);
                // An infinite number cannot be kept as a number, so its sign chooses one of two
                // texts.
                if (std::isinf(number)) {
                    SetText(value, number > 0 ? u"ERR" : u"NA");
                } else {
                    SetNumber(value, number, cell.U16(kCellFormat));
                }
                break;
            }
            case BIFFRecord::kRK: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                SetRK(value, cell.U32(kCellValue), cell.U16(kCellFormat));
                break;
            }
            case BIFFRecord::kMulRK:
            case BIFFRecord::kMulBlank: {
                const BIFFBytes cell = ReadBody(length);
                const size_t entrySize = type == BIFFRecord::kMulRK ? kRKEntrySize : kBlankEntrySize;
                // A body of 24 bytes in a record of RK entries holds (24 - 4 - 2) / 6 = 3 of them.
                // A body too short for both columns has none and is passed over.
                const size_t entries = length >= kMulEntries + 2 ? (length - kMulEntries - 2) / entrySize : 0;
                const uint32_t first = cell.U16(kCellColumn);
                const uint32_t last = cell.U16(length - 2);
                // Set before any cell is handed out, so that reading goes on behind the record
                // once its last cell is taken.
                mPosition = next;
                if (entries == 0 || last < first) continue;
                mMul = type == BIFFRecord::kMulRK ? MulKind::kRK : MulKind::kBlank;
                mMulBody = body;
                mMulRow = cell.U16(kCellRow);
                mMulFirst = mMulColumn = first;
                // The stated last column is held to the entries that are there: with first column
                // 2 and 3 entries, a last column of 9 becomes 4.
                mMulLast = std::min<uint32_t>(last, first + static_cast<uint32_t>(entries) - 1);
                return ReadMulCell(value, row, column);
            }
            case BIFFRecord::kLabel:
            case BIFFRecord::kRString: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                SetLabel(value, cell);
                break;
            }
            case BIFFRecord::kLabelSST: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                ReadSSTLabelString(cell.U32(kCellValue), value);
                break;
            }
            case BIFFRecord::kBoolErr: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                // The byte after the value tells what it is: 0 for a boolean, anything else for an
                // error code.
                if (cell.U8(kCellValue + 1) == 0) {
                    value.SetAsBoolean(cell.U8(kCellValue) != 0);
                } else {
                    SetErrorText(value, cell.U8(kCellValue));
                }
                break;
            }
            case BIFFRecord::kFormula: {
                const BIFFBytes cell = ReadBody(length);
                SetCellPlace(cell, row, column);
                SetFormulaResult(value, cell, next);
                break;
            }
            case BIFFRecord::kFormat:
                // Formats met among the cells are taken up as they come, for the cells that
                // follow.
                ReadFormatRec(ReadBody(length));
                mPosition = next;
                continue;
            case BIFFRecord::kBOF:
            case BIFFRecord::kEOF:
                mReadError = true;
                // Marks a regular end, so that NextRowWithValue does not take it for a cell that
                // cannot be read.
                mSheetEnded = true;
                return false;
            default: mPosition = next; continue;
        }
        // Whatever a case has read, the cursor ends directly behind the cell's own record. The
        // text record of a formula is then met again and passed over as no cell.
        mPosition = next;
        return !mReadError;
    }
}

void TFImportExcel::FormatAsDate(double serial, DBData& value, bool isDateTime) const {
    // The fraction of a serial is the time of day. With a plain date format 36526 becomes a date,
    // while 36526.5 keeps its noon as a timestamp.
    if (!isDateTime && SerialMilliseconds(serial) < 1) return value.SetDateTime(SerialDay(serial), DBDataType::kDate);
    value.SetDateTime(SerialTimeStamp(serial), DBDataType::kTimeStamp);
}

// The cell's format alone tells a date from a number, since both are stored as a double. NaN and
// infinite values also fail the test for a date.
void TFImportExcel::SetNumber(DBData& value, double number, uint16_t cellFormat) const {
    const FormatClass kind = GetFormat(cellFormat);
    // Serials beyond the last day that a date can have stay numbers.
    const bool dateLike = kind != FormatClass::kNumber && std::isfinite(number) && std::fabs(number) < kLargestSerial;
    if (dateLike && kind == FormatClass::kTime) return FormatAsTime(number, value);
    if (dateLike && kind == FormatClass::kDuration) return FormatAsDuration(number, value);
    if (dateLike) return FormatAsDate(number, value, kind == FormatClass::kDateTime);
    value.SetAsNumber(FixPt(number));
}

// Keeps the number twice: as a double for formats of dates and times, and as a decimal for plain
// numbers. A stored integer 12345 with the hundredths flag becomes exactly 123.45, because the
// decimal is shifted by two places and not divided in binary.
void TFImportExcel::SetRK(DBData& value, uint32_t rk, uint16_t cellFormat) const {
    const bool hundredths = rk & kRKHundredths;
    FixPt exact;
    double number = 0;
    if (rk & kRKInteger) {
        // The shift is made on a signed number, so negative integers keep their sign: 0xFFFFFFFE
        // is -1.
        const int32_t integer = static_cast<int32_t>(rk) >> 2;
        exact = FixPt(integer);
        number = integer;
    } else {
        // The 30 bits are the upper ones of a double, and the 34 below them are zero.
        number = std::bit_cast<double>(uint64_t(rk & ~uint32_t(0x3)) << 32);
        exact = FixPt(number);
    }
    if (GetFormat(cellFormat) != FormatClass::kNumber)
        return SetNumber(value, hundredths ? number / 100 : number, cellFormat);
    if (hundredths) exact.Div10(2);
    value.SetAsNumber(exact);
}

void TFImportExcel::SetLabel(DBData& value, const BIFFBytes& cell) const {
    // The count is in characters. Whatever follows the text, such as formatting, is not read.
    const uint16_t count = cell.U16(kCellValue);
    unistring text;
    if (mFileInfo.HasUnicodeStrings()) {
        if (count > 0) ReadUnicodeString(cell, kCellValue + 2, count, text);
    } else {
        text = DecodeByteText(cell.Sub(kCellValue + 2, count));
    }
    SetText(value, text);
}

// Takes the result that the workbook keeps for the formula; nothing is calculated. A result that
// is unsettled, not finite or of an unknown kind leaves the value empty, and the cell still counts
// as read.
void TFImportExcel::SetFormulaResult(DBData& value, const BIFFBytes& cell, uint32_t next) {
    const uint16_t mark = cell.U16(kFormulaResult + 6);
    if (mark == kUnsettledMark) return;
    if (mark != kNonNumberMark) {
        const double number = cell.F64(kFormulaResult);
        if (std::isfinite(number)) SetNumber(value, number, cell.U16(kCellFormat));
        return;
    }
    switch (cell.U8(kFormulaResult)) {
        case kResultText:
            // A text result is not in the cell but in a record after it, so the search for it
            // starts behind this one.
            mPosition = next;
            ReadFormulaString(value);
            // A missing or damaged text record costs only this text. The caller goes back to the
            // record after the cell and reads on.
            mReadError = false;
            break;
        case kResultBoolean: value.SetAsBoolean(cell.U8(kFormulaResult + 2) == 1); break;
        case kResultError: SetErrorText(value, cell.U8(kFormulaResult + 2)); break;
        default: break;
    }
}

void TFImportExcel::ReadFormulaString(DBData& value) {
    uint16_t header = 0;
    uint32_t length = 0;
    uint16_t type = NextBIFFRecordType(header, length);
    // The definition of a shared or array formula can stand between the cell and its text.
    while (type == BIFFRecord::kSharedFormula || type == kArray) {
        mPosition += length;
        type = NextBIFFRecordType(header, length);
    }
    if (type != BIFFRecord::kString) return;
    uint32_t position = mPosition;
    uint32_t end = mPosition + length;
    uint8_t field[3] = {};
    unistring text;
    if (!mFileInfo.HasUnicodeStrings()) {
        const BIFFBytes body = ReadBody(length);
        // Older versions store a 2-byte count and then one byte for each character, all within the
        // one record.
        text = DecodeByteText(body.Sub(2, body.U16(0)));
    } else if (ReadAcross(field, 3, position, end)) {
        // Otherwise the text can run on into CONTINUE records, so it is collected piece by piece.
        // If a piece fails, the text before it is kept.
        std::vector<uint8_t> bytes;
        const auto read = [&](const SharedStringTableChunk& piece) {
            bytes.resize(piece.length);
            uint32_t got = piece.length;
            ReadBinary(bytes.data(), got, piece.position);
            if (got < piece.length) return false;
            text += DecodePiece(bytes, piece.eightBit);
            return true;
        };
        WalkCharacters(field[0] | field[1] << 8, field[2] & kSixteenBitCharacters, position, end, read);
    }
    text.ReplaceAll(u'\n', u'\r');
    SetUntypedText(value, text);
}

// Shared strings

bool TFImportExcel::EnterContinue(uint32_t& position, uint32_t& end) {
    // `end` is where the current record stops, and so where the next one has its header. After a
    // false answer mPosition is behind that header, so the callers' callers put the position back
    // themselves.
    mPosition = end;
    uint16_t header = 0;
    uint32_t length = 0;
    if (NextBIFFRecordType(header, length) != BIFFRecord::kContinue) return false;
    position = mPosition;
    end = mPosition + length;
    return true;
}

// Reads a field that a record boundary may cut in two: with 1 byte left of a field of 4, that byte
// is taken and the other 3 come from the CONTINUE record. `position` and `end` move along, so the
// caller goes on in whichever record the field ended.
bool TFImportExcel::ReadAcross(uint8_t* bytes, uint32_t count, uint32_t& position, uint32_t& end) {
    while (count > 0) {
        if (position >= end) {
            if (!EnterContinue(position, end)) return false;
            continue;
        }
        uint32_t take = std::min(count, end - position);
        ReadBinary(bytes, take, position);
        if (mReadError) return false;
        bytes += take;
        position += take;
        count -= take;
    }
    return true;
}

// The count has 64 bits, since the formatting runs and the extended data of one string can
// together exceed 32.
bool TFImportExcel::SkipAcross(uint64_t count, uint32_t& position, uint32_t& end) {
    while (count > 0) {
        if (position >= end) {
            if (!EnterContinue(position, end)) return false;
            continue;
        }
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(count, end - position));
        position += take;
        count -= take;
    }
    return true;
}

// Splits the characters of a string into pieces that each lie in one record and have one width.
// Where a boundary falls among the characters, the CONTINUE record opens with a flag byte that
// sets the width anew: 10 characters cut after the sixth can give 6 bytes of narrow and 8 of wide
// text. A string that ends exactly at the boundary enters no further record, since the next
// string's head has no such byte before it.
bool TFImportExcel::WalkCharacters(uint32_t count, bool wide, uint32_t& position, uint32_t& end,
                                   const std::function<bool(const SharedStringTableChunk&)>& take) {
    while (count > 0) {
        if (position >= end) {
            uint8_t flags = 0;
            if (!EnterContinue(position, end) || !ReadAcross(&flags, 1, position, end)) return false;
            wide = flags & kSixteenBitCharacters;
            continue;
        }
        const uint32_t unit = wide ? 2 : 1;
        const uint32_t run = std::min(count, (end - position) / unit);
        // Less than one character is left in the record, so the odd byte is passed over and the
        // next record entered.
        if (run == 0) {
            position = end;
            continue;
        }
        if (!take({position, run * unit, !wide})) return false;
        position += run * unit;
        count -= run;
    }
    return true;
}

// Notes where the pieces of each string lie, without reading the text, so that a workbook with
// many strings costs only the index. ReadSSTLabelString fetches the text when a cell asks for it.
void TFImportExcel::LoadSharedStringTable(uint32_t sstPosition, uint32_t sstLength) {
    const CellCursor saved = SaveCursor();
    // Set at the start, so that a table that proves damaged is not gone through again.
    mSSTIndexed = true;
    mSharedStrings.clear();
    mSharedChunks.clear();
    uint32_t position = sstPosition + kSSTStrings;
    uint32_t end = sstPosition + sstLength;
    uint8_t counts[4] = {};
    uint32_t unique = 0;
    {
        uint32_t take = 4;
        // The second of the two counts is the number of different strings, and the table has one
        // entry for each.
        ReadBinary(counts, take, sstPosition + 4);
        unique = BIFFBytes({counts, take}).U32(0);
    }
    // The count only ends the loop and reserves nothing, so a wrong one costs no memory: the
    // entries stop where the data does.
    while (mSharedStrings.size() < unique && !mReadError) {
        uint8_t head[3];
        if (!ReadAcross(head, 3, position, end)) break;
        uint32_t remaining = head[0] | head[1] << 8;
        const uint8_t flags = head[2];
        uint32_t runs = 0;
        uint32_t extended = 0;
        uint8_t field[4];
        // The sizes of both extras stand before the characters, but their data follows them. They
        // have to be read here, or the next string could not be found.
        if (flags & kFormattingRuns) {
            if (!ReadAcross(field, 2, position, end)) break;
            runs = field[0] | field[1] << 8;
        }
        if (flags & kExtendedData) {
            if (!ReadAcross(field, 4, position, end)) break;
            extended = BIFFBytes({field, 4}).U32(0);
        }
        // The pieces of a string are neighbours in mSharedChunks, so the first index and a count
        // are enough to find them.
        SharedStringTableEntry entry{static_cast<uint32_t>(mSharedChunks.size()), 0, 0, flags};
        const auto note = [&](const SharedStringTableChunk& piece) {
            mSharedChunks.push_back(piece);
            ++entry.chunkCount;
            entry.largestChunk = std::max(entry.largestChunk, piece.length);
            return true;
        };
        const bool complete = WalkCharacters(remaining, flags & kSixteenBitCharacters, position, end, note);
        // A string that is cut off is not entered, and cells that refer to it get empty text.
        if (!complete) break;
        mSharedStrings.push_back(entry);
        // The entry is already kept at this point, so a last string whose extras are cut off can
        // still be used. Three runs take 12 bytes.
        if (!SkipAcross(uint64_t(runs) * kRunSize + extended, position, end)) break;
    }
    mSSTLastIndex = static_cast<uint32_t>(mSharedStrings.size());
    // A damaged table loses its later strings but does not fail the import. The cursor goes back
    // to where the caller was.
    mReadError = false;
    RestoreCursor(saved);
}

void TFImportExcel::ReadSSTLabelString(uint32_t index, DBData& value) {
    unistring text;
    // An index past the table gives empty text and no error.
    if (index < mSharedStrings.size()) {
        const SharedStringTableEntry& entry = mSharedStrings[index];
        std::vector<uint8_t> bytes;
        for (uint32_t chunk = entry.firstChunk; chunk < entry.firstChunk + entry.chunkCount; ++chunk) {
            const SharedStringTableChunk& piece = mSharedChunks[chunk];
            bytes.resize(piece.length);
            uint32_t got = piece.length;
            ReadBinary(bytes.data(), got, piece.position);
            // Each piece is decoded with its own width and only as far as its bytes arrived.
            text += DecodePiece({bytes.data(), got}, piece.eightBit);
        }
    }
    SetText(value, text);
}

}  // namespace Zelto
