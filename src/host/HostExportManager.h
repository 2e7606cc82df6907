#pragma once

#include "engine/impexp/export/TFExportManager.h"

namespace Zelto {

/// An export that nobody can be asked about: a step that names no file is cancelled, and one that names its file
/// without a type writes the type of the file's extension. It takes the account's right to export, and separates the
/// fields of a merge file by commas in every locale.
class HostExportManager : public TFExportManager {
public:
    /// PerformExport and PerformExportFieldContents, or kNoPrivilege. A new database file that the export makes gets
    /// a layout of its table, through which its records can be reached.
    DBError ExportFoundSet(TFWindowModel& window);
    DBError ExportFieldContents(TFWindowModel& window);

protected:
    bool AskForExportFile(UniversalPath&, DataExportInfo&, TFExportOptions&) override { return false; }
    char16_t GetMergeDelimiter() const override { return u','; }
    /// By its extension, as the export command takes it, a row of names heading a .csv file.
    QuadChar GetTypeOfTarget(const UniversalPath& target) const override;
};

}  // namespace Zelto
