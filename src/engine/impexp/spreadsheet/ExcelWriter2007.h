#pragma once

#include <memory>
#include <string>

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/spreadsheet/ExcelWriter.h"

namespace Zelto {

class TFWindowModel;

namespace ooxml {
class ExcelPackage;
}

/// Writes the found set of a window as the one worksheet of an xlsx workbook, streamed row by row. Each column gets a
/// cell style whose number format follows the field's display format on the layout. Failures of the package and the
/// file system come back as error values; nothing is thrown. For the export's thread.
class ExcelWriter2007 : public ExcelWriter {
public:
    /// `options` may be null until BeginDocument.
    ExcelWriter2007(TFWindowModel& window, const UniversalPath& destination, ExcelOptions* options);
    ~ExcelWriter2007() override;

    /// Makes the workbook and writes the row of field names unless the options leave it out. The destination's own
    /// creation error, with the file named in its detail, when it cannot be written.
    DBError BeginDocument(const std::vector<FieldAndFormatting>& columns) override;
    /// Ends the worksheet, writes the other parts and completes the archive: kDiskFull or kCannotCreateFile when any
    /// of that failed.
    DBError EndDocument(const DBError& exportError) override;
    /// kExportDataTruncated when the sheet has no room for another row; the cells of such a row are left out.
    DBError BeginRow() override;
    /// The next row, or the end of the worksheet, ends the row.
    DBError EndRow() override { return {}; }
    void BeginCell() override {}
    /// kExportDataTruncated for a text that was cut to the 32,767 characters that a cell holds; it is still written.
    /// kExportNumberAsText for a number that a double does not hold, which is written as the text of the value.
    DBError WriteCell(DBDataType type, DBData& value) override;
    void EndCell() override;
    int GetMaxSupportedRecords() const override { return kMaxRecords; }
    int GetMaxSupportedFields() const override { return kMaxFields; }
    void SetOptions(ExcelOptions* options) override { mOptions = options; }

    class Impl;

private:
    DBError CheckDestinationFileWritable() const;

    ExcelOptions* mOptions;
    TFWindowModel& mWindow;
    const UniversalPath mDestination;
    std::unique_ptr<Impl> mImpl;
};

/// Writes a plain table of texts as an xlsx workbook, for the host.
class SimpleExcelWriter {
public:
    SimpleExcelWriter(const UniversalPath& destination, const ExcelOptions& options);
    ~SimpleExcelWriter();

    DBError CreateDocument();
    void AddRow();
    /// A cell of the row of names.
    void AddColumn(const std::string& name);
    void AddCell(const std::string& text);
    /// Ends the worksheet, writes the other parts and completes the archive.
    DBError CloseDocument();

    class ExcelPkg;

private:
    std::unique_ptr<ExcelPkg> mPackage;
    const UniversalPath mDestination;
    const ExcelOptions mOptions;
};

}  // namespace Zelto
