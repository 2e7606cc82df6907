#include "engine/impexp/import/RecordImporter.h"

#include <algorithm>
#include <set>
#include <utility>

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/time/DateTime.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/find/DBFind.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/records/table/TableView.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBError.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/window/TFTempTransaction.h"
#include "strings/import.h"

namespace Zelto {
namespace {

constexpr int64_t kKeysPerBlock = 25;
constexpr size_t kLongValue = size_t{1} << 20;
constexpr int kColumnsBetweenAsks = 256;

// A batch is committed when it is full, and a slow one when it is old; its age is asked every so many records.
constexpr int64_t kFullBatch = 1000;
constexpr uint32_t kOldBatchMillis = 500;
constexpr int64_t kRecordsPerClockReading = 25;

int64_t sFullBatch = kFullBatch;

}  // namespace

void RecordImporter::SetFullBatch(int64_t records) { sFullBatch = records > 0 ? records : kFullBatch; }

RecordImporter::RecordImporter(TFWindowModel& window, const HBAbstractKey& table, TFImportTranslator& reader,
                               const TFImportOptions& options, bool inScriptTransaction)
    : mWindow(window),
      mTable(table),
      mReader(reader),
      mOptions(options),
      mHeaderRows(reader.GetFieldNamesRow() + 1),
      mRecords(window.GetResultSet(table)),
      mOwnTransaction(inScriptTransaction ? nullptr : window.GetTempTransactionObject(true)),
      mTransaction(window.GetTransaction()),
      mDeferredNoticesBefore(mTransaction.GetDeferLocalNotifications()),
      mCursor(mRecords),
      mForeignRecords(mTransaction.GetRecordCount()) {
    if (mOwnTransaction) {
        mTransaction.SetSyncDeferred(true);
        mTransaction.SetStoppable(true);
    } else {
        mTransaction.DeferLocalNotifications(true);
    }
}

RecordImporter::~RecordImporter() {
    if (mOwnTransaction) return;
    if (mTransaction.GetDeferDependencies()) mWindow.GetScriptRuntime().ResetScriptTransactionDeferDependencies();
    mTransaction.DeferLocalNotifications(mDeferredNoticesBefore);
}

// The fields

Error RecordImporter::SetupTargetFields(bool interactive) {
    const std::shared_ptr<const TablePlan> plan = ReadPlan();
    if (!plan) return Error::kUserCanceled;
    const Losses losses = ChooseColumns(*plan);
    // Choosing among many thousands of fields is long, and so is what follows.
    if (Task().IsAborted()) return Error::kUserCanceled;
    Error error;
    if (mImportColumns.empty()) error = Error::kImportOrderInvalid;
    if (mReader.GetColumnCount() == 0) error = Error::kImportSourceEmpty;
    if (interactive) error = ConfirmLosses(losses, error);
    if (!error) ConfigureCursor();
    return error;
}

RecordImporter::FieldFacts RecordImporter::DescribeField(const TablePlan& plan, const HBAbstractKey& key) const {
    const DBFileUser& file = mWindow.GetFileUser();
    if (plan.GetStatus()) {
        // A table that has no plan, as one of another source, still has its fields asked one by one.
        const DBField member(file.GetFieldCatalog(mTable), key);
        return {member.GetAccessLevel(), member.GetFieldDefinition()};
    }
    const FieldPlan* field = plan.Find(key);
    if (!field || field->GetKey() != key) return {};
    // The plan holds the fields that exist, and a summary's repetitions as those of the field that it summarizes.
    const DBAccessLevel access = file.HasGlobalAccess() ? DBAccessLevel::kReadWrite : field->member.GetAccessLevel();
    return {access,
            field->source == FieldPlan::Source::kSummary ? field->member.GetFieldDefinition() : field->definition};
}

RecordImporter::Losses RecordImporter::ChooseColumns(const TablePlan& plan) {
    using enum TFImportOptions::MappingOption;
    const TFImportOptions::FieldMap& map = mOptions.GetFieldMap();
    Losses losses;
    for (int index = 0; index < std::ssize(map); ++index) {
        // A stop leaves the choice unfinished, for SetupTargetFields to end the import.
        if (index % kColumnsBetweenAsks == kColumnsBetweenAsks - 1 && Task().IsAborted()) break;
        const TFImportFieldMapEntry& entry = map[index];
        const auto [access, definition] = DescribeField(plan, entry.field);
        const bool modifiable = access == DBAccessLevel::kReadWrite;
        const Column column{{index, entry.Has(TFImportFieldMapEntry::kKeepOriginalData), definition.dataType},
                            {mTable, entry.field},
                            mReader.GetColumnDataType(index) == DBDataType::kContainer,
                            std::max<uint16_t>(definition.repetitions, 1),
                            definition.dataType};

        if (entry.mapping == kMatch && access >= DBAccessLevel::kReadOnly) {
            mMatchColumns.push_back(column);
            mReadColumns.push_back(column);
            if (mOptions.HasFlag(TImportFlags::kAddRemainingRecords)) mImportColumns.push_back(column);
        } else if (entry.mapping == kImport && !modifiable) {
            losses.unmodifiableFields = true;
        } else if (entry.mapping == kImport && definition.IsNormal()) {
            mImportColumns.push_back(column);
            mReadColumns.push_back(column);
            losses.containers |= column.fromContainer && !definition.IsContainer();
        }
    }
    return losses;
}

Error RecordImporter::ConfirmLosses(const Losses& losses, const Error& otherwise) const {
    const auto declines = [&](Error::Code question) {
        return mWindow.GetSession().ConfirmAction(question) != TFSession::kConfirmed || otherwise;
    };
    if (losses.containers && declines(Error::kAskImportContainerAsText)) return Error::kUserCanceled;
    if (losses.unmodifiableFields && declines(Error::kAskSkipUnmodifiableFields)) return Error::kUserCanceled;
    return otherwise;
}

void RecordImporter::ConfigureCursor() {
    std::vector<HBAbstractKey> autoEntered, written;
    for (const TFImportFieldMapEntry& entry : mOptions.GetFieldMap()) {
        if (!entry.Has(TFImportFieldMapEntry::kAutoEnter)) continue;
        const DBField field(mWindow.GetFileUser(), mTable, entry.field);
        if (field.GetFieldDefinition().Has(DBField::kAnyAutoEnter)) autoEntered.push_back(entry.field);
    }
    for (const Column& column : mImportColumns) written.push_back(column.field.GetFieldKey());

    const bool autoEnter = !autoEntered.empty() || mOptions.HasFlag(TImportFlags::kAutoEnter);
    mCursor.DeferDependencies(mTransaction, std::move(written), autoEnter);
    mCursor.SetAutoEntryEnabled(autoEnter, &autoEntered);
    mCursor.SetRelatedSetCaching(false);
}

// The actions

Error RecordImporter::Run(Task& task) {
    unistring source;
    mReader.GetDataSourceName(source);
    mTask = &task;
    task.Begin(source);
    mLastCommit = Tick::Now();

    // The plan was read as the columns were chosen, and is read again only if the schema changed since.
    Error error = ReadPlan() && task.Continue() ? PerformAction() : Error::kUserCanceled;
    error.KeepFirst(mReader.GetError());
    // An import whose source was read to its end, with every batch of it in the file, is whole: a stop that came as the
    // last batch's commit folded the log into the file takes nothing back, and the import ends as what it did.
    const bool whole = !error && mOwnTransaction && !mTransaction.IsOpen();
    if (!whole && !task.Continue()) error = Error::kUserCanceled;
    if (!error && !whole) error = CommitRecords();
    // So is one whose last batch this commit stored. Inside a script's transaction the batch is only pending, and a
    // stop that came while it was stored ends the import as stopped.
    if (!error && !mOwnTransaction && !task.Continue()) error = Error::kUserCanceled;
    if (error && (mOwnTransaction || error == Error::kUserCanceled)) mTransaction.Abort();
    if (mOwnTransaction) error.KeepFirst(mTransaction.Sync());
    mCounts.failed += mReader.GetRefusedCount();
    mCounts.fieldErrors += mReader.GetRefusedValueCount();
    task.End();

    if (!mOwnTransaction && !mWindow.GetRecordCursor().IsOnRecord()) mWindow.GetRecordCursor().Get(1);
    mWindow.GetDataEntryModel().SetupFoundSet(false);
    return error;
}

std::shared_ptr<const TablePlan> RecordImporter::ReadPlan() const {
    // A table of very many fields, as a wide source makes, takes seconds to read, and a stop ends that.
    const StoppableCommits stoppable;
    std::shared_ptr<const TablePlan> plan = mRecords->GetTableProxy().GetView().GetPlan();
    return plan->GetStatus() == Error::kUserCanceled ? nullptr : plan;
}

Error RecordImporter::PerformAction() {
    if (mOptions.GetAction() == TImportAction::kUpdate) return ImportReplaceRecords();
    if (mOptions.GetAction() == TImportAction::kUpdateOnMatch) return ImportUpdateMatchingRecords();
    if (CanCreate()) mRecords->ExcludeAll();
    return ImportAddRecords();
}

bool RecordImporter::CanCreate() const {
    const DBAccess access = mRecords->GetTableProxy().GetTableAccess();
    return access.GetRowAccessLevel(DBAccess::Selector::kCreate) != DBAccess::RowLevel::kNone;
}

bool RecordImporter::NextSourceRecord() {
    while (mReader.GetNextRecord()) {
        if (mReader.GetRecordNumber() > mHeaderRows) return true;
    }
    return false;
}

Error RecordImporter::ImportAddRecords() {
    if (!CanCreate()) return Error::kCannotCreateRecords;
    const bool split = mOptions.HasFlag(TImportFlags::kSplitRepetitions);
    while (NextSourceRecord()) {
        if (Error error = split ? SplitRecord() : AddOneRecord()) return error;
    }
    return {};
}

Error RecordImporter::ImportReplaceRecords() {
    Error error;
    mCursor.BeginIteration();
    bool targetsLeft = mCursor.GetNext();
    for (; targetsLeft && !error && NextSourceRecord(); targetsLeft = mCursor.GetNext()) error = ImportOneRecord();
    mCursor.EndIteration();
    error.KeepFirst(mReader.GetError());

    if (!error && targetsLeft) {
        mWindow.GetSession().HandleError(ImportError::kMoreTargetRecords);
    } else if (!error && mOptions.HasFlag(TImportFlags::kAddRemainingRecords)) {
        error = ImportAddRecords();
    } else if (!error && NextSourceRecord()) {
        mWindow.GetSession().HandleError(ImportError::kMoreSourceRecords);
    }
    NoteOrderChange();
    return error;
}

/// The records keep their places, which are those of the source's rows, whatever the new values.
void RecordImporter::NoteOrderChange() {
    if (!mRecords->IsSorted()) return;
    mRecords->SetRowOrder(DBRowSet::RowOrder::kPartlySorted);
    mTransaction.DeferLocalNotifications(false);
    const DBSortSpec order = mRecords->GetSortSpec();
    const auto isSortField = [&order](const Column& column) { return order.HasField(column.field); };
    if (std::ranges::none_of(mImportColumns, isSortField)) mRecords->SetRowOrder(DBRowSet::RowOrder::kSorted);
}

Error RecordImporter::ImportUpdateMatchingRecords() {
    if (mMatchColumns.empty()) return Error::kImportMatchFieldsMissing;
    const DBRidList candidates = mRecords->GetRidList();
    mRecords->ExcludeAll();
    DBRidList updated;
    Error error = MatchRecords(candidates, updated);
    error.KeepFirst(mRecords->Union(DBResultSet::Create(mWindow.GetFileUser(), mTable, KNull, &updated)));
    return error;
}

Error RecordImporter::MatchRecords(const DBRidList& candidates, DBRidList& updated) {
    DBFind find(mWindow.GetFileUser(), mTable);
    DBFindRow& request = find.AddRow();
    std::vector<DBFinder*> finders;
    for (const Column& column : mMatchColumns) finders.push_back(&request.OnlyAdd(column.field));
    const bool addsRemaining = mOptions.HasFlag(TImportFlags::kAddRemainingRecords);

    DBRidList matches;
    while (NextSourceRecord()) {
        mReader.CacheRecord(mReadColumns);
        const bool hasValue = ReadMatchValues(finders);
        if (mReader.HasFailed()) return ContinueImport();
        // A row whose match fields are all blank is no record's, nor a new one: it is refused, and named.
        if (!hasValue) {
            RefuseRow(mReader.GetSourceRow(), mMatchColumns.front().field.GetFieldKey(),
                      Localized(StringId::kImportMatchValueBlank));
            if (Error error = ContinueImport()) return error;
            continue;
        }
        if (Error error = find.Run(matches, &candidates)) return error;
        if (matches.IsClear()) {
            if (Error error = addsRemaining ? AddOneRecord() : ContinueImport()) return error;
        }
        for (const DBRecordId id : matches) {
            mCursor.Set(HBAbstractKey::FromSerial(id));
            updated.Set(id);
            if (Error error = ImportOneRecord(id)) return error;
        }
    }
    return {};
}

bool RecordImporter::ReadMatchValues(const std::vector<DBFinder*>& finders) {
    bool hasValue = false;
    for (size_t index = 0; index < finders.size(); ++index) {
        if (!mReader.GetData(mValue, mMatchColumns[index].index, 1)) mValue.Clear();
        hasValue |= !mValue.IsEmpty();
        finders[index]->SetValue(mValue);
    }
    return hasValue;
}

// One record

bool RecordImporter::CreateRecord() {
    if (mReserveKeys && mKeysLeft == 0) {
        mReserveKeys = !mCursor.CreateKeys(mTransaction, mNextKey, kKeysPerBlock);
        mKeysLeft = kKeysPerBlock;
    }
    const Error error = mReserveKeys ? mCursor.CreateWithKey(mTransaction, mNextKey) : mCursor.Create(mTransaction);
    if (mReserveKeys) {
        --mKeysLeft;
        mNextKey.IncrementSerialKey();
    }
    if (error) ++mCounts.failed;
    if (!error) mBatchRows.push_back({mCursor.GetRecordId(), mReader.GetSourceRow()});
    return !error;
}

Error RecordImporter::AddOneRecord() { return CreateRecord() ? ImportRecordData() : ContinueImport(); }

Error RecordImporter::ImportOneRecord(DBRecordId matched) {
    const bool counted = matched != 0 && mStoredUpdates.IsSet(matched) &&
                         mTransaction.GetRowState(mCursor) == DBTransaction::RowState::kClosed;
    if (mTransaction.Add(mCursor)) {
        ++mCounts.failed;
        return ContinueImport();
    }
    if (counted) ++mRecountedRecords;
    mBatchUpdates.Set(matched);
    mBatchRows.push_back({mCursor.GetRecordId(), mReader.GetSourceRow()});
    return ImportRecordData();
}

Error RecordImporter::ImportRecordData() {
    for (Column& column : mImportColumns) {
        mReader.SetKeepOriginalData(column.keepOriginalData);
        mReader.SetTargetType(column.target);
        if (mReader.GetData(mValue, column.index, 1)) {
            if (Error error = ImportColumn(column)) return error;
            // The room of a long value is not kept while the record is stored: moving in a text swaps the storage, so
            // that the long one goes with the temporary.
            if (mValue.GetAsView().size() >= kLongValue) mValue = DBData::FromText({});
        } else if (!column.fromContainer) {
            // The record is short. A container is also missing from a record that is cached.
            break;
        }
    }
    if (mCursor.DoDeferredDependencies(mTransaction)) ++mCounts.fieldErrors;
    return ContinueImport();
}

/// The first repetition has been read. A repetition past the field's would be refused, so it is not read: the reader
/// passes over it on its way to the next column.
Error RecordImporter::ImportColumn(Column& column) {
    int16_t repetition = 1;
    do {
        column.field.SetRepetition(repetition);
        const bool readsAsType = ReadsAsType(column);
        if (!readsAsType) KeepAsText(column);
        const Error error = mCursor.PutData(mTransaction, mValue, column.field);
        mValue.SetSpellingKept(false);
        if (error && !readsAsType) DropKeptAsText();
        if (error == Error::kRepetitionInvalid) break;
        if (File::IsDiskFailure(error)) return error;
        if (error) ++mCounts.fieldErrors;
    } while (repetition < column.repetitions && mReader.GetData(mValue, column.index, ++repetition));
    if (repetition == column.repetitions) NoteFurtherRepetitions(column, repetition);
    return {};
}

void RecordImporter::NoteFurtherRepetitions(const Column& column, int16_t kept) {
    for (int further = kept + 1; further <= INT16_MAX; ++further) {
        if (!mReader.GetData(mValue, column.index, static_cast<int16_t>(further))) return;
        if (mValue.IsEmpty()) continue;
        auto [entry, added] = mRepetitionsLeftOut.try_emplace(column.index);
        if (added) {
            entry->second.field =
                mWindow.GetFileUser().GetFieldCatalog(mTable).GetMemberName(column.field.GetFieldKey());
            entry->second.kept = kept;
        }
        ++entry->second.values;
        return;
    }
}

std::vector<RepetitionsLeftOut> RecordImporter::GetRepetitionsLeftOut() const {
    std::vector<RepetitionsLeftOut> fields;
    for (const auto& [column, field] : mRepetitionsLeftOut) fields.push_back(field);
    return fields;
}

bool RecordImporter::ReadsAsType(const Column& column) {
    constexpr DBDataType kReadTypes[] = {DBDataType::kNumber, DBDataType::kDate, DBDataType::kTime,
                                         DBDataType::kTimeStamp};
    if (std::ranges::find(kReadTypes, column.type) == std::end(kReadTypes) || mValue.IsEmpty()) return true;
    const DBDataType given = mValue.GetDataType();
    // A number that a source holds as one is no date or time, nor a date or time a number: either would come in as
    // a count of days or seconds. A time is no date, nor a timestamp a date or a time: either would lose a part. Each
    // is kept as the text that the source shows. A date goes into a timestamp whole.
    const auto isDateOrTime = [](DBDataType kind) {
        return kind == DBDataType::kDate || kind == DBDataType::kTime || kind == DBDataType::kTimeStamp;
    };
    const bool typed = given == DBDataType::kNumber || isDateOrTime(given);
    const bool whole = given == DBDataType::kDate && column.type == DBDataType::kTimeStamp;
    if (typed && given != column.type && !whole && (isDateOrTime(given) || isDateOrTime(column.type))) {
        mValue.ConvertData(DBDataType::kText);
        return false;
    }
    // A text that gives a number only by passing over some of its characters ("1.234,50" where the decimal separator
    // is a point, which reads as 1.2345) is no more a number than "two" is.
    if (column.type == DBDataType::kNumber && !mValue.GetHeldNumber() &&
        (given == DBDataType::kText || given == DBDataType::kNumber)) {
        return FixPt::IsWholeNumber(mValue.GetAsView(), mValue.GetLocale());
    }
    // Nor is a text a date that reads as one only by passing over its time of day, or a time by passing over its day:
    // "3/4/2023 10:30:00 AM" would lose a part.
    if (given == DBDataType::kText && (column.type == DBDataType::kDate || column.type == DBDataType::kTime)) {
        DateTime alone;
        const std::u16string_view text = mValue.GetAsView();
        if (!(column.type == DBDataType::kDate ? alone.SetDateFromText(text, mValue.GetLocale())
                                               : alone.SetTimeFromText(text, mValue.GetLocale())))
            return false;
    }
    if (given == column.type) return mValue.IsValid();
    mTypedValue = mValue;
    mTypedValue.ConvertData(column.type);
    return mTypedValue.IsValid();
}

void RecordImporter::KeepAsText(const Column& column) {
    // As the notice says: a date or time field would otherwise keep the part that it reads of a timestamp alone.
    mValue.SetSpellingKept(true);
    HeldTextValue& held = mHeldTextValues.emplace_back(HeldTextValue{mCursor.GetRecordId(), std::nullopt});
    if (mTextValues.size() + mHeldNamed >= kTextValuesNamed) return;
    const unistring field = mWindow.GetFileUser().GetFieldCatalog(mTable).GetMemberName(column.field.GetFieldKey());
    held.value = ValueKeptAsText{mReader.GetSourceRow(), field, column.type, mValue.GetAsUnistring()};
    ++mHeldNamed;
}

void RecordImporter::RefuseRow(int64_t row, const HBAbstractKey& field, unistring reason) {
    ++mCounts.failed;
    if (mRefusedRows.size() >= kTextValuesNamed) return;
    const unistring name = mWindow.GetFileUser().GetFieldCatalog(mTable).GetMemberName(field);
    mRefusedRows.push_back({row, name, std::move(reason)});
}

void RecordImporter::NameRefusedRecords() {
    const HBAbstractKey& table = mCursor.GetTableProxy().GetTableKey();
    for (const auto& [failedTable, record, why] : mTransaction.GetFailedRecords()) {
        if (mRefusedRows.size() >= kTextValuesNamed) return;
        if (failedTable != table) continue;
        const auto row = std::ranges::find(mBatchRows, record, &BatchRow::record);
        if (row == mBatchRows.end()) continue;
        const DBFieldError* field = DBFieldError::Retrieve(why);
        const unistring name =
            field ? mWindow.GetFileUser().GetFieldCatalog(mTable).GetMemberName(field->GetFieldSpec().GetFieldKey())
                  : unistring();
        const unistring reason =
            FormatLocalized(StringId::kImportRuleBroken,
                            {DBError(why.GetCode()).GetErrorString(), unistring::NumToString(why.GetNumber())});
        mRefusedRows.push_back({row->row, name, reason});
    }
}

void RecordImporter::DropKeptAsText() {
    if (mHeldTextValues.back().value) --mHeldNamed;
    mHeldTextValues.pop_back();
}

void RecordImporter::CountKeptAsText(bool stored) {
    const HBAbstractKey& table = mCursor.GetTableProxy().GetTableKey();
    std::set<DBRecordId> refused;
    for (const auto& [failedTable, record, why] : mTransaction.GetFailedRecords()) {
        if (failedTable == table) refused.insert(record);
    }
    for (HeldTextValue& held : mHeldTextValues) {
        if (!stored || refused.contains(held.record)) continue;
        ++mCounts.keptAsText;
        if (held.value && mTextValues.size() < kTextValuesNamed) mTextValues.push_back(std::move(*held.value));
    }
    mHeldTextValues.clear();
    mHeldNamed = 0;
}

int16_t RecordImporter::CountRepetitions(const Column& column) const {
    return std::max(mReader.GetRepetitionCount(column.index), mReader.GetCachedRepetitionCount(column.index));
}

Error RecordImporter::SplitRecord() {
    mReader.CacheRecord(mReadColumns);
    int mostRepetitions = 1;
    for (const Column& column : mImportColumns)
        mostRepetitions = std::max<int>(mostRepetitions, CountRepetitions(column));
    for (int repetition = 1; repetition <= mostRepetitions; ++repetition) {
        if (Error error = ImportRecordDataSplit(static_cast<int16_t>(repetition))) return error;
    }
    return {};
}

Error RecordImporter::ImportRecordDataSplit(int16_t repetition) {
    const auto read = [this](const Column& column, int16_t which) {
        return mReader.GetData(mValue, column.index, which) && !mValue.IsEmpty();
    };
    const auto hasValue = [&](const Column& column) { return read(column, repetition); };
    if (std::ranges::none_of(mImportColumns, hasValue) || !CreateRecord()) return ContinueImport();

    for (const Column& column : mImportColumns) {
        if (!read(column, CountRepetitions(column) > 1 ? repetition : 1)) continue;
        const bool readsAsType = ReadsAsType(column);
        if (!readsAsType) KeepAsText(column);
        const Error error = mCursor.PutData(mTransaction, mValue, column.field.WithRepetition(1));
        mValue.SetSpellingKept(false);
        if (error && !readsAsType) DropKeptAsText();
        if (File::IsDiskFailure(error)) return error;
        if (error) ++mCounts.fieldErrors;
    }
    if (mCursor.DoDeferredDependencies(mTransaction)) ++mCounts.fieldErrors;
    return ContinueImport();
}

// Batches

Error RecordImporter::ContinueImport() {
    if (!mReader.HasFailed() && !mTask->Continue(mReader.GetProgressCurrent())) mReader.Fail(Error::kUserCanceled);
    if (mReader.HasFailed()) return mReader.GetError();
    if (!mOwnTransaction) return {};

    const int64_t open = mTransaction.GetRecordCount();
    const bool isOld =
        open > 0 && open % kRecordsPerClockReading == 0 && mLastCommit.ElapsedMillis() >= kOldBatchMillis;
    if (open >= sFullBatch || isOld) return CommitRecords();
    return {};
}

Error RecordImporter::CommitRecords() {
    int64_t stored = mTransaction.GetRecordCount() - mForeignRecords - std::exchange(mRecountedRecords, 0);
    Error error;
    if (mOwnTransaction) {
        mLastCommit = Tick::Now();
        error = mTransaction.Commit(nullptr, false, true);
        // A stopped batch is taken back whole, and its records count neither as stored nor as refused.
        if (error == Error::kUserCanceled) {
            mTransaction.Abort();
            mBatchUpdates.ClearAll();
            mBatchRows.clear();
            CountKeptAsText(false);
            return error;
        }
        NameRefusedRecords();
        const int64_t failed = mTransaction.GetFailedCount() + mTransaction.GetRecordCount();
        CountKeptAsText(!error);
        if (error) mTransaction.Abort();
        if (error && mTableLost && mTableLost()) {
            mCounts.failed += failed;
            mBatchUpdates.ClearAll();
            return error;
        }
        mCounts.failed += failed;
        stored = std::max<int64_t>(stored - failed, 0);
        // When some were refused, which ones is not known, and none is taken as counted.
        if (failed == 0) mStoredUpdates |= mBatchUpdates;
    }
    // Inside a script's transaction every record stands until the script's own commit.
    if (!mOwnTransaction) CountKeptAsText(true);
    mBatchRows.clear();
    mUpdatedRecords |= mBatchUpdates;
    mBatchUpdates.ClearAll();
    mCounts.imported += stored;
    // The records that a replace stores are marked with no id.
    const int64_t updated = mUpdatedRecords.GetCount() - (mUpdatedRecords.IsSet(DBRecordId{0}) ? 1 : 0);
    mCounts.updated = std::min(updated, mCounts.imported);
    return File::IsDiskFailure(error) ? error : Error();
}

}  // namespace Zelto
