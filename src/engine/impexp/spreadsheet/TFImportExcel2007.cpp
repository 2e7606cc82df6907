/*
 * Opens an xlsx workbook, settles which worksheet or named range to import, and hands out its rows
 * and fields one at a time. OpenTranslator sets the order: the parser opens the file, DoSelection
 * weighs the stored choice against the workbook and may ask the user, StoreSelection passes the
 * choice to the parser and the profile, and CountRange reads the size. RestartFile then puts the
 * parser back at the start, and GetNextRecord and GetNextField step through the cells. Exceptions
 * caught from the parser become errors kept through Fail. A cancel comes in through
 * PreImportCallback, which the parser is given on opening.
 */
#include "engine/impexp/spreadsheet/TFImportExcel2007.h"

#include <new>

#include "basekit/core/ErrorString.h"
#include "basekit/io/FindFile.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "strings/import.h"

namespace Zelto {
namespace {

using Selection = TFImportExcel2007::Selection;
using Kind = TFImportExcel2007::SelectionKind;

constexpr uint16_t kNamedRange = TFExcelProfile::kNamedRange;
constexpr uint16_t kChosenIndexMask = 0x6FFF;
constexpr uint16_t kIndexMask = 0x0FFF;
constexpr int16_t kNoIndex = -1;

/// Why a sheet of too many rows or cells is refused.
ErrorString SheetTooLargeError() {
    using ooxml::xl::reader::kMaxSheetCells;
    using ooxml::xl::reader::kMaxSheetRows;
    return ErrorString(Error::kWorkbookUnreadable, FormatLocalized(StringId::kImportSheetTooLarge,
                                                                   {unistring::NumToString(int64_t(kMaxSheetRows)),
                                                                    unistring::NumToString(int64_t(kMaxSheetCells))}));
}

/// Why a sheet with a cell or a row past the largest sheet is refused.
ErrorString BeyondSheetError(const ooxml::xl::reader::CellBeyondSheet& beyond) {
    // Caps how much of the reference goes into the message, since it can be of any length. The cut
    // is made by graphemes, so it does not split a character as the user sees it.
    constexpr size_t kReferenceShown = 40;
    unistring reference = unistring::FromUTF8(beyond.reference());
    Unicode::TruncateGraphemes(reference, kReferenceShown, Unicode::Truncation::kEllipsis);
    return ErrorString(Error::kWorkbookUnreadable, FormatLocalized(beyond.isRow() ? StringId::kImportRowBeyondSheet
                                                                                  : StringId::kImportCellBeyondSheet,
                                                                   {reference}));
}

/// What the user is told of a cell that names a shared string that the workbook does not have.
unistring MissingStringNotice(const ooxml::RangeParser::MissingString& missing) {
    unistring text = unistring::FromUTF8(missing.text);
    // The kept text is limited in length, so one that reaches the limit is taken as cut and gets
    // the ellipsis.
    if (missing.text.size() >= ooxml::xl::reader::kMissingStringTextKept) text += u"…";
    return FormatLocalized(StringId::kImportMissingSharedString, {unistring::FromUTF8(missing.reference), text});
}

/// The first entry named `name`, or -1.
int FindName(const std::vector<unistring>& names, const unistring& name) {
    const auto found = std::ranges::find(names, name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

/// The stored choice among `names`, counted from 1 in `stored`; the kind of what is found is `kind`.
Selection Resolve(const std::vector<unistring>& names, int stored, const unistring& name, Kind kind, uint16_t mark) {
    if (names.empty()) return {0, Kind::kNotFound, 0};
    // The stored place counts from 1 and `names` from 0. With the names Sales and Costs, a stored
    // 2 with the name Costs gives index 1, which matches. A stored 0 gives -1, which the range
    // test turns away before `names` is indexed.
    const int index = stored - 1;
    if (index >= 0 && static_cast<size_t>(index) < names.size() && names[index] == name) {
        return {static_cast<int16_t>(index), kind, static_cast<uint16_t>(index | mark)};
    }
    // The place no longer holds that name, as when sheets were moved, so the name decides. The
    // place is tried first because a name that occurs twice would otherwise lead to its first
    // entry.
    const int found = FindName(names, name);
    if (found < 0) return {kNoIndex, Kind::kNotFound, 0};
    return {static_cast<int16_t>(found), kind, static_cast<uint16_t>(found | mark)};
}

}  // namespace

// A cancel sticks: once the task has answered false it is not asked again, and HasCanceled goes on
// reporting it after the parser has returned. Without a task the work cannot be stopped from here.
bool PreImportCallback::Continue() {
    if (!mTask) return true;
    if (mCanceled) return false;
    if (!mTask->Continue()) mCanceled = true;
    return !mCanceled;
}

// Takes the chooser's number apart: 3 becomes worksheet index 2, while 0 or less becomes kNone,
// which StoreSelection reports as a cancel. `stored` keeps the number as it came, still counted
// from 1.
Selection::Selection(int16_t chosen) : stored(static_cast<uint16_t>(chosen)) {
    if (chosen < 1) {
        index = kNoIndex;
        kind = Kind::kNone;
    } else if (chosen & kNamedRange) {
        index = static_cast<int16_t>((chosen - 1) & kChosenIndexMask);
        kind = Kind::kNamedRange;
    } else {
        index = static_cast<int16_t>(chosen - 1);
        kind = Kind::kWorksheet;
    }
}

Selection GetOldSelection(const TFExcelProfile& profile, const Excel2007FileParser& parser) {
    const unistring& name = profile.GetWorksheetName();
    // The name decides whether there is a stored choice at all. EditOptions relies on this when it
    // clears the name to forget a choice.
    if (name.empty()) return {0, Kind::kNotStored, 0};
    const int stored = profile.GetWorksheetIndex();
    if (stored & kNamedRange) {
        std::vector<unistring> ranges;
        for (const ExcelNameRecord& record : parser.GetNameRecords()) ranges.push_back(record.name);
        if (ranges.empty()) return {0, Kind::kNotFound, 0};
        // Removes the named range mark, and also the bits above the lower sixteen that a negative
        // number has once widened to int, so that only the place counted from 1 is left.
        return Resolve(ranges, stored & ~kNamedRange & 0xFFFF, name, Kind::kNamedRange, kNamedRange);
    }
    return Resolve(parser.GetWorksheetRecords(), stored, name, Kind::kWorksheet, 0);
}

TFImportExcel2007::TFImportExcel2007(TFTranslationProfile* profile) : TFImportTranslator(profile), mParser(*profile) {}

TFImportExcel2007::~TFImportExcel2007() = default;

// The cast is not checked at run time; it rests on the constructor being given a TFExcelProfile.
TFExcelProfile& TFImportExcel2007::GetExcelProfile() const { return static_cast<TFExcelProfile&>(*mProfile); }

QuadChar TFImportExcel2007::GetFileType() const { return TFTranslationData::FTExcel2007; }

// Drops the callback together with its record of a cancel, so the next OpenTranslator starts with
// a new one. mChooserShown stays as it is, so opening again does not ask the user a second time.
void TFImportExcel2007::CloseTranslator() { mCallback.reset(); }

// Both the base class and the parser keep this setting, and they must agree.
void TFImportExcel2007::SetKeepOriginalData(bool keep) {
    TFImportTranslator::SetKeepOriginalData(keep);
    mParser.SetKeepOriginalData(keep);
}

// Turns the index counted from 0 into the chooser's form: index 2 gives 3, and a named range keeps
// its mark. The answer 0 for an unmatched choice reads as a cancel in Selection(int16_t).
int16_t TFImportExcel2007::SpecifyWorksheet(int16_t index, bool matched) {
    if (!matched) return 0;
    return static_cast<int16_t>((index & kNamedRange) | ((index & kIndexMask) + 1));
}

// A request to specify again brings the dialogs back in either case. Without it, they appear only
// when neither the noDialog switch nor the step suppresses them.
bool TFImportExcel2007::ShowDialogs() const {
    if (mSwitches.noDialog) return mSwitches.respecify;
    return !StepSuppressesDialogs() || mSwitches.respecify;
}

void TFImportExcel2007::setLastErrorOnError(bool ok, const Error& error) {
    if (ok) {
        ClearError();
    } else {
        Fail(error);
    }
}

// Opening

bool TFImportExcel2007::OpenTranslator(UniversalPath& path) {
    const unistring fileName = unistring::FromUTF8(path.GetName().ToUTF8());
    // The callback holds a bare pointer to the task, so it is replaced when the task is another
    // one. One that already watches this task is kept.
    if (!mCallback || !mCallback->Watches(mPreImportTask.get())) {
        mCallback = std::make_unique<PreImportCallback>(mPreImportTask.get());
    }
    if (mPreImportTask) mPreImportTask->Begin(fileName);
    mParser.SetTextLocale(GetValueLocale());
    // Shared by the ways out below. It does nothing when there is no task or when the task has not
    // begun.
    const auto endTask = [this] {
        if (mPreImportTask && mPreImportTask->IsBegun()) mPreImportTask->End();
    };
    if (Error error = mParser.OpenExcelFile(path, mCallback.get())) {
        endTask();
        return Fail(error);
    }
    // A canceled opening can come back without an error, so the cancel is looked for separately.
    // Only after this test is the profile given the new file name.
    if (mCallback->HasCanceled()) {
        endTask();
        return Fail(Error::kUserCanceled);
    }
    TFExcelProfile& profile = GetExcelProfile();
    profile.SetFileName(fileName);
    profile.SetFieldNameRow(GetFieldNamesRow());
    endTask();

    // The task has ended by now, so no progress is running while DoSelection may wait for the
    // user. It begins again for the counting below.
    const Selection selection = DoSelection(profile);
    // DoSelection always returns a Selection, even when it has failed, so a failure shows only
    // here.
    if (HasFailed()) return false;
    if (mPreImportTask) mPreImportTask->Begin(fileName);
    const bool stored = StoreSelection(profile, selection);
    const bool counted = stored && CountRange();
    endTask();
    return counted;
}

bool TFImportExcel2007::CountRange() {
    try {
        mRecordCount = static_cast<int64_t>(mParser.GetNumberOfRecords());
        // Once the count of records has been canceled, the count of fields would be wasted work.
        if (!mCallback->HasCanceled()) mColumnCount = static_cast<int>(mParser.GetNumberOfFields());
    } catch (const std::bad_alloc&) {
        return Fail(Error::kOutOfMemory);
    } catch (const ooxml::xl::reader::SheetTooLarge&) {
        return Fail(SheetTooLargeError());
    } catch (const ooxml::xl::reader::CellBeyondSheet& beyond) {
        return Fail(BeyondSheetError(beyond));
    } catch (...) {
        // The sheet is read on its first use, and may turn out to be damaged.
        return Fail(Excel2007FileParser::Unreadable(Error::kWorkbookUnreadable));
    }
    // The cancel is tested before the counts, since a canceled count may leave them at 0 and would
    // then be reported as an empty source.
    if (mCallback->HasCanceled()) return Fail(Error::kUserCanceled);
    if (mRecordCount == 0 || mColumnCount == 0) return Fail(Error::kImportSourceEmpty);
    return true;
}

Selection TFImportExcel2007::DoSelection(TFExcelProfile& profile) {
    const Selection old = GetOldSelection(profile, mParser);
    const int sheets = mParser.GetSheetCount();
    if (sheets == 0) {
        Fail(Excel2007FileParser::Unreadable(Error::kWorksheetMissing));
        return old;
    }
    if (ShowDialogs()) {
        // With one worksheet and no named ranges there is nothing to choose, so the first sheet is
        // taken whatever the profile holds.
        if (sheets + static_cast<int>(mParser.GetNameRecords().size()) < 2) return {0, Kind::kWorksheet, 0};
        // The chooser is shown once in the life of this object; later openings go by what the
        // profile holds.
        if (mChooserShown) return old;
        // Only kNotFound counts as unmatched. When nothing was stored, index 0 is offered as
        // matched, so the default SpecifyWorksheet picks the first worksheet instead of canceling.
        const Selection chosen(SpecifyWorksheet(static_cast<int16_t>(old.stored), old.kind != Kind::kNotFound));
        mChooserShown = true;
        return chosen;
    }
    if (old.kind == Kind::kNotStored) return {0, Kind::kWorksheet, 0};
    // With no dialog to ask in, a stored choice that is gone is an error and is not replaced by
    // another sheet.
    if (old.kind == Kind::kNotFound) Fail(Error::kWorksheetMissing);
    return old;
}

// Selects in the parser first and writes the profile last. If the selection throws, the profile
// still holds its earlier choice.
bool TFImportExcel2007::StoreSelection(TFExcelProfile& profile, const Selection& selection) {
    if (selection.kind == Kind::kNone) return Fail(Error::kUserCanceled);
    unistring name;
    try {
        if (selection.kind == Kind::kWorksheet) {
            mParser.SelectWorksheet(selection.index);
            mParser.GetWorksheetName(name);
            // One worksheet answers the workbook's name; the profile keeps the sheet's own.
            const std::vector<unistring> names = mParser.GetWorksheetRecords();
            if (selection.index >= 0 && static_cast<size_t>(selection.index) < names.size())
                name = names[selection.index];
        } else {
            mParser.SelectNamedRange(selection.index);
            mParser.GetNamedRangeName(name);
        }
    } catch (const ooxml::ExcelParser::InvalidFile&) {
        return Fail(Excel2007FileParser::Unreadable(Error::kWorksheetMissing));
    } catch (const std::bad_alloc&) {
        return Fail(Error::kOutOfMemory);
    } catch (const ooxml::xl::reader::SheetTooLarge&) {
        return Fail(SheetTooLargeError());
    } catch (const ooxml::xl::reader::CellBeyondSheet& beyond) {
        return Fail(BeyondSheetError(beyond));
    } catch (...) {
        return Fail(Excel2007FileParser::Unreadable(Error::kWorkbookUnreadable));
    }
    profile.SetWorksheetName(name);
    profile.SetWorksheetIndex(selection.stored);
    return true;
}

bool TFImportExcel2007::EditOptions(UniversalPathList& paths, const DBFileUser& file) {
    UniversalPath found;
    // The workbook is opened before the base class edits the options; if that fails, the base
    // class is not called.
    if (FindFile(paths, file.GetPath(), found)) {
        return OpenTranslator(found) && TFImportTranslator::EditOptions(paths, file);
    }
    TFExcelProfile& profile = GetExcelProfile();
    // No file was found, so the choice made in an earlier workbook is forgotten. The next lookup
    // then answers kNotStored.
    profile.SetWorksheetIndex(0);
    profile.SetWorksheetName({});
    profile.SetFileName(paths.empty() ? unistring() : paths.front().GetUserEntryFormat());
    return TFImportTranslator::EditOptions(paths, file);
}

// The header

bool TFImportExcel2007::RestartFile(bool loadNames) {
    // The base class is named on purpose: a plain RestartData() would reach the override below,
    // which calls RestartFile again without end.
    TFImportTranslator::RestartData();
    mFieldIndex = -1;
    try {
        // The parser must be back at the start before the counts, names and types are asked for.
        if (!mParser.Restart()) return Fail(Excel2007FileParser::Unreadable(Error::kFileNotOpen));
        mRecordCount = static_cast<int64_t>(mParser.GetNumberOfRecords());
        mColumnCount = static_cast<int>(mParser.GetNumberOfFields());
    } catch (const std::bad_alloc&) {
        return Fail(Error::kOutOfMemory);
    } catch (const ooxml::xl::reader::SheetTooLarge&) {
        return Fail(SheetTooLargeError());
    } catch (const ooxml::xl::reader::CellBeyondSheet& beyond) {
        return Fail(BeyondSheetError(beyond));
    } catch (...) {
        return Fail(Excel2007FileParser::Unreadable(Error::kFileNotOpen));
    }
    if (loadNames) {
        // A negative row means that no row holds field names, so names from an earlier load are
        // cleared.
        if (GetFieldNamesRow() < 0) {
            mColumnNames.clear();
        } else {
            mColumnNames = mParser.GetColumnNames();
        }
    }
    mColumnTypes = mParser.GetColumnTypes();
    return true;
}

// Passes false, so the column names stay as last loaded while the counts and types are read anew.
void TFImportExcel2007::RestartData() {
    RestartFile(false);
    TFImportTranslator::RestartData();
}

bool TFImportExcel2007::GetNextRecord() {
    if (HasFailed()) return false;
    TFImportTranslator::GetNextRecord();
    size_t passedOver = 0;
    try {
        const bool found = mParser.GetNextRecord(passedOver);
        // Adds up the rows skipped on the way to this record. When the call throws, the sum stays
        // as it was.
        mRowsPassedOver += static_cast<int64_t>(passedOver);
        return found;
    } catch (const ooxml::xl::reader::SheetUnreadable&) {
        return Fail(Excel2007FileParser::Unreadable(Error::kWorkbookUnreadable));
    }
}

bool TFImportExcel2007::GetNextField(DBData* value) {
    if (HasFailed()) return false;
    TFImportTranslator::GetNextField(nullptr);
    try {
        std::optional<ooxml::RangeParser::MissingString> missing;
        // A null `value` means that the caller does not want this field. It is still read, into
        // mScratch, so that the parser moves on to the next one.
        const bool read = mParser.GetNextField(value ? *value : mScratch, &missing);
        // A missing shared string is reported for this value alone; the import goes on.
        if (missing) RefuseValue(MissingStringNotice(*missing));
        return read;
    } catch (const ooxml::xl::reader::SheetTooLarge&) {
        return Fail(SheetTooLargeError());
    } catch (const ooxml::xl::reader::CellBeyondSheet& beyond) {
        return Fail(BeyondSheetError(beyond));
    } catch (const ooxml::xl::reader::SheetUnreadable&) {
        return Fail(Excel2007FileParser::Unreadable(Error::kWorkbookUnreadable));
    }
}

// The source

void TFImportExcel2007::GetDataSourceName(unistring& name) const {
    // With several sheets the name reads like "[Budget.xlsx] Costs", the part in brackets being
    // the file. With fewer than two the file name is enough, even when a named range is selected.
    unistring fileName;
    mParser.GetFileName(fileName);
    if (mParser.GetSheetCount() < 2) {
        name = fileName;
        return;
    }
    unistring part;
    if (mParser.GetFileInfo().selectionKind == ExcelFileInfo::SelectionKind::kNamedRange) {
        mParser.GetNamedRangeName(part);
    } else {
        mParser.GetWorksheetName(part);
    }
    name = u"[" + fileName + u"] " + part;
}

// Follows the same limit of two sheets as GetDataSourceName, so that sources from one workbook can
// be told apart.
void TFImportExcel2007::GetDataSourceBaseName(unistring& name) const {
    if (mParser.GetSheetCount() >= 2) return GetDataSourceName(name);
    TFImportTranslator::GetDataSourceBaseName(name);
}

}  // namespace Zelto
