// Replacing a field, and looking its dependents up again, in every record of the found set.

#include "basekit/core/ErrorCount.h"
#include "basekit/core/ErrorString.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/records/edit/DBDependencyList.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/ReplaceSettings.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/window/TFTempTransaction.h"

#include <algorithm>
#include <optional>

#include "strings/records.h"
#include "strings/storage.h"

namespace Zelto {

namespace {

/// The field to work on and, when it is in the active portal, the order and the filter of its records.
struct Target {
    DBFieldSpec field;
    // Borrowed for the length of the run. Both stay null for a field that a step names, so its
    // related records get no portal order or filter.
    const DBSortSpec* sort = nullptr;
    const DBFilterCalc* filter = nullptr;
};

/// The field that the step names, failing as its repetition's formula does, or else the active one.
DBError ChooseTarget(const TFWindowModel& window, Target& target) {
    if (const ScriptContext script(window); script.StepHas(StepFlag::kField)) {
        return script.GetRuntime().SolveFieldSpec(target.field, &window.GetCursor());
    }
    const ActiveObjectBase& active = window.GetActive();
    if (!active.GetField()) return Error::kCommandInvalid;
    target.field = active.GetFieldSpec();
    active.GetPortalSpecs(target.sort, target.filter);
    return {};
}

/// Visits the records that hold the target for every record of the found set, and commits their changes in batches.
class BulkRun {
public:
    // Filled by position in Replace and RelookupRecords, so the order of the members counts.
    struct Options {
        int taskMessage;
        int64_t batchSize;
        bool autoEnter;
        /// Whether, in a script transaction, the first failure ends the run.
        bool stopsAtFailure;
    };
    /// `row` is the one to change: `record` itself, or one related to it.
    using Visit = std::function<Error(const DBRecordCursor& record, DBRecordCursor& row)>;

    // Keeps a reference to `target`, which has to outlive the run. The progress range is the
    // number of found records, also when the rows to change are related ones.
    BulkRun(TFWindowModel& window, const Target& target, const Options& options)
        : mWindow(window),
          mTarget(target),
          mOptions(options),
          mScript(window),
          mBatch(window.GetTempTransactionObject(true)),
          mFilter(window, false),
          mTask(options.taskMessage, Task::kCancellable, 0, window.GetRecordCursor().GetRowCount()) {
        mBatch->SetSkipAutoEnter(!options.autoEnter);
        mBatch->SetSyncDeferred(true);
    }

    /// The record that this session has open is changed in the window's own transaction.
    Error Change(const std::function<Error(DBTransaction&)>& change) {
        // `change` can run twice for one row, so whatever must happen once belongs outside it:
        // Replace steps the serial number before the call, and a second try writes the same
        // number. A lock held by another session comes back as the row's failure.
        const Error error = change(mWindow.GetTransaction());
        const DBLockError* lock = error == Error::kRecordLocked ? DBLockError::Retrieve(error) : nullptr;
        return lock && lock->IsSameSession() ? change(mWindow.GetTransaction(true)) : error;
    }

    /// The error that ended the run, if one did. A stopped run keeps the batches that it committed, and says how many
    /// records they changed.
    DBError Run(const Visit& visit) {
        mTask.Begin();
        DBError error = VisitRecords(visit);
        // Takes the remainder: 1230 own records that all change make two batches of 500 during the
        // walk and one of 230 here.
        if (!error) error = CommitBatch();
        // Drops only the batch that is still open. Sync follows on both paths, and its error
        // counts only if there was none before.
        if (error) mBatch->Abort();
        error.KeepFirst(mBatch->Sync());
        mTask.End();
        // The notices of the batches wait for idle time, and the active field should not.
        mWindow.GetActive().LoadField(true);
        if (error == Error::kUserCanceled && !error.GetExtendedError()) {
            const unistring found = unistring::NumToString(mTask.GetEnd());
            return ErrorString(Error::kUserCanceled,
                               FormatLocalized(StringId::kStoppedAfterChanging,
                                               {FormatCount(StringId::kRecordCount, mCommitted), found}));
        }
        return error;
    }

    /// What the operation answers, given the records that failed.
    DBError Report(DBError error) {
        if (mFailures.GetCount() == 0) return error;
        mScript.NoteInTransaction(mFailures.GetError());
        // An error that ended the run outranks failed rows. In a script transaction the failure is
        // just noted there, and the answer is no error.
        if (error || mScript.InTransaction()) return error;

        error = mFailures.GetError();
        const unistring count = unistring::NumToString(mFailures.GetCount());
        mWindow.SetBulkError(error, count, count);
        return error;
    }

private:
    bool HasFailedInTransaction() const { return mFailures.GetCount() != 0 && mScript.InTransaction(); }

    DBError VisitRecords(const Visit& visit) {
        DBRecordCursor record = mWindow.GetRecordCursor();
        record.SetAutoEntryEnabled(mOptions.autoEnter);
        record.Set(KBegin);
        record.BeginIteration();
        // Decides once for the whole run: a field of the cursor's own table alias changes the
        // record itself, any other field the rows related to it.
        const bool ownField = record.IsSameTableAlias(mTarget.field);
        // The failure is tested before the cursor moves on, so with `stopsAtFailure` no further
        // record is visited after one in a script transaction.
        while (!(mOptions.stopsAtFailure && HasFailedInTransaction()) && record.GetNext()) {
            if (DBError error = ownField ? VisitRow(visit, record, record) : VisitRelated(visit, record)) return error;
            if (!mTask.Step()) return Error::kUserCanceled;
        }
        return {};
    }

    DBError VisitRelated(const Visit& visit, const DBRecordCursor& record) {
        DBRecordCursor row(DBRelatedSet::Create(record, mTarget.field.GetTableKey(), mTarget.sort, mTarget.filter));
        row.SetAutoEntryEnabled(mOptions.autoEnter);
        while (row.GetNext()) {
            // Asks for a stop without advancing the progress, which counts found records and not
            // related rows.
            if (!mTask.Continue()) return Error::kUserCanceled;
            if (DBError error = VisitRow(visit, record, row)) return error;
            if (HasFailedInTransaction()) break;
        }
        return {};
    }

    // A failed visit is counted and the walk goes on; only a failed commit ends it from here.
    DBError VisitRow(const Visit& visit, const DBRecordCursor& record, DBRecordCursor& row) {
        mFailures += visit(record, row);
        return mBatch->GetRecordCount() >= mOptions.batchSize ? CommitBatch() : DBError();
    }

    DBError CommitBatch() {
        // Read before the commit, for the count of changed records. With 500 records and 3
        // failures, 497 are added to `mCommitted` and the first failure is counted 3 times, so the
        // total is right though the other two are not looked at.
        const int64_t records = mBatch->GetRecordCount();
        if (Error error = mBatch->Commit(nullptr, false, true)) return error;
        mCommitted += static_cast<uint64_t>(std::max<int64_t>(records - mBatch->GetFailedCount(), 0));
        for (int64_t i = 0; i < mBatch->GetFailedCount(); ++i) mFailures += mBatch->GetFirstFailure();
        mBatch->ResetFailedCount();
        return {};
    }

    TFWindowModel& mWindow;
    const Target& mTarget;
    const Options mOptions;
    const ScriptContext mScript;
    const std::unique_ptr<TFTempTransaction> mBatch;
    const DataAccessFilter mFilter;
    Task mTask;
    ErrorCount mFailures;
    /// The records that the committed batches changed.
    uint64_t mCommitted = 0;
};

constexpr int kReplacingTask = 160;
constexpr int kRelookupTask = 161;
// A stop or a failed commit loses the batch that is still open, so these sizes limit how much work
// is undone.
constexpr int64_t kReplaceBatchSize = 500;
constexpr int64_t kRelookupBatchSize = 100;

DBError PrepareSerialNumbers(const DataEntryModel& model, const DBField& field, bool asked, ReplaceSettings& settings) {
    ReplaceSerialNumType serial;
    // False also for a text or number field without a serial option: it can be numbered, but has
    // no next value to update.
    if (!model.FetchSerialNumData(field, serial)) settings.updateNextSerial = false;
    if (!serial.usable) return Error::kReplaceCriteriaInvalid;
    // When the user was asked, the start and the increment that the dialog left in `settings`
    // stand.
    if (!asked && settings.useFieldSerialOptions) {
        settings.SetSerialStartValue(serial.nextValue);
        settings.increment = static_cast<int32_t>(serial.increment);
    }
    return {};
}

/// Takes them from the running step, and from the user unless the step says not to ask.
DBError ChooseSettings(const DataEntryModel& model, const DBField& field, DBData& value, ReplaceSettings& settings) {
    using Kind = ReplaceSettings::Kind;
    const ScriptContext script(model.GetWindow());
    const ScriptRuntimeBase& runtime = script.GetRuntime();
    if (runtime.IsExecutingStep() && runtime.GetCurrentStep().HasDataKey()) {
        settings.LoadSettings(runtime.GetStepList(), runtime.GetCurrentStep());
    }
    if (settings.table == KUnknown) settings.table = model.GetRecordCursor().GetTableKey();

    const bool asks = !script.StepHas(StepFlag::kNoInteract);
    if (DBError error = asks ? model.GetWindow().SpecifyReplace(settings, value, field) : DBError()) return error;
    if (settings.kind == Kind::kSerialNumbers) return PrepareSerialNumbers(model, field, asks, settings);
    // A calculation needs its formula whether or not the user was asked. A missing kind is refused
    // only for a step that does not ask; after the dialog it passes, and Replace then writes
    // `value` as it came.
    const bool lacksValue =
        settings.kind == Kind::kCalculation ? !settings.GetCalcFormula() : settings.kind == Kind::kNone && !asks;
    return lacksValue ? Error::kReplaceCriteriaInvalid : Error::kNone;
}

DBError Replace(TFWindowModel& window, const Target& target, DBField& field, const ReplaceSettings& settings,
                DBData& value) {
    const bool numbers = settings.kind == ReplaceSettings::Kind::kSerialNumbers;
    const Locale& locale = window.GetFileUser().GetLocale();
    unistring serial = settings.GetSerialStartValue();
    std::optional<DBCalcFormula> formula;
    if (settings.kind == ReplaceSettings::Kind::kCalculation) {
        // A copy, so that the context set here does not reach the formula in `settings`.
        formula.emplace(*settings.GetCalcFormula());
        formula->GetContext().tableKey = settings.table;
        formula->GetContext().repetition = target.field.GetRepetition();
    }

    BulkRun run(window, target, {kReplacingTask, kReplaceBatchSize, settings.performAutoEnter, true});
    DBError error = run.Run([&](const DBRecordCursor& record, DBRecordCursor& row) {
        // The related row is passed only if it differs from the found record; for an own field
        // both are the same object.
        if (formula) formula->Solve(value, &record, &row == &record ? nullptr : &row);
        // From 100 with an increment of 5, three rows get 100, 105 and 110 and leave 115 as the
        // next number. A row that cannot be written still uses up its number.
        if (numbers) {
            value.SetAsText(serial, locale);
            DBDataArg::IncrementSerialNumber(serial, FixPt(settings.increment), locale);
        }
        return run.Change([&](DBTransaction& transaction) { return row.PutData(transaction, value, target.field); });
    });
    // Rows that failed do not prevent this, as they are counted in the run and not in `error`; a
    // stopped run leaves the field's next value alone.
    if (!error && numbers && settings.updateNextSerial) error = field.SetNextSerialValue(serial);
    return run.Report(error);
}

}  // namespace

DBError DataEntryModel::ReplaceRecords() {
    if (!mWindow.IsInMode(UserMode::kBrowse)) return Error::kCommandUnavailable;
    Target target;
    if (DBError error = ChooseTarget(mWindow, target)) return error;

    DBField field(mWindow.GetFileUser(), target.field);
    if (!field.GetFieldDefinition().IsNormal()) return field.GetAccessError(Error::kCommandInvalid);
    if (field.GetAccessLevel() != DBAccessLevel::kReadWrite) {
        return ScriptContext(mWindow).NoteInTransaction(Error::kFieldNotModifiable);
    }
    // Stores what is still being edited in the active field, so that the value read next includes
    // it.
    if (Error error = GetActive().SaveField()) return error;

    DBData value(mWindow.GetFileUser());
    const Error read = GetActive().GetCursor(target.field.GetTableKey()).GetData(value, target.field);
    // A current record that the account may not see gives no value, which only a replace by it needs: the other
    // records are written as the rights allow.
    const bool hidden = read == Error::kRecordAccessDenied;
    if (read && read != Error::kRecordMissing && !hidden) return read;
    if (hidden) value.Clear();

    ReplaceSettings settings;
    if (DBError error = ChooseSettings(*this, field, value, settings)) return error;
    using Kind = ReplaceSettings::Kind;
    // Can be decided only now that the kind is chosen: serial numbers and calculations make their
    // own values, the others would write the one that could not be read.
    if (hidden && settings.kind != Kind::kSerialNumbers && settings.kind != Kind::kCalculation) {
        return ScriptContext(mWindow).NoteInTransaction(read);
    }
    return Replace(mWindow, target, field, settings, value);
}

DBError DataEntryModel::RelookupRecords() {
    if (!mWindow.IsInMode(UserMode::kBrowse) || mRecordCursor.GetRowCount() == 0) return Error::kCommandUnavailable;
    Target target;
    if (DBError error = ChooseTarget(mWindow, target)) return error;

    DBField field(mWindow.GetFileUser(), target.field);
    if (!DBDependencyList::IsLookupTrigger(field)) {
        return DBFieldError(Error::kNotLookupMatchField, mWindow.GetFileUser(), target.field);
    }
    if (GetRuntime().GetConfirmation() && !mWindow.ConfirmRelookup(field)) return Error::kUserCanceled;
    if (Error error = GetActive().SaveField()) return error;

    BulkRun run(mWindow, target, {kRelookupTask, kRelookupBatchSize, true, false});
    return run.Report(run.Run([&](const DBRecordCursor&, DBRecordCursor& row) {
        // Built per row, outside `Change`, so a second try evaluates the same dependents.
        const DBDependencyList dependents(row, target.field.GetFieldKey());
        return run.Change([&](DBTransaction& transaction) { return dependents.Eval(transaction); });
    }));
}

// Three outcomes: true with defaults for a field that does not exist, false without a serial
// option or for an unsuitable type, and true with the field's increment and next value. After
// false, `usable` tells whether the type was the reason.
bool DataEntryModel::FetchSerialNumData(const DBField& field, ReplaceSerialNumType& serial) const {
    serial = {};
    if (!field.Exists()) return true;

    const DBFieldDefinition definition = field.GetFieldDefinition();
    serial.usable = definition.IsNormal() &&
                    (definition.dataType == DBDataType::kText || definition.dataType == DBDataType::kNumber);
    if (!serial.usable || !definition.Has(DBField::kAnySerial)) return false;
    // An increment of -1 becomes 4294967295 here and -1 again when PrepareSerialNumbers casts it
    // to int32_t.
    serial.increment = static_cast<uint32_t>(definition.serialIncrement);
    serial.nextValue = field.GetNextSerialValue();
    return true;
}

}  // namespace Zelto
