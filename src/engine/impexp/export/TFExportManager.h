#pragma once

#include <memory>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/DBError.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/TFExportTranslator.h"
#include "engine/impexp/spec/TFExportOptions.h"

namespace Zelto {

class DBRecordCursor;
class DBResultSet;
class ScriptRuntimeBase;
class ScriptStep;
class Task;

/// The place of a file type in a host's menu of formats, from 1, and back. A place that there is not gives FTNone, and
/// a type that has none the first place.
QuadChar ExpMenuToType(int16_t index);
int16_t ExpTypeToMenu(QuadChar fileType);

/// Carries out one export from a window, for the running script step or for a host, which subclasses it to choose the
/// target and the fields. It reports progress through a Task, which can cancel it. For the session's thread only.
class TFExportManager : public TFTranslationManager {
public:
    TFExportManager();
    ~TFExportManager() override;

    /// Exports the found set, and remembers the settings for the layout's occurrence. Unless the answer is no error or
    /// a warning, no file is left. Fails with kUserCanceled, kExportOrderInvalid when there is no field to export,
    /// kNoRecordsMatch when there is no record, kCannotCreateFile, or the error of a write.
    DBError PerformExport(TFWindowModel& window);
    /// Writes the step's field, or else the active one, into a file: a container as it is, anything else as UTF-16.
    /// Fails with kFieldMissing, kDataMissing for a container without content, kCannotCreateFile, or the error of a
    /// write.
    DBError PerformExportFieldContents(TFWindowModel& window);

    /// Whether an answer of PerformExport only tells that the file could not hold everything.
    static bool IsWarning(const Error& error);
    /// Whether the running step names the target.
    bool ScriptHasFilePath(ScriptRuntimeBase& runtime);
    const DataExportInfo& GetExportInfo() const { return mInfo; }

protected:
    /// Sets the path and `info.fileType`; false cancels.
    virtual bool AskForExportFile(UniversalPath& /*path*/, DataExportInfo& /*info*/, TFExportOptions&) { return true; }
    /// The last word on the options, which have been cleaned up already; false cancels.
    virtual bool ShowExportOrderDialog(TFWindowModel&, TFExportOptions&) { return true; }
    /// Null when the application may not write that type.
    virtual std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar fileType, TFWindowModel& window);
    /// Writes the start of the file. False ends the export, with the write error of `info` as its result.
    virtual bool ExportHeader(File& file, DataExportInfo& info, TFExportOptions& options, Task& task);
    virtual std::unique_ptr<Task> CreateTask(int messageID, int options, int64_t start, int64_t end);
    /// After a success, when the step asks for them.
    virtual DBError OpenExportedFile(UniversalPath&) { return {}; }
    virtual DBError MailExportedFile(const unistring& /*to*/, const unistring& /*cc*/, const unistring& /*bcc*/,
                                     const unistring& /*subject*/, const unistring& /*message*/,
                                     UniversalPath& /*attachment*/, bool /*withDialog*/) {
        return {};
    }
    /// These bracket the measuring of the records for a dBase header.
    virtual void BeginFieldLengthScan() {}
    virtual void EndFieldLengthScan() {}
    virtual bool IgnoresScriptFilePath(ScriptRuntimeBase&) { return false; }
    /// The type of the export of a step that names its file but stores no type of its own, from the file's name. By
    /// default FTAllAvailable, which no translator writes.
    virtual QuadChar GetTypeOfTarget(const UniversalPath& target) const;
    /// That of the fields of a merge file; by default the system's list separator.
    virtual char16_t GetMergeDelimiter() const;

    /// Drops from the options the fields that are missing, may not be read, do not suit the file type or summarize by a
    /// field that is not sorted on. True when the user, asked about the last, has cancelled.
    bool CleanUpExportOrder();

    UniversalPath mPath;
    DataExportInfo mInfo;
    TFExportOptions mOptions;
    std::unique_ptr<TFExportTranslator> mTranslator;

private:
    ScriptRuntimeBase& GetRuntime() const;
    const ScriptStep& GetStep() const;
    /// Empty while the found set is not sorted.
    DBSortSpec GetSortSpec() const;

    // Settings
    void Attach(TFWindowModel& window);
    void ReadLastFileType();
    void ReadExpInfo();
    void SetupExport();
    /// Whether the running step keeps no export order of its own and writes the fields that the layout shows, once
    /// each; the order that the file remembers is neither read nor replaced then.
    bool TakesTheLayoutsFields() const;
    void TakeTheLayoutsFields();
    void RestoreExportSettings();
    void SaveExpInfo();
    void ChooseHTMLCharSet();
    void RemoveInvalidFieldSpec();
    void RemoveContainerField();
    bool RemoveSummaryField();
    bool SortOrderChanged(const DBSortSpec& sort) const;
    /// Whether the found set is sorted by the field.
    bool InSortSpec(const DBFieldSpec& spec) const;

    // The target
    DBError GetExportFile();
    void SetupForeignFileSpec();
    DBError OpenExportTranslator(File& file);
    /// Answers the first failure of any write. The file is removed after that, or without `success`.
    DBError CloseExportTranslator(bool success, File& file);
    void DeliverExportedFile();

    // The run
    DBError RunTranslator();
    DBError WriteTarget();
    DBError SettleOptions();
    DBError ExportRecords(File& file);
    /// The found set, or a set of the current record alone where the translator writes no more.
    std::shared_ptr<DBResultSet> RecordsToExport() const;
    DBError SetupFieldDescriptors();
    void MeasureDBFFields(Task& task);
    DBError ExportEachRecord(DBRecordCursor& cursor, File& file, Task& task);
    DBError ExportEachGroup(DBRecordCursor& cursor, File& file, Task& task);
    DBError ExportOneRecord(const DBRecordCursor& cursor, File& file, int level, bool first, Task& task);
    void ReportUsage() const;

    DBError ReadFieldContents(DBDataType& type);
    DBError WriteFieldContents(DBDataType type);

    /// The container fields that the last clean-up of the options took out, which the file type cannot hold.
    std::vector<DBFieldSpec> mLeftOutContainers;
    /// Whether the target was made, empty, while its path was chosen.
    bool mCreatedTarget = false;
};

}  // namespace Zelto
