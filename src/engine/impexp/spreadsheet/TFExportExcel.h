#pragma once

#include <memory>

#include "engine/impexp/export/TFExportTranslator.h"
#include "engine/impexp/spreadsheet/ExcelWriter.h"

namespace Zelto {

class TFWindowModel;

/// Exports the found set as an xlsx workbook through a spreadsheet writer, one row per record and one cell per field.
/// A workbook that cannot hold every record or field keeps what fits and answers kExportDataTruncated; any other
/// failure of the writer removes the file.
class TFExportExcel : public TFExportTranslator {
public:
    /// The path is the manager's, and outlives the translator.
    TFExportExcel(TFWindowModel& window, UniversalPath& path, std::unique_ptr<ExcelWriter> writer);
    ~TFExportExcel() override;

    DBError TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options, const TFFileUser& source,
                               File& file, DataExportInfo& info, int level, bool first, Task& task) override;
    bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file, DataExportInfo& info,
                              TFExportOptions& options, int level, bool first) override;
    /// Takes the worksheet's name and properties from the running step; kUserCanceled when the options are refused.
    DBError PreprocessExport(DataExportInfo& info) override;
    /// Completes the workbook, and removes it after a failure.
    DBError PostProcessExport(bool success, TFFileUser& source) override;
    int GetMaxSupportedRecords() const override;
    int GetMaxSupportedFields() const override;
    /// Where the step saves the current record.
    bool WritesCurrentRecordOnly() const override;

    /// Lets the user adjust the options; false cancels. By default true.
    virtual bool ShowSpreadsheetOptions(ExcelOptions& options, bool allowed);

    /// Begins the workbook with a column for each field, at most as many as a sheet has. False when the writer fails,
    /// whose error is then the run's write error.
    bool ExportHeader(DataExportInfo& info, const TFExportOptions& options);

    /// While the last error is kExportDataTruncated only a failure replaces it; otherwise any error does, none too.
    void SetLastError(const DBError& error);
    const DBError& GetLastError() const { return mLastError; }
    const ExcelOptions& GetOptions() const { return mOptions; }

protected:
    void StartRow(File& file, DataExportInfo& info, const DBRecordCursor& cursor) override;
    void EndRow(File& file, DataExportInfo& info) override;
    void SeparateFields(File&, DataExportInfo&) override {}
    void TranslateEmptyField(File& file, DataExportInfo& info) override;

private:
    /// Keeps a result of the writer: nothing for none, and a lost row never hides a failure.
    void NoteError(const DBError& error);

    TFWindowModel& mWindow;
    std::unique_ptr<ExcelWriter> mWriter;
    ExcelOptions mOptions;
    int32_t mRecordLimit = 0;
    DBError mLastError;
    /// Whether the writer has made the workbook.
    bool mBegun = false;
};

}  // namespace Zelto
