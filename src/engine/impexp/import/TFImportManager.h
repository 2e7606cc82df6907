#pragma once

#include <memory>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/import/TFImportTranslatorService.h"
#include "engine/impexp/import/ValueKeptAsText.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

class TFWindowModel;

/// What the application's file dialog fills in when the user would rather link a file than import it. The library reads
/// only `link`, and sets `path`.
struct TFImportLinkToInfo {
    UniversalPath path;
    unistring tableName;
    unistring layoutName;
    HBAbstractKey key = KUnknown;
    bool link = false;
    int16_t choice = -1;
};

/// One import into the table of a window's layout, or into a new table, for the user or for the running Import Records
/// step. An application subclasses it for its dialogs, and calls PerformImport once.
///
/// Records are committed in batches; those of earlier batches stay when an import fails or is cancelled.
class TFImportManager : public TFTranslationManager {
public:
    explicit TFImportManager(TFWindowModel& window);
    ~TFImportManager() override;

    /// With FTNone the source is the step's, or comes from SpecifyImportFile; another type suits sources that are no
    /// files. When a summary is shown, an error among the records goes to TFSession::HandleError and is not returned.
    /// ImportError::kIncomplete tells that some records or values were refused.
    Error PerformImport(QuadChar type = TFTranslationData::FTNone);

    TFWindowModel& GetWindow() const { return mWindow; }
    TFFileUser& GetTargetFile() const;
    ScriptRuntimeBase& GetScriptRuntime() const;
    TFImportOptions& GetOptions() { return mOptions; }
    /// Null until the options are loaded, and until SetupImport.
    TFTranslationProfile* GetProfile() const { return mProfile.get(); }
    TFImportTranslator* GetReader() const { return mReader.get(); }
    /// Null unless the user may link a file.
    TFImportLinkToInfo* GetLinkToInfo() const { return mLinkToInfo.get(); }
    /// Whether the step's file was missing, so that the user was asked for another.
    virtual bool IsSourceChanged() const { return mSourceChanged; }
    /// Whether the records that are being imported go into a table that was made for them.
    bool IsNewTable() const { return mNewTable; }
    /// Whether a table was made for the records and goes again, as the import failed before it stored a record.
    bool IsMadeTableUnfilled() const { return mMadeTable != KUnknown && !mKeepsNewTable; }
    /// The records that the last import stored, added or updated.
    int64_t GetImportedCount() const { return mImportedCount; }
    /// Of the records of the last import, those that were there before and that a row updated; the others were added.
    int64_t GetUpdatedCount() const { return mUpdatedCount; }
    /// After an import: the rows that no record took, and the values that a record took without.
    int64_t GetRefusedCount() const { return mRefusedCount; }
    int64_t GetRefusedValueCount() const { return mRefusedValueCount; }
    /// After an import: how many values do not read as their field's type, which the fields keep as text, and the
    /// first few of them.
    int64_t GetKeptAsTextCount() const { return mKeptAsText; }
    const std::vector<ValueKeptAsText>& GetTextValues() const { return mTextValues; }
    /// After an import: the first rows that no record took, each with its field and why.
    const std::vector<RowRefused>& GetRefusedRows() const { return mRefusedRows; }
    /// After an import: the fields whose values had more repetitions than they hold.
    const std::vector<RepetitionsLeftOut>& GetRepetitionsLeftOut() const { return mRepetitionsLeftOut; }

    /// Aims the import at a new table, without options.
    virtual void GenerateDefaultMapping();
    /// Gives each column the field of its name, ignoring case, and imports no other. A match field stays one.
    /// kImportOrderInvalid when the source has no names.
    Error ReorderByNameMatching();

protected:
    // The application's part

    /// The file dialog. `linkInfo` may be null. By default kFileMissing.
    virtual Error SpecifyImportFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog,
                                    TFImportLinkToInfo* linkInfo);
    /// Tells the delimiter that was last used with the table, before that dialog.
    virtual void SetDelimiter(bool /*predefined*/, const unistring& /*delimiter*/) {}
    virtual Error DoLinkToImport() { return Error::kUnknown; }
    /// Whether to ask for the source though the step names one.
    virtual bool IgnoreScriptFilePath() const { return false; }
    /// The mapping dialog, which changes GetOptions. Under kMatchFieldNames the map is put in order afterwards.
    virtual Error SpecifyMapping() { return {}; }
    /// Makes the table for the reader's columns, and gives its occurrence. By default kTableMissing.
    virtual Error ImportAsNewTable(HBSerialKey<>& table);
    /// Takes away a table that was made for the import, once it has failed before it stored a record; within a script
    /// transaction the transaction does so. By default nothing.
    virtual void DiscardNewTable(const HBAbstractKey& /*table*/) {}
    /// Keeps what was made for the records, as the import ends otherwise; an error when that could not be stored. By
    /// default nothing.
    virtual Error KeepNewTable() { return {}; }
    /// Whether what was made for the records went with the first batch of them, which failed to commit. By default
    /// false.
    virtual bool IsNewTableLost() const { return false; }
    /// Tells of a table that the application made for the records itself, as a mapping dialog may: it goes when the
    /// import fails before it stores a record, as one that ImportAsNewTable made does.
    void NoteNewTable(const HBAbstractKey& table) { mMadeTable = table; }
    /// `tableName` is that of a new table, else empty. The reader's notices tell what else the user is to know.
    virtual void DoSummary(const unistring& /*tableName*/, int64_t /*imported*/, int64_t /*failed*/,
                           int64_t /*fieldErrors*/) {}
    virtual std::unique_ptr<TFImportTranslatorService> CreateImportTranslatorService();
    virtual std::unique_ptr<Task> CreateTask() const;
    virtual std::unique_ptr<Task> CreatePreImportTask() const;

    // The stages

    /// Makes and opens the reader, and reads the header. Text that is not valid in its character set is tried in
    /// others, and the one that fits becomes that of the options.
    virtual Error SetupImport(UniversalPath& path, bool noDialog, bool respecify, bool verify);
    Error DetermineSourceFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog);
    Error GetImportFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog);
    Error FindImportFile(UniversalPath& path, QuadChar type, const DBCatalogItemList& items, const ScriptStep& step);
    /// `items` is null outside a script.
    Error LoadOptions(QuadChar type, const DBCatalogItemList* items, const ScriptStep& step);
    Error TargetTableAccessOk(const HBSerialKey<>& table) const;
    Error SetupImportOptions(UniversalPath& path, QuadChar type, bool chosenInDialog);
    Error VerifyImportOptions(const HBSerialKey<>& table);
    Error DoImportOperation(bool showSummary);
    Error ImportRecords(const HBAbstractKey& table, bool showSummary);
    bool ScriptHasFilePath(const ScriptRuntimeBase& runtime) const;

private:
    /// The stages of PerformImport, which takes back a table made for the records.
    Error ImportInStages(QuadChar type);
    bool StepHas(uint32_t flags) const;
    /// Whether the step shows its dialog, or no step runs.
    bool ShowsDialog() const;
    void ReadHeader();
    Error CheckSourceTable(bool noDialog);
    void ProvideBaseDirectories();
    Error MakeTargetTable(HBSerialKey<>& table);

    TFWindowModel& mWindow;
    TFImportOptions mOptions;
    std::unique_ptr<TFImportTranslatorService> mService;
    std::unique_ptr<TFTranslationProfile> mProfile;
    std::unique_ptr<TFImportTranslator> mReader;
    std::unique_ptr<TFImportLinkToInfo> mLinkToInfo;
    bool mNewTable = false;
    /// The table that was made for the records, KUnknown while none is.
    HBAbstractKey mMadeTable = KUnknown;
    /// Whether the records came to an end that keeps that table: with no error, or with a record stored.
    bool mKeepsNewTable = false;
    int64_t mImportedCount = 0;
    int64_t mUpdatedCount = 0;
    int64_t mRefusedCount = 0;
    int64_t mRefusedValueCount = 0;
    int64_t mKeptAsText = 0;
    std::vector<ValueKeptAsText> mTextValues;
    std::vector<RowRefused> mRefusedRows;
    std::vector<RepetitionsLeftOut> mRepetitionsLeftOut;
    bool mSourceChanged = false;
    /// Whether a script transaction is open in the window.
    bool mTransactionOpen = false;
};

}  // namespace Zelto
