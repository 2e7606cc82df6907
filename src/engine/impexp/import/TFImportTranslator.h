#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/calc/DBData.h"
#include "engine/impexp/spec/TCharacterSet.h"

namespace Zelto {

class ScriptRuntimeBase;
class TFFileUser;
class TFImportTranslatorService;
class TFSession;
class TFTranslationProfile;
class Task;

/// Reads the source of an import record by record, field by field and repetition by repetition. This class by itself is
/// a source without records. For one import and one thread.
///
/// The order of calls is OpenTranslator, RestartFile(true), RestartData, the records, CloseTranslator. A reader that
/// fails keeps the error, answers false, and yields no further records.
class TFImportTranslator {
public:
    enum class ProgressType { kBytes = 0, kRecords = 1 };

    /// What the import manager asks of the reader.
    struct Switches {
        bool noDialog = false;
        /// The user is to choose the source again.
        bool respecify = false;
        /// The certificates of servers are checked.
        bool verify = false;
    };

    struct CachedColumn {
        int index = 0;
        bool keepOriginalData = false;
        /// That of the field that the column goes into; kNone where it is not known.
        DBDataType target = DBDataType::kNone;
    };

    static constexpr int64_t kUnknownCount = -1;

    /// The profile must outlive the reader. It may be null for this class only.
    explicit TFImportTranslator(TFTranslationProfile* profile);
    TFImportTranslator(const TFImportTranslator&) = delete;
    TFImportTranslator& operator=(const TFImportTranslator&) = delete;
    virtual ~TFImportTranslator();

    // Opening

    /// Relative locations start from `targetPath`. Both pointers may be null, and are kept.
    bool OpenTranslator(UniversalPath& path, const UniversalPath* targetPath, const TFFileUser* targetFile);
    virtual bool OpenTranslator(UniversalPath& /*path*/) { return true; }
    /// By default only tells whether the file can be opened.
    virtual Error OpenFile(UniversalPath& path);
    virtual void CloseTranslator() {}
    /// Lets the user adjust the source's options; by default SpecifyFirstRowIsData.
    virtual bool EditOptions(UniversalPathList& paths, const DBFileUser& file);
    /// Asks the service which row holds the names, if that can be chosen. False when the user cancels.
    bool SpecifyFirstRowIsData();
    /// Reads the header again: the column count and, with `loadNames`, the names.
    virtual bool RestartFile(bool loadNames);
    /// Goes back before the first record. A row of names counts as a record. Forgets the notices and refused values.
    virtual void RestartData();

    // Reading. Overrides call the first three to move the cursor; those always answer false.

    virtual bool GetNextRecord();
    /// The first repetition of the next field, and its next one. A null `value` skips it.
    virtual bool GetNextField(DBData* value);
    virtual bool GetNextRepetition(DBData* value);
    /// Columns count from 0 and repetitions from 1. Unless the record is cached, only what lies ahead can be read.
    virtual bool GetData(DBData& value, int column, int16_t repetition);
    /// Keeps these columns of the current record, containers aside, for GetData in any order. They must ascend.
    virtual void CacheRecord(std::span<const CachedColumn> columns);
    /// How many repetitions the cached record has in a column; 0 when that is not cached.
    int16_t GetCachedRepetitionCount(int column) const;
    /// Skips to the end of the record, and answers false.
    bool SkipRemainingCells();
    /// Whether the next value is to be left as the source spells it, by readers that would convert it.
    virtual void SetKeepOriginalData(bool keep) { mKeepOriginalData = keep; }
    /// The type of the field that the next value goes into, for readers whose values a field of another type reads
    /// otherwise; kNone where it is not known.
    void SetTargetType(DBDataType type) { mTargetType = type; }
    /// From 1; 0 before the first.
    int64_t GetRecordNumber() const { return mRecordNumber; }
    /// The row of the source that the current record comes from, as the source counts its rows: a blank row of a
    /// text file or a sheet makes no record, and counts all the same.
    int64_t GetSourceRow() const { return mRecordNumber + mRowsPassedOver; }

    // The source

    virtual QuadChar GetFileType() const;
    TFTranslationProfile* GetProfile() const { return mProfile; }
    virtual void GetDataSourceName(unistring& /*name*/) const {}
    /// Without its extension.
    virtual void GetDataSourceBaseName(unistring& name) const;
    /// Perhaps kUnknownCount.
    int64_t GetRecordCount() const { return mRecordCount; }
    /// The records that were passed over since RestartData, because they are damaged or missing.
    int64_t GetRefusedCount() const { return mRefusedCount; }
    /// The values of the source that did not come in as it holds them since RestartData, each told of in a notice.
    int64_t GetRefusedValueCount() const { return mRefusedValueCount; }
    /// What the user is to be told of the source since RestartData, beyond errors: the first few notices, in order,
    /// and how many more there were. An import that has any is incomplete.
    const std::vector<unistring>& GetNotices() const { return mNotices; }
    int64_t GetUntoldNoticeCount() const { return mUntoldNotices; }
    bool HasNotices() const { return !mNotices.empty(); }
    /// The most that a preview offers. It does not limit an import.
    virtual int64_t GetMaxNumOfRecords() const { return INT64_MAX; }
    int GetColumnCount() const { return mColumnCount; }
    /// There may be fewer than columns.
    const std::vector<unistring>& GetColumnNames() const { return mColumnNames; }
    virtual DBDataType GetColumnDataType(unsigned column) const;
    virtual int16_t GetRepetitionCount(unsigned /*column*/) const { return 1; }

    /// False when the names come from elsewhere than a row that the user chooses.
    bool HasNamesRowChoice() const { return mNamesRowChoice; }
    /// From 0; -1 for none. A change takes effect with RestartFile(true).
    virtual int GetFieldNamesRow() const;
    virtual void SetFieldNamesRow(int row);
    virtual void SetFieldDelimiter(bool predefined, const unistring& text);
    TCharacterSet GetCharacterSet() const { return mCharacterSet; }
    void SetCharacterSet(TCharacterSet set);
    Unicode::Encoding GetEncoding() const { return mEncoding; }

    // Progress

    virtual ProgressType GetProgressType() const { return ProgressType::kRecords; }
    virtual int64_t GetProgressStart() const { return 0; }
    virtual int64_t GetProgressCurrent() const { return mRecordNumber; }
    virtual int64_t GetProgressEnd() const { return mRecordCount; }
    /// For the work of opening.
    void SetPreImportTask(std::unique_ptr<Task> task);

    // State

    bool HasFailed() const { return static_cast<bool>(mError); }
    /// kUserCanceled when the user has said no, or stopped the task.
    const Error& GetError() const { return mError; }
    /// Keeps the error, and answers false.
    bool Fail(const Error& error);
    void ClearError() { mError.Clear(); }
    /// Whether the source is a calculation that cannot be solved yet, so that it has no columns.
    bool IsDeferred() const { return mDeferred; }
    Switches& GetSwitches() { return mSwitches; }
    /// In a preview, placeholders and messages stand for what cannot be shown.
    void SetPreview(bool preview) { mPreview = preview; }

    /// The conventions in which the source's numbers, dates and times are read where it declares none of its own:
    /// those of the file that the records go into, which its locale fixed when it was made, and English before the
    /// reader knows that file. Never the machine's.
    Locale GetValueLocale() const;

    /// Both are null without a service.
    TFSession* GetSession() const;
    ScriptRuntimeBase* GetScriptRuntime() const;

protected:
    bool IsStepRunning() const;
    bool StepSuppressesDialogs() const;
    /// Has the session show an error that does not end the import.
    void Report(const Error& error) const;
    void AddNotice(unistring notice);
    /// Counts a value that the source holds but that cannot come in as it stands, and tells why.
    void RefuseValue(unistring notice);

    TFTranslationProfile* const mProfile;
    const UniversalPath* mTargetPath = nullptr;
    const TFFileUser* mTargetFile = nullptr;
    Switches mSwitches;
    /// May be null.
    std::unique_ptr<Task> mPreImportTask;

    int64_t mRecordCount = kUnknownCount;
    int64_t mRefusedCount = 0;
    int64_t mRefusedValueCount = 0;
    int mColumnCount = 0;
    std::vector<unistring> mColumnNames;
    /// Columns without an entry are text.
    std::vector<DBDataType> mColumnTypes;
    TCharacterSet mCharacterSet = TCharacterSet::kMacintosh;
    Unicode::Encoding mEncoding = Unicode::Encoding::kMacRoman;
    bool mNamesRowChoice = true;
    bool mPreview = false;
    bool mKeepOriginalData = false;
    DBDataType mTargetType = DBDataType::kNone;
    bool mDeferred = false;

    bool mEndOfData = false;
    int64_t mRecordNumber = 0;
    /// The blank rows passed over since the start, which make no record.
    int64_t mRowsPassedOver = 0;
    /// Those of the value that was read last; -1 and 0 before the first of a record.
    int mFieldIndex = -1;
    int mRepetition = 0;

private:
    friend class TFImportTranslatorService;

    /// The values keep their buffers from record to record.
    struct CachedValues {
        std::vector<DBData> repetitions;
        int16_t count = 0;
    };

    /// Reads the first repetition of a column that lies ahead.
    bool AdvanceToColumn(int column, DBData& value);

    /// The notices that are kept; those beyond are only counted.
    static constexpr size_t kNoticesKept = 20;

    TFImportTranslatorService* mService = nullptr;
    Error mError;
    std::vector<unistring> mNotices;
    int64_t mUntoldNotices = 0;
    std::vector<CachedValues> mCache;
    bool mRecordCached = false;
};

}  // namespace Zelto
