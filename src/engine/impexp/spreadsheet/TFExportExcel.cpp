/*
 * Drives a spreadsheet writer through the steps of an export and decides what becomes of the file.
 * PreprocessExport settles the options and the number of records that fit, ExportHeader begins the
 * workbook, the row and cell methods pass on values, and PostProcessExport finishes or deletes it.
 * The writer's results meet in mLastError, where kExportDataTruncated ranks below a failure: it
 * lets the export go on and keeps the file. mBegun tells whether there is a workbook to delete.
 */
#include "engine/impexp/spreadsheet/TFExportExcel.h"

#include <algorithm>

#include "basekit/io/File.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

namespace Slot = StepSlot::SaveRecordsAsExcel;
/// What finishes a workbook whose export failed.
constexpr int kAbandoned = 0xFFFF;

}  // namespace

TFExportExcel::TFExportExcel(TFWindowModel& window, UniversalPath& path, std::unique_ptr<ExcelWriter> writer)
    : TFExportTranslator(path), mWindow(window), mWriter(std::move(writer)) {
    // The writer is given the address of a member, so the pointer holds as long as this object
    // lives. PreprocessExport passes it again once the options are filled in.
    mWriter->SetOptions(&mOptions);
}

TFExportExcel::~TFExportExcel() = default;

int TFExportExcel::GetMaxSupportedRecords() const { return mWriter->GetMaxSupportedRecords(); }
int TFExportExcel::GetMaxSupportedFields() const { return mWriter->GetMaxSupportedFields(); }

bool TFExportExcel::WritesCurrentRecordOnly() const { return mOptions.saveKind == StepChoice::Records::kCurrent; }

bool TFExportExcel::ShowSpreadsheetOptions(ExcelOptions&, bool) { return true; }

void TFExportExcel::SetLastError(const DBError& error) {
    if (mLastError == Error::kExportDataTruncated && !error) return;
    mLastError = error;
}

// Rows and cells report here one after the other, so a clean result must not wipe out an earlier
// failure, as it would through SetLastError.
void TFExportExcel::NoteError(const DBError& error) {
    if (!error) return;
    if (error == Error::kExportDataTruncated && mLastError && mLastError != Error::kExportDataTruncated) return;
    SetLastError(error);
}

DBError TFExportExcel::PreprocessExport(DataExportInfo&) {
    ScriptRuntimeBase& runtime = mWindow.GetScriptRuntime();
    const ScriptStep& step = runtime.GetCurrentStep();
    if (!runtime.IsExecutingStep() || !step.Has(StepFlag::kPath)) {
        // Without a running step that names a path, the defaults are the lowest save kind and a
        // row of field names.
        mOptions.saveKind = 1;
        mOptions.noFieldNames = 0;
    } else {
        const auto solve = [&runtime](int16_t slot) {
            DBData value;
            runtime.SolveCalculation(value, slot);
            return value.GetAsUnistring();
        };
        mOptions.worksheetName = solve(Slot::kWorksheet);
        mOptions.title = solve(Slot::kTitle);
        mOptions.subject = solve(Slot::kSubject);
        mOptions.author = solve(Slot::kAuthor);
        const DBCatalogItemList& list = runtime.GetStepList();
        // The field-names option is 0 when the names head the columns.
        mOptions.noFieldNames = step.GetNumericData<uint8_t>(list, Slot::kUseFieldNames);
        // A step that gives 0 counts as 1, the same as the default above.
        mOptions.saveKind = std::max<uint16_t>(step.GetNumericData<uint16_t>(list, Slot::kRecords), 1);
    }
    // Refused options end the export here, before ExportHeader has begun a workbook.
    if (!step.Has(StepFlag::kNoInteract) && !ShowSpreadsheetOptions(mOptions, true)) return Error::kUserCanceled;

    const int64_t found = mWindow.GetFoundSet()->GetRowCount();
    // Even for the current record alone, an empty found set gives 0 records.
    const int64_t count = WritesCurrentRecordOnly() ? std::min<int64_t>(found, 1) : found;
    const int maximum = GetMaxSupportedRecords();
    // With a maximum of 1000 and a row of names, 1000 records are cut to 999 and noted as
    // truncated, while 999 records fit and note nothing.
    mRecordLimit = static_cast<int32_t>(std::min<int64_t>(count, maximum));
    if (count > maximum) NoteError(Error::kExportDataTruncated);
    // The row of names takes the place of one record.
    if (mOptions.noFieldNames == 0 && mRecordLimit == maximum) {
        mRecordLimit = maximum - 1;
        NoteError(Error::kExportDataTruncated);
    }
    mWriter->SetOptions(&mOptions);
    return {};
}

bool TFExportExcel::ExportHeader(DataExportInfo& info, const TFExportOptions& options) {
    const size_t maximum = static_cast<size_t>(GetMaxSupportedFields());
    if (info.fields.size() > maximum) {
        // The run's own field list is cut and not only the columns, so that the cells of later
        // rows still match the columns.
        info.fields.resize(maximum);
        NoteError(Error::kExportDataTruncated);
    }
    std::vector<FieldAndFormatting> columns;
    columns.reserve(info.fields.size());
    for (const ExportField& field : info.fields) {
        columns.push_back({field.spec, info.useLayoutFormats ? info.FindFormat(field.spec) : nullptr, field.summaryBy,
                           uint8_t(options.options.fieldNameStyle ? 1 : 0)});
    }
    const DBError error = mWriter->BeginDocument(columns);
    // Passed on whether or not there is an error. mBegun stays false after a failure, and
    // PostProcessExport then deletes nothing.
    info.SetWriteError(error);
    mBegun = !error;
    return mBegun;
}

// Records past the limit are passed over without an error, so that the run reaches its end. The
// loss was already noted in PreprocessExport.
DBError TFExportExcel::TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options,
                                          const TFFileUser& source, File& file, DataExportInfo& info, int level,
                                          bool first, Task& task) {
    // After a failure of the writer the workbook is lost anyway.
    if (info.rowsWritten >= mRecordLimit || (mLastError && mLastError != Error::kExportDataTruncated)) return {};
    return TFExportTranslator::TranslateOneRecord(cursor, options, source, file, info, level, first, task);
}

bool TFExportExcel::TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser&, File&, DataExportInfo& info,
                                         TFExportOptions&, int level, bool first) {
    const ExportField& field = info.GetField();
    info.currentRecord = cursor.GetRecordId();
    ReadValue(cursor, field.spec, info, level, first);
    if (info.useLayoutFormats) info.value.Translate(field.type, mWindow.GetFileUser().GetLocale());
    mWriter->BeginCell();
    const DBError error = mWriter->WriteCell(field.type, info.value);
    // A number that had to be written as text is a notice to the user and not an error: it stays
    // out of mLastError and does not stop later records.
    error == Error::kExportNumberAsText ? info.NoteValue(ExportNotices::Kind::kNumberAsText) : NoteError(error);
    mWriter->EndCell();
    return true;
}

void TFExportExcel::StartRow(File&, DataExportInfo&, const DBRecordCursor&) { NoteError(mWriter->BeginRow()); }

void TFExportExcel::EndRow(File&, DataExportInfo&) { NoteError(mWriter->EndRow()); }

// An empty cell is still begun and ended, so that the fields after it keep their columns.
void TFExportExcel::TranslateEmptyField(File&, DataExportInfo&) {
    mWriter->BeginCell();
    mWriter->EndCell();
}

DBError TFExportExcel::PostProcessExport(bool success, TFFileUser&) {
    if (!success) {
        // Only a workbook that was begun is removed: what stood at the path before is not the export's.
        if (!mBegun) return {};
        // The workbook is finished first, so that no writing follows its removal.
        mWriter->EndDocument(Error(kAbandoned));
        File(mPath).Delete();
        return {};
    }
    DBError result = mLastError;
    // Truncation is kept from the writer, which then completes the workbook as a good one. The
    // caller still receives it as the result.
    const DBError passed = result == Error::kExportDataTruncated ? DBError() : result;
    const DBError ended = mWriter->EndDocument(passed);
    if (ended) result = ended;
    // A truncated workbook stays on the disk. One that met a failure while writing or while ending
    // is deleted, and an error in ending replaces the earlier one.
    if (mBegun && (ended || passed)) File(mPath).Delete();
    return result;
}

}  // namespace Zelto
