#include "engine/impexp/spreadsheet/ExcelWriter2007.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <new>

#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxwrite/ExcelPackage.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {
namespace {

constexpr size_t kMaxCellText = 32'767;
constexpr int64_t kLastSerialDay = 2'958'465;  // 31 December 9999
constexpr double kLastSerial = 2'958'465.9999884325;

/// Whether a failure happens while the document is made, or while it is written.
enum class Phase { kOpening, kWriting };

/// Runs `work`, turning what the package or the file system throws into an error value.
template <class Work>
DBError Guarded(Phase phase, Work&& work) {
    try {
        return work();
    } catch (const Error& error) {
        return phase == Phase::kOpening ? DBError(Error::kCannotCreateFile) : DBError(error);
    } catch (const fs::FileSystemException& error) {
        switch (error.code()) {
            case ENOSPC: return Error::kDiskFull;
            case EACCES: return Error::kPermissionDenied;
            case ENOMEM: return Error::kOutOfMemory;
            case EMFILE:
            case ENFILE: return Error::kTooManyOpenFiles;
            default: return Error::kCannotCreateFile;
        }
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (...) {
        return phase == Phase::kOpening ? DBError(Error::kCannotCreateFile) : DBError(Error(0xFFFF));
    }
}

/// Days and seconds of the serial dates' fixed points; only their differences count.
struct SerialDates {
    int64_t kEarliestExcelDateInDays;
    FixPt kEarliestExcelDateInSeconds;
    int64_t kLeapYearBugThresholdInDays;
    FixPt kLeapYearBugThresholdInSeconds;
};

DateTime setupDate(int month, int day, int year) {
    DateTime date;
    date.SetDate(month, day, year);
    date.NormalizeAsDate();
    date.SetTime(0, 0, 0);
    return date;
}

const SerialDates& GetSerialDates() {
    static const SerialDates dates = [] {
        // Day 0 of the serials, and the first day after the 29 February 1900 that they count.
        const DateTime kEarliestExcelDate = setupDate(12, 31, 1899);
        const DateTime kLeapYearBugThreshold = setupDate(3, 1, 1900);
        return SerialDates{kEarliestExcelDate.GetDaysSinceEpoch(), kEarliestExcelDate.GetSecondsSinceEpoch(),
                           kLeapYearBugThreshold.GetDaysSinceEpoch(), kLeapYearBugThreshold.GetSecondsSinceEpoch()};
    }();
    return dates;
}

const Locale& MachineLocale() {
    static const Locale locale(LocaleType::kEnglish);
    return locale;
}

FixPt Limit(std::u16string_view text) {
    FixPt number;
    number.Initialize(FixPt::kDefaultPrecision);
    number.Set(text, MachineLocale());
    return number;
}

/// A control character other than a tab or a line break, which a cell's text holds escaped; or the NUL that ends it.
bool NeedsEscaping(char16_t unit) { return unit < 32 && unit != u'\t' && unit != u'\n' && unit != u'\r'; }

/// Whether a reader would take the text at `at` for an escaped character: "_x", four hexadecimal digits and "_". Its
/// first underscore is escaped in turn, so that the text is read as it stands.
bool LooksEscaped(std::u16string_view text, size_t at) {
    constexpr size_t kEscapeLength = 7;
    const auto isHexDigit = [](char16_t unit) {
        return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
    };
    return text.size() - at >= kEscapeLength && text[at] == u'_' && text[at + 1] == u'x' && text[at + 6] == u'_' &&
           std::all_of(text.begin() + at + 2, text.begin() + at + 6, isHexDigit);
}

bool NeedsEscapingAt(std::u16string_view text, size_t at) { return NeedsEscaping(text[at]) || LooksEscaped(text, at); }

bool HoldsEscapes(std::u16string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (NeedsEscapingAt(text, at)) return true;
    }
    return false;
}

/// The text of a cell as the sheet holds it, escaped where a reader would take it for something else, and ending at
/// a NUL.
std::string CellText(std::u16string_view text) {
    unistring escaped;
    escaped.reserve(text.size());
    for (size_t at = 0; at < text.size() && text[at] != u'\0'; ++at) {
        if (NeedsEscapingAt(text, at)) {
            AppendOOXMLEscapedChar(escaped, text[at]);
        } else {
            escaped += text[at];
        }
    }
    return escaped.ToUTF8();
}

/// Whether a cell can hold the number as a number.
bool isValidNumber(const FixPt& number) {
    static const FixPt kLargestPositive = Limit(u"9.99999999999999E307");
    static const FixPt kLargestNegative = Limit(u"-9.99999999999999E307");
    static const FixPt kSmallestPositive = Limit(u"2.229E-308");
    static const FixPt kSmallestNegative = Limit(u"-2.2251E-308");
    if (!number.IsValid()) return false;
    if (number.IsZero()) return true;
    if (number.IsPositive()) return number >= kSmallestPositive && number <= kLargestPositive;
    return number >= kLargestNegative && number <= kSmallestNegative;
}

/// 1/86400 to 15 significant digits.
const FixPt& DaysPerSecond() {
    static const FixPt constant = Limit(u"1.15740740740741e-5");
    return constant;
}

std::string NumberText(const FixPt& number) { return number.AsUnistring(MachineLocale()).ToUTF8(); }

/// The digits of a number's text from its first to its last that is not zero, and the power of ten of the first.
struct SignificantDigits {
    std::string digits;
    int64_t exponent = 0;
    bool operator==(const SignificantDigits&) const = default;
};

/// Of a text of digits with a point and an exponent, each perhaps missing, and perhaps a sign.
SignificantDigits GetSignificantDigits(std::string_view text) {
    SignificantDigits significant;
    const size_t mark = text.find_first_of("eE");
    int64_t power = 0;
    if (mark != std::string_view::npos) {
        std::from_chars(text.data() + mark + (text.substr(mark + 1).starts_with('+') ? 2 : 1),
                        text.data() + text.size(), power);
        text = text.substr(0, mark);
    }
    const size_t point = std::min(text.find('.'), text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9' || (significant.digits.empty() && text[at] == '0')) continue;
        if (significant.digits.empty())
            significant.exponent =
                power + static_cast<int64_t>(point) - 1 - static_cast<int64_t>(at < point ? at : at - 1);
        significant.digits += text[at];
    }
    while (significant.digits.ends_with('0')) significant.digits.pop_back();
    return significant;
}

/// Whether the double nearest to a number, which has this text, reads back as the number itself, as every one of 15
/// digits does; a reader of the workbook would otherwise see another.
bool IsKeptByDouble(const FixPt& number, std::string_view text) {
    constexpr int kDigitsOfEveryDouble = 15;
    if (number.GetIntegerDigitCount() + number.GetFractionDigitCount() <= kDigitsOfEveryDouble) return true;
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return false;
    // The shortest digits that read back as the double.
    char shortest[32];
    const auto written = std::to_chars(std::begin(shortest), std::end(shortest), value, std::chars_format::scientific);
    return GetSignificantDigits({shortest, written.ptr}) == GetSignificantDigits(text);
}

/// Whether a file can be made at the destination: its creation error otherwise, naming the file in its detail. A file
/// that stands there stays, emptied, with its mode.
DBError CheckWritable(const UniversalPath& destination) {
    File file(destination);
    const bool stood = File::Exists(destination);
    const Error error = file.PlatformCreate();
    if (!error) {
        if (!stood) file.Delete();
        return {};
    }
    if (DBFileError::Retrieve(error)) return error;
    return Error(error.GetCode(),
                 RefCountedObjPtr<const ExtendedError>(new DBFileError(Error::kCannotCreateFile, error, destination)));
}

}  // namespace

class ExcelWriter2007::Impl {
public:
    Impl(TFWindowModel& window, const UniversalPath& destination, ExcelOptions& options, int rowLimit)
        : mWindow(window),
          mPackage(std::make_unique<ooxml::ExcelPackage>(toString(destination), "", "", "", "")),
          mOptions(&options),
          mRowLimit(rowLimit) {}

    // The column styles go before the package that registered them.
    ~Impl() {
        mStyles.clear();
        mPackage.reset();
    }

    void Begin(const std::vector<FieldAndFormatting>& columns) {
        mPackage->setWorksheetName(MakeUTF8WorksheetNameString(mOptions->worksheetName));
        mPackage->setTitle(MakeUTF8WorksheetPropString(mOptions->title));
        mPackage->setSubject(MakeUTF8WorksheetPropString(mOptions->subject));
        mPackage->setAuthor(MakeUTF8WorksheetPropString(mOptions->author));
        mPackage->BeginWorksheet();
        const bool names = mOptions->noFieldNames == 0;
        if (names) {
            mPackage->AddRow();
            ++mRows;
            mPendingSlots = 1;
            mColumn = 0;
        }
        for (const FieldAndFormatting& column : columns) {
            if (names) mPackage->AddColumn(FieldName(column));
            mStyles.push_back(CreateStyle(column));
        }
    }

    DBError End() {
        mPackage->EndWorksheet();
        mPackage->WriteSupportingFiles();
        return mPackage->Close();
    }

    /// The rows for related records are not counted by the export, and may come to more than a sheet holds: those
    /// beyond it are left out with a warning.
    DBError BeginRow() {
        if (mFull || mRows >= mRowLimit) {
            mFull = true;
            return Error::kExportDataTruncated;
        }
        mPackage->AddRow();
        ++mRows;
        mPendingSlots = 1;
        mColumn = 0;
        return {};
    }

    void EndCell() { ++mPendingSlots; }

    DBError WriteCell(DBDataType type, DBData& value) {
        if (mFull) return {};
        while (mPendingSlots >= 2) {
            mPackage->SkipCell();
            ++mColumn;
            --mPendingSlots;
        }
        // A column beyond the list has no style, and is more than the caller may write.
        if (mColumn >= mStyles.size()) return {};
        if (value.GetAsView().find(u'\0') != std::u16string_view::npos) {
            unistring text = value.GetAsUnistring();
            text.DeleteChar(u'\0');
            value.SetAsText(text, value.GetLocale(), value.GetDataType());
        }
        const ooxml::Style& style = *mStyles[mColumn];
        DBError result;
        switch (type) {
            case DBDataType::kNumber: result = WriteNumber(value, style); break;
            case DBDataType::kDate: WriteDate(value, style); break;
            case DBDataType::kTime: WriteTime(value, style); break;
            case DBDataType::kTimeStamp: WriteTimeStamp(value, style); break;
            default: result = WriteText(value, style); break;
        }
        ++mColumn;
        mPendingSlots = 0;
        return result;
    }

private:
    std::string FieldName(const FieldAndFormatting& column) const {
        unistring name = NameOf(column.field, column.nameForm);
        if (!column.breakField.IsEmpty()) {
            name += Localized(StringId::kSummaryByJoiner) + NameOf(column.breakField, column.nameForm);
        }
        return CellText(name);
    }

    unistring NameOf(const DBFieldSpec& field, uint8_t nameForm) const {
        const TFFileUser& file = mWindow.GetFileUser();
        using enum DBFieldSpec::NameForm;
        const DBFieldSpec::NameForm form =
            field.GetTableKey() == mWindow.GetLayout().GetTableAliasKey() ? kPlain : kQualified;
        unistring name;
        if (nameForm == 1) {
            name = field.GetDisplayName(file, DBFieldSpec::DisplayPurpose::kExport, form, &mWindow.GetCursor());
        }
        return name.empty() ? field.GetName(file, form) : name;
    }

    std::unique_ptr<ooxml::Style> CreateStyle(const FieldAndFormatting& column) const {
        const TFFileUser& file = mWindow.GetFileUser();
        // The file's conventions, whatever formats the window shows.
        const Locale& locale = file.GetLocale();
        unistring code;
        switch (DBField(file, column.field).GetFieldDefinition().dataType) {
            case DBDataType::kNumber: code = CreateNumberFormatString(column.attributes); break;
            case DBDataType::kDate: code = CreateDateFormatString(column.attributes, locale); break;
            case DBDataType::kTime: code = CreateTimeFormatString(column.attributes, false); break;
            case DBDataType::kTimeStamp: code = CreateTimeStampFormatString(column.attributes, locale); break;
            default: code = u"@"; break;
        }
        return std::make_unique<ooxml::Style>(std::make_unique<ooxml::Format>(code.ToUTF8()),
                                              ooxml::Alignment::general());
    }

    void WriteAsText(const DBData& value, const ooxml::Style& style) {
        mPackage->WriteStringCell(CellText(value.GetAsView()), style);
    }

    DBError WriteText(const DBData& value, const ooxml::Style& style) {
        if (value.IsEmpty()) return mPackage->SkipCell(), DBError();
        // Most cells are text that needs neither converting, cutting nor escaping: their UTF-8 is written as it is.
        if (value.GetDataType() == DBDataType::kText) {
            const std::u16string_view view = value.GetAsView();
            if (view.size() <= kMaxCellText && !HoldsEscapes(view)) {
                mUTF8.clear();
                Unicode::AppendUTF8(mUTF8, view);
                mPackage->WriteStringCell(mUTF8, style);
                return {};
            }
        }
        DBData copy = value;
        copy.ConvertData(DBDataType::kText);
        unistring text = copy.GetAsUnistring();
        DBError result;
        if (text.size() > kMaxCellText) {
            text.erase(kMaxCellText);
            result = Error::kExportDataTruncated;
        }
        mPackage->WriteStringCell(CellText(text), style);
        return result;
    }

    /// A number that the double of a reader would change is written as text, which keeps its digits; so is a text
    /// that reads as a number only by passing over some of its characters ("3 kg"), as "two" is.
    DBError WriteNumber(const DBData& value, const ooxml::Style& style) {
        if (value.IsEmpty()) return mPackage->SkipCell(), DBError();
        const FixPt number = value.GetAsNumber();
        if (!value.GetHeldNumber() && !FixPt::IsWholeNumber(value.GetAsView(), value.GetLocale())) {
            WriteAsText(value, style);
            return {};
        }
        if (number.IsValid() && isValidNumber(number)) {
            if (std::string text = NumberText(number); IsKeptByDouble(number, text)) {
                mPackage->WriteCell(std::move(text), style);
                return {};
            }
        }
        WriteAsText(value, style);
        // What is no number at all is text already.
        return number.IsValid() ? DBError(Error::kExportNumberAsText) : DBError();
    }

    void WriteDate(const DBData& value, const ooxml::Style& style) {
        if (value.IsEmpty()) return mPackage->SkipCell();
        const DateTime date = value.GetAsDate();
        if (date.IsValidDate()) {
            const SerialDates& dates = GetSerialDates();
            const int64_t days = date.GetDaysSinceEpoch();
            const int64_t serial =
                days - dates.kEarliestExcelDateInDays + (days >= dates.kLeapYearBugThresholdInDays ? 1 : 0);
            if (serial >= 1 && serial <= kLastSerialDay) return mPackage->WriteCell(std::to_string(serial), style);
        }
        WriteAsText(value, style);
    }

    void WriteTime(const DBData& value, const ooxml::Style& style) {
        if (value.IsEmpty()) return mPackage->SkipCell();
        if (value.GetAsTime().IsValidTime() && !value.GetAsView().empty()) {
            const FixPt days = value.GetAsNumber() * DaysPerSecond();
            const double approximate = days.AsFloat();
            if (approximate >= 0 && approximate <= kLastSerial) return mPackage->WriteCell(NumberText(days), style);
        }
        WriteAsText(value, style);
    }

    void WriteTimeStamp(const DBData& value, const ooxml::Style& style) {
        if (value.IsEmpty() || value.GetAsView().empty()) return mPackage->SkipCell();
        const DateTime stamp = value.GetAsTimeStamp();
        if (stamp.IsValidTimeStamp()) {
            const SerialDates& dates = GetSerialDates();
            FixPt seconds = stamp.GetSecondsSinceEpoch();
            if (seconds >= dates.kLeapYearBugThresholdInSeconds) seconds += FixPt(DateTime::kSecondsPerDay);
            seconds -= dates.kEarliestExcelDateInSeconds;
            const FixPt days = seconds * DaysPerSecond();
            const double approximate = days.AsFloat();
            if (approximate >= 1.0 && approximate <= kLastSerial) return mPackage->WriteCell(NumberText(days), style);
        }
        WriteAsText(value, style);
    }

    TFWindowModel& mWindow;
    std::unique_ptr<ooxml::ExcelPackage> mPackage;
    ExcelOptions* mOptions;
    std::vector<std::unique_ptr<ooxml::Style>> mStyles;
    /// Room for a cell's text in UTF-8, kept from cell to cell.
    std::string mUTF8;
    int32_t mPendingSlots = 0;
    uint64_t mColumn = 0;
    const int mRowLimit;
    int mRows = 0;
    /// Whether a row was refused for want of room.
    bool mFull = false;
};

ExcelWriter2007::ExcelWriter2007(TFWindowModel& window, const UniversalPath& destination, ExcelOptions* options)
    : mOptions(options), mWindow(window), mDestination(destination) {}

ExcelWriter2007::~ExcelWriter2007() = default;

DBError ExcelWriter2007::CheckDestinationFileWritable() const { return CheckWritable(mDestination); }

DBError ExcelWriter2007::BeginDocument(const std::vector<FieldAndFormatting>& columns) {
    mImpl.reset();
    if (DBError error = CheckDestinationFileWritable()) return error;
    static ExcelOptions defaults;
    ExcelOptions& options = mOptions ? *mOptions : defaults;
    std::unique_ptr<Impl> impl;
    const DBError error = Guarded(Phase::kOpening, [&] {
        impl = std::make_unique<Impl>(mWindow, mDestination, options, GetMaxSupportedRecords());
        impl->Begin(columns);
        return DBError();
    });
    if (!error) mImpl = std::move(impl);
    return error;
}

DBError ExcelWriter2007::EndDocument(const DBError&) {
    if (!mImpl) return {};
    return Guarded(Phase::kWriting, [&] { return mImpl->End(); });
}

DBError ExcelWriter2007::BeginRow() {
    if (!mImpl) return {};
    return Guarded(Phase::kWriting, [&] { return mImpl->BeginRow(); });
}

DBError ExcelWriter2007::WriteCell(DBDataType type, DBData& value) {
    if (!mImpl) return {};
    return Guarded(Phase::kWriting, [&] { return mImpl->WriteCell(type, value); });
}

void ExcelWriter2007::EndCell() {
    if (mImpl) mImpl->EndCell();
}

// The plain writer

class SimpleExcelWriter::ExcelPkg : public ooxml::ExcelPackage {
public:
    explicit ExcelPkg(const std::string& path) : ooxml::ExcelPackage(path, "", "", "", "") {}
};

SimpleExcelWriter::SimpleExcelWriter(const UniversalPath& destination, const ExcelOptions& options)
    : mDestination(destination), mOptions(options) {}

SimpleExcelWriter::~SimpleExcelWriter() = default;

DBError SimpleExcelWriter::CreateDocument() {
    if (DBError error = CheckWritable(mDestination)) return error;
    return Guarded(Phase::kOpening, [&] {
        auto package = std::make_unique<ExcelPkg>(toString(mDestination));
        package->setWorksheetName(MakeUTF8WorksheetNameString(mOptions.worksheetName));
        package->setTitle(MakeUTF8WorksheetPropString(mOptions.title));
        package->setSubject(MakeUTF8WorksheetPropString(mOptions.subject));
        package->setAuthor(MakeUTF8WorksheetPropString(mOptions.author));
        package->BeginWorksheet();
        mPackage = std::move(package);
        return DBError();
    });
}

void SimpleExcelWriter::AddRow() {
    if (mPackage) mPackage->AddRow();
}

void SimpleExcelWriter::AddColumn(const std::string& name) {
    if (mPackage) mPackage->AddColumn(name);
}

void SimpleExcelWriter::AddCell(const std::string& text) {
    if (mPackage) mPackage->WriteStringCell(text, ooxml::Style::text());
}

DBError SimpleExcelWriter::CloseDocument() {
    if (!mPackage) return {};
    return Guarded(Phase::kWriting, [&] {
        mPackage->EndWorksheet();
        mPackage->WriteSupportingFiles();
        return mPackage->Close();
    });
}

}  // namespace Zelto
