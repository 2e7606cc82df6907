#pragma once

#include <memory>
#include <vector>

#include "basekit/locale/Locale.h"
#include "datacore/file/FileHandle.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class TFExportOptions;
class TFSession;
class UniversalPath;
struct DataExportInfo;

/// The new database file that an export fills: its first table gets a plain field for each exported one. Failures while
/// records are written become the write error of `info`.
class ExportDatabase {
public:
    explicit ExportDatabase(TFSession& session) : mSession(session) {}
    ~ExportDatabase();

    /// Makes the file, with the conventions of `locale`: those of the file that the records come from, so that its
    /// values read there as they were meant. Nothing may stand at the path.
    DBError Create(const UniversalPath& path, const Locale& locale,
                   uint32_t permissions = FileHandle::kNewFilePermissions);
    /// A field for which no name can be found is reported and left out.
    DBError MakeFields(DataExportInfo& info, const TFExportOptions& options);

    void StartRecord(DataExportInfo& info);
    /// Stores the current value, and the repetitions of `source` that follow it.
    void WriteField(DataExportInfo& info, const DBRecordCursor& source);
    void EndRecord(DataExportInfo& info);
    /// Commits what is left, and waits until it is on the disk.
    void Finish(DataExportInfo& info);
    /// Drops what is not committed. Closing again does nothing.
    DBError Close();

private:
    /// The repetitions of `source` that follow the current value's.
    void ExportTFPRepeatingField(DataExportInfo& info, const DBRecordCursor& source);
    void Put(DataExportInfo& info, int16_t repetition);
    void Commit(DataExportInfo& info);

    TFSession& mSession;
    std::shared_ptr<DBFileUser> mFile;
    DBRecordCursor mCursor;
    DBTransaction mTransaction;
    /// For each exported field; empty for one that was left out.
    std::vector<DBFieldSpec> mTargets;
    int mRowsSinceCommit = 0;
};

}  // namespace Zelto
