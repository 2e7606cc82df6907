/*
 * Runs an export from choosing the target to delivering the file. PerformExport prepares settings
 * and path, RunTranslator picks the translator and brackets the work with its pre- and
 * postprocessing, WriteTarget opens and closes the file, and ExportRecords writes header, rows and
 * end. These steps share `mInfo`, `mOptions` and `mTranslator`, so their order matters. Results
 * are merged on the way up so that a warning lets the run go on, while a failure stops it and
 * costs the file.
 */
#include "engine/impexp/export/TFExportManager.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/impexp/TransferFlags.h"
#include "engine/impexp/export/DBFWriter.h"
#include "engine/impexp/export/ExportDatabase.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/export/TFExportSimple.h"
#include "engine/impexp/export/TFExportXML.h"
#include "engine/impexp/export/TextWriter.h"
#include "engine/impexp/export/XMLWriter.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spreadsheet/ExcelWriter2007.h"
#include "engine/impexp/spreadsheet/TFExportExcel.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

// The position in this array, counted from 1, is the menu number: FTTabSep is 1 and
// FTExcel2007Export is 8. Reordering the entries changes what a number stored or sent by a host
// means.
constexpr QuadChar kFormatMenu[] = {FTTabSep, FTCommaSep, FTDBase,     FTMerge,
                                    FTHTML,   FTTFPro,    FTXMLExport, FTExcel2007Export};

bool IsFailure(const Error& error) { return error && !TFExportManager::IsWarning(error); }

/// The first failure, or else the first warning.
DBError Worse(const DBError& earlier, const DBError& later) {
    // A warning followed by a failure gives the failure; two warnings, or two failures, give the
    // earlier one. A later success never hides an earlier error.
    return !earlier || (!IsFailure(earlier) && IsFailure(later)) ? later : earlier;
}

}  // namespace

QuadChar ExpMenuToType(int16_t index) {
    // The numbers 0 and 9 both lie outside the eight entries and give FTNone.
    return index >= 1 && index <= std::ssize(kFormatMenu) ? kFormatMenu[index - 1] : FTNone;
}

int16_t ExpTypeToMenu(QuadChar fileType) {
    const auto* found = std::ranges::find(kFormatMenu, fileType);
    return found == std::end(kFormatMenu) ? 1 : static_cast<int16_t>(found - kFormatMenu + 1);
}

TFExportManager::TFExportManager() = default;
TFExportManager::~TFExportManager() = default;

// These codes let the run continue and the file stay. Every code that ExportNotices::GetCode can
// give is among them; a new one missing here would count as a failure, and the finished file would
// be removed.
bool TFExportManager::IsWarning(const Error& error) {
    return error == Error::kRepeatingFieldsNotSupported || error == Error::kRelatedRepetitionsNotSupported ||
           error == Error::kExportDataTruncated || error == Error::kExportCharactersLost ||
           error == Error::kExportNumberAsText || error == Error::kExportContainersLeftOut ||
           error == Error::kRelationshipMissing;
}

ScriptRuntimeBase& TFExportManager::GetRuntime() const { return mInfo.window->GetScriptRuntime(); }

const ScriptStep& TFExportManager::GetStep() const { return GetRuntime().GetCurrentStep(); }

DBSortSpec TFExportManager::GetSortSpec() const {
    const DBResultSet& found = *mInfo.window->GetFoundSet();
    return found.IsSorted() ? found.GetSortSpec() : DBSortSpec();
}

std::unique_ptr<TFExportTranslator> TFExportManager::CreateExportTranslator(QuadChar fileType, TFWindowModel& window) {
    if (fileType == FTExcel2007Export) {
        return std::make_unique<TFExportExcel>(window, mPath,
                                               std::make_unique<ExcelWriter2007>(window, mPath, nullptr));
    }
    if (fileType == FTXMLExport) return std::make_unique<TFExportXML>(window.GetSession(), mPath);
    if (fileType == FTTabSep || fileType == FTCommaSep || fileType == FTMerge) {
        return std::make_unique<TFExportSimple>(mPath);
    }
    // RunTranslator turns this null into kCannotCreateFile.
    if (fileType == FTTFPro && ApplicationInfo::GetApplicationType() == ApplicationType::kServer) return nullptr;
    return std::make_unique<TFExportGeneric>(mPath);
}

std::unique_ptr<Task> TFExportManager::CreateTask(int messageID, int options, int64_t start, int64_t end) {
    return std::make_unique<Task>(messageID, options, start, end);
}

char16_t TFExportManager::GetMergeDelimiter() const {
    // Without a window there is no locale to ask, so a comma serves.
    return mInfo.window ? mInfo.window->GetFileUser().GetLocale()->listSeparator : u',';
}

DBError TFExportManager::PerformExport(TFWindowModel& window) {
    Attach(window);
    SetupExport();
    // Nothing has been exported at this point, so the error is returned without the cleaning up
    // below.
    if (DBError error = GetExportFile()) return error;

    DBError result;
    {
        const ScopedSetter guard(window.GetSession().GetPart<TransferFlags>().importGuard, false);
        RestoreExportSettings();
        result = RunTranslator();
        // The translator, the profile and the field lists are released before the file is
        // restricted and delivered, or deleted.
        mTranslator.reset();
        mInfo.profile.reset();
        mInfo.ClearFieldLists();
    }
    if (!IsFailure(result)) {
        // The export holds the file's records: it lets nobody read it whom the file does not.
        (void)File::LimitPermissions(mPath, File::GetPermissionsOf(mInfo.sourceFile->GetPath()));
        DeliverExportedFile();
    } else if (mCreatedTarget) {
        File(mPath).Delete();
    }
    return result;
}

DBError TFExportManager::RunTranslator() {
    if (IsDeprecatedFormat(mInfo.fileType)) return Error::kFormatDeprecated;
    mTranslator = CreateExportTranslator(mInfo.fileType, *mInfo.window);
    if (!mTranslator) return Error::kCannotCreateFile;
    SetupForeignFileSpec();
    mTranslator->SetProfile(mInfo.profile.get());

    DBError result = mTranslator->PreprocessExport(mInfo);
    // After a failed preprocessing the target is not opened at all, while a warning is carried
    // along and merged with what the writing answers.
    if (!IsFailure(result)) result = Worse(result, WriteTarget());

    // Finishing a workbook takes long enough to be shown.
    const auto task = CreateTask(0, Task::kCancellable, 0, 0);
    if (mInfo.fileType == FTExcel2007Export) task->Begin();
    // Postprocessing runs after a failure too, and is told so by its first argument. Its own error
    // replaces a warning or a success, but not an earlier failure.
    return Worse(result, mTranslator->PostProcessExport(!IsFailure(result), *mInfo.sourceFile));
}

DBError TFExportManager::WriteTarget() {
    File file(mPath);
    if (DBError error = OpenExportTranslator(file)) return error;
    DBError result = SettleOptions();
    if (!result) result = ExportRecords(file);
    // Once the file has been opened it is closed on every path, including a cancel in
    // SettleOptions. Closing can itself bring up a write failure, which then outranks a warning.
    result = Worse(result, CloseExportTranslator(!IsFailure(result), file));
    if (!IsFailure(result)) ReportUsage();
    return result;
}

// The order counts: the options are cleaned before the host sees them, and saved after the dialog
// so that its changes are remembered. The character set is passed on last, because both the HTML
// choice and the dialog can still change it.
DBError TFExportManager::SettleOptions() {
    if (CleanUpExportOrder()) return Error::kUserCanceled;
    if (mInfo.fileType == FTHTML) ChooseHTMLCharSet();
    if (!GetStep().Has(StepFlag::kNoInteract) && !ShowExportOrderDialog(*mInfo.window, mOptions)) {
        return Error::kUserCanceled;
    }
    SaveExpInfo();
    mInfo.SetExportCharSet(mOptions.options.characterSet);
    mInfo.SetupForCharSet(GetMergeDelimiter());
    // dBase ignores the option and gets values without the layout's formatting.
    mInfo.useLayoutFormats = mOptions.options.formatUsingLayout && mInfo.fileType != FTDBase;
    return {};
}

DBError TFExportManager::ExportRecords(File& file) {
    const DBSortSpec sort = GetSortSpec();
    mInfo.maxLevel = mOptions.GetMaxLevel(sort);
    mInfo.minLevel = mOptions.GetMinLevel(sort);
    // A warning is kept until the records are out and then merged with the notices; a failure ends
    // the run before anything is written.
    const DBError warning = SetupFieldDescriptors();
    if (IsFailure(warning)) return warning;
    if (mInfo.useLayoutFormats) InitFormatInfo(mInfo);
    mTranslator->BeginExport(mInfo);

    unistring title;
    mTranslator->GetExportDisplayName(title);
    const auto task = CreateTask(StringId::kExportingRecords.id, Task::kCancellable, 0, 0);
    task->Begin(title);
    // The header answers false for two reasons, so a missing write error is read as a cancel.
    if (!ExportHeader(file, mInfo, mOptions, *task)) return mInfo.writeError ? mInfo.writeError : Error::kUserCanceled;

    DBRecordCursor cursor(RecordsToExport());
    cursor.BeginIteration();
    const int64_t limit = mTranslator->GetMaxSupportedRecords();
    // The total for the progress display is capped by the format: 500 rows with a limit of 200
    // give a total of 200.
    task->Reset(0,
                limit == TFExportTranslator::kNoLimit ? cursor.GetRowCount() : std::min(cursor.GetRowCount(), limit));
    const auto exportAll = mInfo.IsGrouped() ? &TFExportManager::ExportEachGroup : &TFExportManager::ExportEachRecord;
    if (DBError error = (this->*exportAll)(cursor, file, *task)) return error;
    // The loops can also end without an error after a cancel, so this is asked before the end of
    // the file is written.
    if (task->IsAborted()) return Error::kUserCanceled;

    ExportEndOfFile(file, mInfo);
    UpdateRecordCount(file, mInfo);
    // Having no rows is a failure, not a warning, so it goes before the notices and leads to the
    // removal of the file. With rows, a warning about the fields goes before one from the notices.
    return mInfo.rowsWritten == 0 ? Error::kNoRecordsMatch : Worse(warning, mInfo.notices.GetWarning());
}

std::shared_ptr<DBResultSet> TFExportManager::RecordsToExport() const {
    const std::shared_ptr<DBResultSet>& found = mInfo.window->GetFoundSet();
    if (!mTranslator->WritesCurrentRecordOnly()) return found;
    DBRidList current;
    // With an empty found set the cursor is not asked for a record; the list stays empty, no row
    // is written, and the export answers kNoRecordsMatch.
    if (found->GetRowCount() > 0) current.Set(mInfo.window->GetCursor().GetRecordId());
    return DBResultSet::Create(*mInfo.sourceFile, found->GetTableKey(), KNull, &current, false);
}

DBError TFExportManager::SetupFieldDescriptors() {
    for (size_t index = 0; index < mLeftOutContainers.size(); ++index) {
        // The index counts within mLeftOutContainers, whereas the notice further down uses the
        // position in `mInfo.fields`. The two cannot be confused because their kinds differ. The
        // record stays 0, since the field as a whole is meant.
        mInfo.notices.Note({.kind = ExportNotices::Kind::kContainerLeftOut, .fieldIndex = index},
                           [&] { return mLeftOutContainers[index].GetNameIn(*mInfo.sourceFile, mInfo.tableKey); });
    }
    const DBSortSpec sort = GetSortSpec();
    DBError warning;
    for (const TFExportOptions::Entry& entry : mOptions.entries) {
        ExportField& field = mInfo.fields.emplace_back();
        field.spec = entry.field;
        field.summaryBy = entry.summaryBy;
        field.field = std::make_shared<DBField>(*mInfo.sourceFile, field.spec);
        const DBFieldDefinition definition = field.field->GetFieldDefinition();
        field.type = definition.dataType;
        field.repetitions = definition.repetitions;
        // A field summarized by another takes the level of that other field in the sort order; one
        // without looks up its own.
        field.level = sort.FindEntryLevel(field.summaryBy.IsEmpty() ? field.spec : field.summaryBy);
        field.isSummary = definition.IsSummary();
        field.isRelated = field.spec.GetTableKey() != mInfo.tableKey;
        // A global field has its value without a record, and any other of an occurrence that no relationship leads
        // to from the layout's would be empty in every row.
        if (field.isRelated && !definition.IsGlobal() &&
            mInfo.sourceFile->GetTableAliasCatalog().FindPath(mInfo.tableKey, field.spec.GetTableKey()).empty()) {
            // The field has already been appended, so its index is the size less one. The name is
            // worked out only if the place is kept.
            mInfo.notices.Note({.kind = ExportNotices::Kind::kFieldNotReached, .fieldIndex = mInfo.fields.size() - 1},
                               [&] { return field.spec.GetNameIn(*mInfo.sourceFile, mInfo.tableKey); });
        }

        // Repetitions that the format cannot take give a warning, not a failure, and the field
        // remains in the export.
        if (!field.IsRepeating()) continue;
        if (mInfo.fileType == FTDBase || mInfo.fileType == FTExcel2007Export) {
            warning = Error::kRepeatingFieldsNotSupported;
        } else if (mInfo.fileType == FTXMLExport && field.isRelated) {
            warning = Error::kRelatedRepetitionsNotSupported;
        }
    }
    if (!mInfo.fields.empty()) return warning;
    // Only containers were chosen, which the words of the error name.
    if (const Error leftOut = mInfo.notices.GetWarning(); leftOut.GetExtendedError()) {
        return ErrorString(Error::kExportOrderInvalid, leftOut.GetExtendedError()->GetText());
    }
    return Error::kExportOrderInvalid;
}

bool TFExportManager::ExportHeader(File& file, DataExportInfo& info, TFExportOptions& options, Task& task) {
    // This comes before every kind of header, so whatever it writes stands at the very start of
    // the file.
    ExportUTF16ID(info, file);
    if (info.fileType == FTMerge) {
        ExportMergeHeader(file, info, options);
    } else if (info.fileType == FTHTML) {
        ExportHTMLHeader(file, info, options);
    } else if (info.fileType == FTXMLExport) {
        ExportXMLHeader(file, info, options);
    } else if (info.fileType == FTDBase) {
        // A dBase header states the width of each field, so the records are read once for
        // measuring before the header and again for the export.
        MeasureDBFFields(task);
        ExportDBFHeader(file, info, options);
    } else if (info.database) {
        // The result is handed over whether or not it is an error; the test at the end then
        // decides.
        info.SetWriteError(info.database->MakeFields(info, options));
    } else if (info.fileType == FTExcel2007Export) {
        if (auto* workbook = dynamic_cast<TFExportExcel*>(mTranslator.get()))
            return workbook->ExportHeader(info, options);
    }
    return !info.writeError;
}

void TFExportManager::MeasureDBFFields(Task& task) {
    DBRecordCursor cursor(RecordsToExport());
    cursor.BeginIteration();
    BeginFieldLengthScan();
    while (cursor.GetNext() && task.Continue()) ComputeDBFFieldLengths(cursor, mInfo);
    // A cancel ends the loop above early, but the scan is still closed, so a host always sees a
    // matching end.
    EndFieldLengthScan();
}

DBError TFExportManager::ExportEachRecord(DBRecordCursor& cursor, File& file, Task& task) {
    while (cursor.GetNext()) {
        if (DBError error = ExportOneRecord(cursor, file, 0, false, task)) return error;
    }
    return {};
}

// Writes the first row at the top level, then looks for the next one from minLevel upwards. With
// two sort fields and a minLevel of 1, each round tries a step at level 1 and, if that finds
// nothing, at level 2. The level that succeeded is the one the next row is exported with. When
// both fail, the level becomes 3, which ends the outer loop.
DBError TFExportManager::ExportEachGroup(DBRecordCursor& cursor, File& file, Task& task) {
    const int topLevel = static_cast<int>(GetSortSpec().size());
    const auto stepAcrossBreak = [&cursor](int level) {
        cursor.SetBreakRange(static_cast<uint16_t>(level), static_cast<uint16_t>(level));
        return cursor.GetNext();
    };
    // An empty set returns before any row, and ExportRecords then reports kNoRecordsMatch.
    if (!cursor.GetNext()) return {};
    bool first = true;
    for (int level = topLevel; level <= topLevel; first = false) {
        if (DBError error = ExportOneRecord(cursor, file, level, first, task)) return error;
        level = mInfo.minLevel;
        while (level <= topLevel && !stepAcrossBreak(level)) ++level;
    }
    return {};
}

DBError TFExportManager::ExportOneRecord(const DBRecordCursor& cursor, File& file, int level, bool first, Task& task) {
    if (!task.Step()) return Error::kUserCanceled;
    const DBError error =
        mTranslator->TranslateOneRecord(cursor, mOptions, *mInfo.sourceFile, file, mInfo, level, first, task);
    // A warning about one record does not stop the run. The write error has to be looked at here,
    // after each record, because the output functions note a failure in `mInfo` and do not return
    // it.
    return IsFailure(error) ? error : DBError(mInfo.writeError);
}

void TFExportManager::ReportUsage() const {
    constexpr int32_t kExportEvent = 200;
    DBAnalyticsManager& analytics = mInfo.sourceFile->AnalyticsManager();
    analytics.RecordTag(u"GFC_XPT_FORMATS", mInfo.fileType.GetQuadAsText());
    // The tag above is recorded on every successful write, the event only while this debug bit is
    // set.
    if (Debug::HasBit(Debug::kReportExportEvents)) analytics.RecordEvent(kExportEvent, mInfo.fileType.AsUInt32());
}

}  // namespace Zelto
