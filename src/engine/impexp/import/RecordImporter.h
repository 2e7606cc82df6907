#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "basekit/thread/Tick.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "datacore/security/Privilege.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/import/ValueKeptAsText.h"

namespace Zelto {

class DBFinder;
class DBResultSet;
class TablePlan;
class TFImportOptions;
class TFTempTransaction;
class TFWindowModel;

/// The record phase of an import: stores what a reader yields in a table, as the options say, and leaves the records
/// that it added or updated as the window's found set. Records and values that are refused are counted, and do not end
/// it. It commits in batches, except in a script transaction, which it only fills.
class RecordImporter {
public:
    struct Counts {
        int64_t imported = 0;
        /// Of those imported, the records that were there before, which a row matched.
        int64_t updated = 0;
        int64_t failed = 0;
        int64_t fieldErrors = 0;
        /// Values that do not read as their field's type (a number, date, time or timestamp), which the field keeps
        /// as the text that they are.
        int64_t keptAsText = 0;
    };

    /// How many of the values that fields keep as text are named, the first in the order of the source: enough to
    /// find the rest by.
    static constexpr size_t kTextValuesNamed = 5;

    RecordImporter(TFWindowModel& window, const HBAbstractKey& table, TFImportTranslator& reader,
                   const TFImportOptions& options, bool inScriptTransaction);
    RecordImporter(const RecordImporter&) = delete;
    RecordImporter& operator=(const RecordImporter&) = delete;
    ~RecordImporter();

    /// Picks the fields that can be written and matched. With `interactive`, the user confirms what will be lost.
    Error SetupTargetFields(bool interactive);
    /// After an error, the batch that was not committed yet is taken back. A stop after the last batch of its own
    /// transaction was committed ends nothing, and the import answers as whole.
    Error Run(Task& task);
    /// Each record that it stored counts once as imported, however many rows updated it and in however many batches.
    const Counts& GetCounts() const { return mCounts; }
    const std::vector<ValueKeptAsText>& GetTextValues() const { return mTextValues; }
    /// The first rows that were refused, each with its field and why: as many as values kept as text are named.
    const std::vector<RowRefused>& GetRefusedRows() const { return mRefusedRows; }
    /// The fields whose values had more repetitions than they hold, in the order of their columns.
    std::vector<RepetitionsLeftOut> GetRepetitionsLeftOut() const;

    /// Asked after a batch failed to commit: whether the table went with it, as one made for the import goes with its
    /// first batch. The import then ends with that batch's error, since the later ones would have no table to go to.
    void SetTableLost(std::function<bool()> lost) { mTableLost = std::move(lost); }

    /// How many records a batch holds at most, for the imports that start later; 0 or less gives the usual size.
    static void SetFullBatch(int64_t records);

private:
    struct Column : TFImportTranslator::CachedColumn {
        DBFieldSpec field;
        bool fromContainer = false;
        /// The field's repetitions when the columns were chosen: the source's further ones are not read for it.
        uint16_t repetitions = DBFieldDefinition::kMaxRepetitions;
        DBDataType type = DBDataType::kText;
    };

    /// What the user is asked about.
    struct Losses {
        bool unmodifiableFields = false;
        bool containers = false;
    };

    /// What the choice of columns needs of a field. A field that is missing has no access.
    struct FieldFacts {
        DBAccessLevel access = DBAccessLevel::kUnknown;
        DBFieldDefinition definition;
    };
    FieldFacts DescribeField(const TablePlan& plan, const HBAbstractKey& key) const;
    Losses ChooseColumns(const TablePlan& plan);
    Error ConfirmLosses(const Losses& losses, const Error& otherwise) const;
    void ConfigureCursor();

    /// Null when a stop came while the table's plan was read.
    std::shared_ptr<const TablePlan> ReadPlan() const;
    Error PerformAction();
    Error ImportAddRecords();
    Error ImportReplaceRecords();
    Error ImportUpdateMatchingRecords();
    Error MatchRecords(const DBRidList& candidates, DBRidList& updated);
    /// False when all are empty.
    bool ReadMatchValues(const std::vector<DBFinder*>& finders);
    void NoteOrderChange();
    bool CanCreate() const;

    /// Passes over the row of names and those before it.
    bool NextSourceRecord();
    Error AddOneRecord();
    /// `matched`: the id of a record that a row matched, which counts once however many batches store it.
    Error ImportOneRecord(DBRecordId matched = 0);
    Error ImportRecordData();
    Error ImportColumn(Column& column);
    /// Counts a value of the column that has repetitions, not empty, beyond the `kept` that its field holds.
    void NoteFurtherRepetitions(const Column& column, int16_t kept);
    Error SplitRecord();
    Error ImportRecordDataSplit(int16_t repetition);
    int16_t CountRepetitions(const Column& column) const;
    /// Whether the value reads as the column's field's type, or needs none. A number, date or time that the field's
    /// type would change (a number for a date field, a timestamp for a time field) does not, and becomes its text.
    bool ReadsAsType(const Column& column);
    /// Holds a value that the field keeps as text, until the commit of its record tells whether it was stored.
    void KeepAsText(const Column& column);
    /// Lets go of the value held last, which its field did not take.
    void DropKeptAsText();
    /// Counts the held values of the records that the last commit stored, and names them while few are named.
    void CountKeptAsText(bool stored);
    /// Names the records that the last commit refused by their rows, fields and rules, while few are named.
    void NameRefusedRecords();
    /// Counts a row that no record takes, and names it while few are named.
    void RefuseRow(int64_t row, const HBAbstractKey& field, unistring reason);
    /// Counts a failure, and tells whether there is a record.
    bool CreateRecord();
    Error ContinueImport();
    /// Stores the open batch. A batch that is refused counts as failed records; a full disk also ends the import, as
    /// every later batch would fail the same way, and so does a stop while the batch is written, which takes it back.
    Error CommitRecords();

    TFWindowModel& mWindow;
    const HBAbstractKey mTable;
    TFImportTranslator& mReader;
    const TFImportOptions& mOptions;
    const int64_t mHeaderRows;
    const std::shared_ptr<DBResultSet> mRecords;
    /// Null in a script transaction.
    const std::unique_ptr<TFTempTransaction> mOwnTransaction;
    DBTransaction& mTransaction;
    const bool mDeferredNoticesBefore;
    DBRecordCursor mCursor;
    Task* mTask = nullptr;

    std::vector<Column> mImportColumns;
    std::vector<Column> mMatchColumns;
    std::vector<TFImportTranslator::CachedColumn> mReadColumns;
    DBData mValue;
    /// The value as its field's type, to tell whether it reads as one.
    DBData mTypedValue;
    std::vector<ValueKeptAsText> mTextValues;
    /// The values kept as text of the records not yet committed; the first few with their text.
    struct HeldTextValue {
        DBRecordId record;
        std::optional<ValueKeptAsText> value;
    };
    std::vector<HeldTextValue> mHeldTextValues;
    size_t mHeldNamed = 0;
    std::vector<RowRefused> mRefusedRows;
    /// The records of the open batch, each with its source row, so that a refusal at its commit names the row.
    struct BatchRow {
        DBRecordId record = 0;
        int64_t row = 0;
    };
    std::vector<BatchRow> mBatchRows;
    /// By column.
    std::map<int, RepetitionsLeftOut> mRepetitionsLeftOut;

    Counts mCounts;
    /// The records of a script transaction that were open before the import.
    const int64_t mForeignRecords;
    /// The matched records of the open batch; those that stored batches counted; how many of the open batch those are.
    DBRidList mBatchUpdates;
    DBRidList mStoredUpdates;
    /// The records that rows matched in the batches that were stored, refused ones among them in a batch with refusals.
    DBRidList mUpdatedRecords;
    int64_t mRecountedRecords = 0;
    Tick mLastCommit;
    std::function<bool()> mTableLost;
    bool mReserveKeys = true;
    int64_t mKeysLeft = 0;
    HBAbstractKey mNextKey;
};

}  // namespace Zelto
