/*
 * Writes a record as one row of framed fields, followed by further rows for its remaining related
 * records. Subclasses supply the writer of a single field, and the virtual hooks around it put out
 * the framing, so a format can replace either part alone. `info` carries the state between them:
 * the index of the current field, the value last read, the row counts and a write error, which
 * keeps later records from being written here. The related cursors belong to the record in hand
 * and are dropped once its rows are done.
 */
#include "engine/impexp/export/TFExportTranslator.h"

#include "basekit/io/UniversalPath.h"
#include "basekit/thread/Task.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBSummary.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/impexp/export/DBFWriter.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {
namespace {

// Decides what a field shows in this row. A field with `summaryBy` and level 2 is left empty in a
// row of level 1, since 2 <= 1 fails, but gets its summary in a row of level 2 or 3. With
// `minLevel` 0, a field without `summaryBy` gives the record's own value at any level.
Error ReadForRow(const DBRecordCursor& cursor, const DBFieldSpec& spec, DataExportInfo& info, int level, bool first) {
    const ExportField& field = info.GetField();
    if (!field.summaryBy.IsEmpty()) {
        if (field.level <= level) return DBSummary::GetData(info.value, cursor, spec, field.level);
    } else if (first && field.isSummary) {
        return DBSummary::GetData(info.value, cursor, spec, DBSummary::kGrandTotal);
    } else if (info.minLevel == 0 || (field.level <= level && !field.isSummary)) {
        return cursor.GetData(info.value, spec);
    }
    // Fields share `info.value`, so it must be cleared here, or the field would repeat the value
    // of the one before it.
    info.value.Clear(field.type);
    return {};
}

}  // namespace

TFExportTranslator::TFExportTranslator(UniversalPath& path) : mPath(path) {}
TFExportTranslator::~TFExportTranslator() = default;

DBError TFExportTranslator::TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options,
                                               const TFFileUser& source, File& file, DataExportInfo& info, int level,
                                               bool first, Task& task) {
    // Returns no error because it already stands in `info`; the row count stays as it is too.
    if (info.writeError) return {};
    const auto writeRow = [&](const auto& writeField) {
        StartRow(file, info, cursor);
        // The counter lives in `info` because GetField and the field writers take the current
        // field from there. Three fields get two separators.
        for (info.currentField = 0; info.currentField < info.fields.size(); ++info.currentField) {
            if (info.currentField > 0) SeparateFields(file, info);
            writeField();
        }
        EndRow(file, info);
    };

    ++info.rowsWritten;
    writeRow([&] { TranslateOneFieldRep(cursor, source, file, info, options, level, first); });

    const int64_t relatedCount = info.IsGrouped() ? 0 : FindRelatedRecords(cursor, info);
    // Starts at 2 because the first row has already been written from the record itself. With
    // related sets of 3 and 1 records, rows 2 and 3 follow, and the field with the smaller set is
    // empty in both.
    for (int64_t row = 2; row <= relatedCount && task.Continue(); ++row) {
        ++info.extraRows;
        writeRow([&] {
            DBRecordCursor* related = mRelated[info.currentField].get();
            if (related && related->Get(row)) {
                TranslateOneFieldRep(*related, source, file, info, options, level, first);
            } else {
                TranslateEmptyField(file, info);
            }
        });
    }
    mRelated.clear();
    return {};
}

int64_t TFExportTranslator::FindRelatedRecords(const DBRecordCursor& cursor, const DataExportInfo& info) {
    int64_t largest = 0;
    for (size_t index = 0; index < info.fields.size(); ++index) {
        if (!info.fields[index].isRelated) continue;
        // Sized at the first related field, so each slot matches a field index and unrelated
        // fields hold null. Without related fields the vector stays empty, and the result 0 keeps
        // the caller from indexing it.
        mRelated.resize(info.fields.size());
        mRelated[index] = std::make_unique<DBRecordCursor>(DBRelatedSet::Create(cursor, info.fields[index].spec));
        largest = std::max(largest, mRelated[index]->GetRowCount());
    }
    return largest;
}

void TFExportTranslator::GetExportDisplayName(unistring& name) const { name = mPath.GetName(); }

Error TFExportTranslator::ReadValue(const DBRecordCursor& cursor, const DBFieldSpec& spec, DataExportInfo& info,
                                    int level, bool first) {
    Error error = ReadForRow(cursor, spec, info, level, first);
    // A value may be missing or out of the account's reach, but one that the disk has lost must not pass as empty.
    if (error == Error::kFileDamaged || error == Error::kIOFailed) info.SetWriteError(error);
    return error;
}

void TFExportTranslator::StartRow(File& file, DataExportInfo& info, const DBRecordCursor& cursor) {
    ExportStartOfRecord(file, info, cursor);
}

void TFExportTranslator::EndRow(File& file, DataExportInfo& info) { ExportEndOfRecord(file, info); }

void TFExportTranslator::SeparateFields(File& file, DataExportInfo& info) { info.ExportFieldDelimiter(file); }

void TFExportTranslator::TranslateEmptyField(File& file, DataExportInfo& info) {
    // dBase records have a fixed length, so an empty field must still be written at its full
    // width. The other types need only their framing.
    if (info.fileType == TFTranslationData::FTDBase) {
        info.value.Clear();
        ExportDBFField(file, info);
    } else {
        ExportStartOfField(file, info);
        ExportEndOfField(file, info);
    }
}

}  // namespace Zelto
