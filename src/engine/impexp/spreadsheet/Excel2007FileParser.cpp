/*
 * Reads an xlsx workbook for import: opens the package, puts one worksheet or named range in
 * mRange, settles the columns' types and names, and hands out cells as DBData values. A caller
 * opens the file, selects a worksheet or named range, calls Restart, then GetNextRecord for a row
 * and GetNextField for its cells until they answer false. mFileInfo carries the date system and
 * the selection between these steps. Failures while opening become an Error; while rows are read
 * they become false, except SheetUnreadable, which goes on to the caller.
 */
#include "engine/impexp/spreadsheet/Excel2007FileParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <new>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"
#include "strings/import.h"

namespace Zelto {
namespace {

using ooxml::RangeParser;

/// A cell whose reading fails with NotFound counts as empty text of this kind.
constexpr int32_t kMissingCell = 7;
// Counted in rows that hold a value. A kind that first turns up later has no say in its column's
// type, and KeepDateOrTime then deals with dates and times that do not fit.
constexpr int kTypeSampleRows = 25;

// Numbers in cells are parsed by this fixed locale. With mTextLocale, the meaning of "1.5" would
// hang on the target file's decimal sign.
const Locale& MachineLocale() {
    static const Locale locale(LocaleType::kEnglish);
    return locale;
}

bool IsDateOrTime(DBDataType type) {
    return type == DBDataType::kDate || type == DBDataType::kTime || type == DBDataType::kTimeStamp;
}

/// The value type of a cell kind; text for the kinds that are text.
DBDataType TypeOfKind(int32_t kind) {
    using namespace ooxml::parser;
    // A duration shares kTime with a time of day, so FillDBData has to look at the cell's kind
    // again to tell them apart.
    switch (kind) {
        case kTypeNumber:
        case kTypeBoolean: return DBDataType::kNumber;
        case kTypeTime:
        case kTypeDuration: return DBDataType::kTime;
        case kTypeDate: return DBDataType::kDate;
        case kTypeTimestamp: return DBDataType::kTimeStamp;
        default: return DBDataType::kText;
    }
}

}  // namespace

Excel2007FileParser::Excel2007FileParser(TFTranslationProfile& profile) : mProfile(profile) {}

Excel2007FileParser::~Excel2007FileParser() { CloseExcelFile(); }

void Excel2007FileParser::CloseExcelFile() {
    // The range came from the package, so it goes while the package still exists.
    mRange.reset();
    mPackage.reset();
}

Error Excel2007FileParser::OpenExcelFile(const UniversalPath& path, OOXMLParseActivityMonitor* monitor) {
    mFileName = unistring::FromUTF8(path.GetName().ToUTF8());
    CloseExcelFile();
    // Both records lie outside this object. Left in place, they could make Unreadable blame a part
    // of an earlier workbook for a failure in this one.
    TFXMLAdapt::ForgetPartFailure();
    ooxml::parser::ForgetUnreadablePart();
    try {
        mPackage =
            std::make_unique<ooxml::ExcelParser>(path.GetOSCommandLineFormat(), mFileName.ToUTF8(), mFactory, monitor);
        // SerialToDays reads this flag, so it is set before a cell can become a date. Serial 45000
        // is 2023-03-15 in the 1900 system and 1462 days later in the 1904 system.
        mFileInfo.epoch1904 = mPackage->isEpoch1904();
        LoadNamedRangeInfo();
        return {};
    } catch (const fs::FileSystemException& error) {
        // The package is already built if LoadNamedRangeInfo throws, so each handler drops it;
        // otherwise IsOpen would answer true after a failed open.
        mPackage.reset();
        // A limit of the process, or a file that may not be read, is told as itself.
        const Error cause = File::ErrorFromErrno(error.code());
        if (DBFileError::IsLimit(cause) || cause == Error::kPermissionDenied) return cause;
        return Error::kWorkbookUnreadable;
    } catch (const fs::CutShortException&) {
        mPackage.reset();
        return ErrorString(Error::kWorkbookUnreadable, Localized(StringId::kImportWorkbookCutShort));
    } catch (const fs::UnsupportedFileException& error) {
        mPackage.reset();
        // An encrypted package is a compound document that carries the package's name.
        if (error.subReason() == fs::UnsupportedFileException::kCompoundDocumentNamedXLSX) {
            return Error::kOperationAbandoned;
        }
        if (error.subReason() == fs::UnsupportedFileException::kCompoundDocument || error.subReason() == 0) {
            return Error::kWrongFileType;
        }
        return Error::kWorkbookUnreadable;
    } catch (const std::bad_alloc&) {
        mPackage.reset();
        return Error::kOutOfMemory;
    } catch (...) {
        mPackage.reset();
        return Unreadable(Error::kWorkbookUnreadable);
    }
}

// Takes the first reason it finds, from the most exact to the least: the XML layer's own words, a
// limit of the process, the part that failed with its errno value, and last the caller's code.
Error Excel2007FileParser::Unreadable(Error::Code code) {
    const std::string& reason = TFXMLAdapt::PartFailure();
    if (!reason.empty()) return ErrorString(Error::kWorkbookUnreadable, unistring::FromUTF8(reason));
    const std::optional<ooxml::parser::UnreadablePart>& part = ooxml::parser::LastUnreadablePart();
    if (!part) return code;
    if (const Error cause = File::ErrorFromErrno(part->cause); DBFileError::IsLimit(cause)) return cause;
    const unistring name = Unicode::QuotedInPart(unistring::FromUTF8(part->name));
    switch (part->cause) {
        case ENOENT:
            return ErrorString(Error::kWorkbookUnreadable, FormatLocalized(StringId::kImportPartMissing, {name}));
        case EFBIG:
            return ErrorString(Error::kWorkbookUnreadable,
                               FormatLocalized(StringId::kImportPartInflatesTooFar,
                                               {name, unistring::NumToString(int64_t{kTFFSZipInflateRatio})}));
        case 0:
            return ErrorString(Error::kWorkbookUnreadable, FormatLocalized(StringId::kImportPartNotWellFormed, {name}));
        default: return ErrorString(Error::kWorkbookUnreadable, FormatLocalized(StringId::kImportPartDamaged, {name}));
    }
}

// Each name counts as usable here, so the two counts are equal. The package's order is kept,
// because the index passed to SelectNamedRange is also the one that GetNamedRangeName looks up in
// mNameRecords.
uint16_t Excel2007FileParser::LoadNamedRangeInfo() {
    mNameRecords.clear();
    if (!mPackage) return 0;
    mFileInfo.fileName = unistring::FromUTF8(mPackage->GetWorkbookName());
    mFileInfo.worksheetCount = static_cast<int16_t>(GetWorksheetRecords().size());
    for (const ooxml::ExcelParser::NamedRangeInfo& range : mPackage->GetNamedRanges()) {
        ExcelNameRecord& name = mNameRecords.emplace_back();
        name.name = unistring::FromUTF8(range.name);
        name.nameLength = static_cast<uint16_t>(name.name.size());
        name.externIndex = name.sheetIndex = static_cast<int16_t>(range.sheetIndex);
        name.usable = true;
    }
    mFileInfo.nameCount = mFileInfo.usableNameCount = static_cast<uint16_t>(mNameRecords.size());
    return mFileInfo.nameCount;
}

std::vector<unistring> Excel2007FileParser::GetWorksheetRecords() const {
    std::vector<unistring> names;
    if (!mPackage) return names;
    try {
        for (const std::string& name : mPackage->GetWorksheetRecords()) names.push_back(unistring::FromUTF8(name));
    } catch (...) {
        // A listing that breaks off halfway is dropped whole, since a partial one would pass for
        // the full list.
        names.clear();
    }
    return names;
}

int Excel2007FileParser::GetSheetCount() const {
    if (!mPackage) return 0;
    try {
        return static_cast<int>(mPackage->GetWorksheetRecords().size());
    } catch (...) {
        return 0;
    }
}

// Needs an open package. mFileInfo changes after SelectSheet has returned, so a throw leaves the
// earlier range and selection in force together.
void Excel2007FileParser::SelectWorksheet(int index) {
    mRange = mPackage->SelectSheet(index);
    mFileInfo.selected = index;
    mFileInfo.selectionKind = ExcelFileInfo::SelectionKind::kWorksheet;
}

void Excel2007FileParser::SelectNamedRange(int index) {
    mRange = mPackage->SelectNamedRange(index);
    mFileInfo.selected = index;
    mFileInfo.selectionKind = ExcelFileInfo::SelectionKind::kNamedRange;
}

size_t Excel2007FileParser::GetNumberOfRecords() const { return mRange ? mRange->GetNumberOfRows() : 0; }
size_t Excel2007FileParser::GetNumberOfFields() const { return mRange ? mRange->GetNumberOfFields() : 0; }

// The sole sheet of a workbook is given the workbook's name, not its own. With more sheets
// mFileInfo.selected picks the name; that field also serves named ranges, so this belongs after
// SelectWorksheet.
void Excel2007FileParser::GetWorksheetName(unistring& name) const {
    const std::vector<unistring> names = GetWorksheetRecords();
    if (names.size() == 1) {
        name = mFileInfo.fileName;
    } else if (mFileInfo.selected >= 0 && static_cast<size_t>(mFileInfo.selected) < names.size()) {
        name = names[mFileInfo.selected];
    } else {
        name.clear();
    }
}

void Excel2007FileParser::GetNamedRangeName(unistring& name) const {
    const bool inRange = mFileInfo.selected >= 0 && static_cast<size_t>(mFileInfo.selected) < mNameRecords.size();
    name = inRange ? mNameRecords[mFileInfo.selected].name : unistring();
}

// Columns

bool Excel2007FileParser::Restart() {
    if (!mRange) return false;
    try {
        mRange->Restart();
        if (mRange->GetNumberOfRows() == 0) return true;
        InitColumnTypes();
        // Sampling uses up rows, and so does reading the names. Rewinding after both lets the
        // names come from the top and the first GetNextRecord start there too.
        mRange->Restart();
        InitColumnNames();
        mRange->Restart();
        return true;
    } catch (...) {
        return false;
    }
}

// Gives each column the type that occurs most often among its sampled cells: 20 numbers and 5
// dates make kNumber. On a tie max_element takes the first maximum, so the lower type code wins.
void Excel2007FileParser::InitColumnTypes() {
    mColumnTypes.clear();
    if (!mRange->HasMoreRows()) return;
    // Counts by type code, for each column.
    std::vector<std::array<int, 10>> counts(mRange->GetNumberOfFields(), std::array<int, 10>{});
    DBData value;
    const auto countRow = [&] {
        while (mRange->HasMoreFields()) {
            const size_t column = mRange->GetCurrentField();
            const RangeParser::CellInfo cell = mRange->GetNextField();
            FillDBData(value, cell);
            // Empty cells cast no vote, and a field past the range's width has no counter.
            if (column >= counts.size() || value.IsEmpty()) continue;
            // A string counts as the text that the workbook shows, though it would read as a number.
            const DBDataType type = cell.type == ooxml::parser::kTypeString ? DBDataType::kText : value.GetDataType();
            // The type code is the index here and is turned back into a type below, so codes must
            // stay under 10.
            ++counts[column][static_cast<size_t>(type)];
        }
    };
    // Rows without a value make no record, and tell nothing.
    size_t passedOver = 0;
    bool found = mRange->GetNextRowWithValues(passedOver);
    // With names in row 0, the first row that holds a value is the heading and must not vote, or
    // it could tip a short column to text.
    if (found && mProfile.GetFieldNameRow() == 0) found = mRange->GetNextRowWithValues(passedOver);
    for (int sampled = 0; found && sampled < kTypeSampleRows; ++sampled) {
        countRow();
        found = mRange->GetNextRowWithValues(passedOver);
    }
    for (const std::array<int, 10>& column : counts) {
        const auto most = std::max_element(column.begin(), column.end());
        mColumnTypes.push_back(*most == 0 ? DBDataType::kText : static_cast<DBDataType>(most - column.begin()));
    }
}

void Excel2007FileParser::InitColumnNames() {
    mColumnNames.clear();
    const int namesRow = mProfile.GetFieldNameRow();
    if (namesRow < 0) {
        for (const std::string& letters : mRange->GetColumnNames())
            mColumnNames.push_back(unistring::FromUTF8(letters));
        return;
    }
    // The names are those of the first row in which a cell holds a value.
    size_t passedOver = 0;
    // Counts rows that hold a value, as blank ones are passed over. For namesRow 0 it moves once,
    // onto the first such row. Running out of rows leaves the names empty.
    for (int row = 0; row <= namesRow; ++row) {
        if (!mRange->GetNextRowWithValues(passedOver)) return;
    }
    DBData value;
    while (mRange->HasMoreFields()) {
        FillDBData(value, mRange->GetNextField());
        value.ConvertData(DBDataType::kText);
        mColumnNames.push_back(value.GetAsUnistring());
    }
}

// Rows and cells

bool Excel2007FileParser::GetNextRecord(size_t& passedOver) {
    passedOver = 0;
    try {
        return mRange && mRange->GetNextRowWithValues(passedOver);
    } catch (const ooxml::xl::reader::SheetUnreadable&) {
        // Rows that waited in the temporary file and cannot be read back: the import must not go on without them.
        throw;
    } catch (...) {
        return false;
    }
}

bool Excel2007FileParser::GetNextField(DBData& value, std::optional<RangeParser::MissingString>* missing) {
    // Cleared before the first return, so what was told of an earlier cell cannot be taken for
    // this one.
    if (missing) missing->reset();
    if (!mRange) return false;
    try {
        if (mRange->GetCurrentField() >= mRange->GetNumberOfFields()) return false;
        // Taken before GetNextField moves on, for KeepDateOrTime to compare with the column's
        // type.
        const size_t column = mRange->GetCurrentField();
        RangeParser::CellInfo cell;
        try {
            cell = mRange->GetNextField();
        } catch (const xmlparser::NotFound&) {
            // The field is still delivered, as empty text, so the cells after it stay in their
            // columns.
            cell = {{}, kMissingCell};
        }
        FillDBData(value, cell);
        KeepDateOrTime(value, column);
        if (missing) *missing = std::move(cell.missingString);
        return true;
    } catch (const ooxml::xl::reader::SheetUnreadable&) {
        // Rows that waited in the temporary file and cannot be read back: the import must not go on without them.
        throw;
    } catch (...) {
        return false;
    }
}

void Excel2007FileParser::KeepDateOrTime(DBData& value, size_t column) const {
    // A date in a column of times passes unchanged, since the test asks just whether both are some
    // kind of date or time. A column past the sampled types is left alone too.
    if (!IsDateOrTime(value.GetDataType()) || column >= mColumnTypes.size() || IsDateOrTime(mColumnTypes[column]))
        return;
    // A field made for a column of numbers would count the date in days, or the time in seconds, from year 1.
    value.ConvertData(DBDataType::kText);
}

bool Excel2007FileParser::isNumber(std::string_view text) {
    if (text.empty()) return false;
    if (text.size() == 3 && std::tolower(text[0]) == 'n' && std::tolower(text[1]) == 'a' &&
        std::tolower(text[2]) == 'n') {
        return false;
    }
    // A digit after a leading zero marks codes such as "007", whose zeros a number would lose. "0"
    // and "0.5" pass.
    if (text[0] == '0' && text != "0") {
        const char second = text.size() > 1 ? text[1] : '\0';
        if (std::isdigit(static_cast<unsigned char>(second)) || second == 'x' || second == 'X') return false;
    }
    if (text.back() == 'e' || text.back() == 'E') return false;
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // std::from_chars takes neither leading white space nor a plus sign, so both are stepped over
    // by hand.
    if (start < text.size() && text[start] == '+') ++start;
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + start, end, number, std::chars_format::general);
    // The number must reach the end of the text: "12 kg" stops at the space and is refused.
    // "1e999" fails with a range error, and "inf" parses but is not finite.
    return error == std::errc() && stop == end && std::isfinite(number);
}

void Excel2007FileParser::FormatAsDate(double serial, DBData& value, bool isDateTime) const {
    if (!isDateTime && SerialMilliseconds(serial) == 0) return value.SetDateTime(SerialDay(serial), DBDataType::kDate);
    value.SetDateTime(SerialTimeStamp(serial), DBDataType::kTimeStamp);
}

void Excel2007FileParser::FillDBData(DBData& value, const RangeParser::CellInfo& cell) const {
    using namespace ooxml::parser;
    const unistring text = unistring::FromUTF8(cell.value);
    // A blank cell is empty text whatever its kind, so it does not turn into the number 0 or a
    // date.
    if (text.empty()) {
        value.Clear(DBDataType::kText);
        return (void)value.SetAsText(std::u16string_view(), mTextLocale);
    }
    const bool textLike =
        cell.type == 0 || cell.type == kTypeText || cell.type == kTypeString || cell.type == kMissingCell;
    if (textLike) {
        // Text in the form of a number becomes one, unless the original data is to be kept.
        if (mKeepOriginalData || !isNumber(cell.value)) return (void)value.SetAsText(text, mTextLocale);
        return value.SetAsNumber(FixPt(text, MachineLocale()));
    }
    // A cell marked as a number or date may still hold other text, which is kept as it is.
    if (!isNumber(cell.value)) return (void)value.SetAsText(text, mTextLocale);
    const FixPt number(text, MachineLocale());
    const DBDataType type = TypeOfKind(cell.type);
    // The double serves the range test and the date arithmetic; a number cell stores the FixPt
    // parsed from the text.
    const double serial = number.AsFloat();
    // Serials beyond the last day that a date can have stay numbers.
    if (type == DBDataType::kNumber || !std::isfinite(serial) || std::fabs(serial) >= kLargestSerial) {
        return value.SetAsNumber(number);
    }
    if (type == DBDataType::kDate) return FormatAsDate(serial, value, false);
    if (type == DBDataType::kTimeStamp) return FormatAsDate(serial, value, true);
    // Has to come before FormatAsTime, because both kinds are kTime. A serial of 1.5 is 36:00:00
    // as a duration, but in a time cell its whole day makes it a timestamp, noon of 1900-01-01 in
    // the 1900 system.
    if (cell.type == kTypeDuration) return FormatAsDuration(serial, value);
    FormatAsTime(serial, value);
}

}  // namespace Zelto
