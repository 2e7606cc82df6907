#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBCursor;
class DBFileUser;
class DBRequestSet;
class InteractiveErrorHandler;
class SwapIStream;
class SwapOStream;
struct HeldRequest;
struct HeldRows;

/// Changes to records and find requests, of any tables and files, that are committed or taken back together. It holds
/// the lock of each record that it has opened for as long as the caller likes, and is used again afterwards. What is
/// pending shows through every cursor of the same file user, and to no other session. For one thread at a time.
class DBTransaction {
public:
    /// The numbers are what Get(RecordState) answers.
    enum class RowState : uint8_t { kClosed = 0, kNew = 1, kOpen = 2, kDeleted = 3 };
    /// In the last two modes, notices wait for ProcessDeferredNotificationInLoop.
    enum class LoopMode : uint8_t { kAlways = 1, kMinimum = 2, kDefer = 3 };
    /// Given an empty text, answers the name of the field whose value is reported with each record, or nothing when no
    /// report is wanted. After a commit it is given the report: {"File": {"Table": [["New", id, value], ...]}}, with
    /// "Modified" and "Deleted" likewise.
    using NameCallback = std::function<unistring(const unistring&)>;

    /// The notices of a window's transaction are delivered as it works, so its callers must expect to be re-entered. A
    /// `temporary` one may work on any thread: its notices wait for DBTableMgr::ProcessNotifications.
    explicit DBTransaction(bool temporary = false);
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;
    /// Drops what is pending, and calls nobody.
    virtual ~DBTransaction();

    /// The id under which it holds its locks.
    uint32_t GetID() const { return mID; }
    bool IsTemporary() const { return mTemporary; }

    /// Opens the cursor's row for change, which it may have done already. Never waits: kRecordLocked, with a
    /// DBLockError, while any other transaction has it. Also kRecordMissing, kRecordAccessDenied and kFileReadOnly.
    Error Add(const DBCursor& cursor);

    /// Fills in what is entered on commit, validates, and stores the rows of each file all or not at all. With
    /// `validate` false only the rules that always apply are checked. `handler` decides about each breach. After an
    /// error everything is still pending. With `skipFailed`, a record that is refused is taken back alone and counted,
    /// and the others are stored.
    Error Commit(InteractiveErrorHandler* handler = nullptr, bool validate = true, bool skipFailed = false);
    void Abort();
    /// How many records the commits of any transaction on this thread have stored (created, changed or deleted) since
    /// the thread began, with those that work on a whole table stored: what work kept is the count after it less the
    /// count before.
    static uint64_t GetRecordsCommittedOnThread();
    /// For work that stores records without a transaction, such as the deletion of a whole table, once it is committed.
    static void NoteRecordsCommitted(uint64_t count);

    /// The rows that are open, find requests included.
    int64_t GetRecordCount() const;
    bool IsOpen() const { return GetRecordCount() != 0; }
    /// Whether a row was created, written or deleted, and not merely opened.
    bool HasChanges() const;
    /// How many records the last Commit took back, and why the first.
    int64_t GetFailedCount() const { return mFailedCount; }
    /// A record that the last Commit took back: the key of its table, its id and why, a DBFieldError where a field's
    /// rule refused it.
    struct FailedRecord {
        HBAbstractKey table;
        DBRecordId id = 0;
        Error why;
    };
    const std::vector<FailedRecord>& GetFailedRecords() const { return mFailedRecords; }
    const Error& GetFirstFailure() const { return mFirstFailure; }
    void ResetFailedCount();
    /// Whether a record of a base table of `file` is open; with KNull, of any of its tables.
    bool IsHeld(const DBFileUser& file, const HBAbstractKey& table = KNull) const;
    RowState GetRowState(const DBCursor& cursor) const;
    /// Appends the repetitions whose values differ from those stored, calculations aside.
    void ModifiedFields(const DBCursor& cursor, std::vector<DBFieldSpec>& fields) const;
    /// Whether the cursor's row can be read.
    bool LoadRow(const DBCursor& cursor) const;

    // Notices

    /// Turning it off delivers those that were held back.
    void DeferLocalNotifications(bool defer);
    bool GetDeferLocalNotifications() const { return mDeferNotices; }
    LoopMode GetLoopMode() const { return mLoopMode; }
    void SetLoopMode(LoopMode mode) { mLoopMode = mode; }
    void ProcessDeferredNotificationInLoop();
    const NameCallback& GetNameCallback() const { return mNameCallback; }
    void SetNameCallback(NameCallback callback) { mNameCallback = std::move(callback); }

    // Switches. They last across commits.

    bool IsScriptTransaction() const { return mScriptTransaction; }
    void SetScriptTransaction(bool on) { mScriptTransaction = on; }
    /// It concerns outside data sources only.
    bool GetAllowDirtyWrites() const { return mAllowDirtyWrites; }
    void SetAllowDirtyWrites(bool on) { mAllowDirtyWrites = on; }
    /// As DBRecordCursor::DeferDependencies, for every cursor.
    bool GetDeferDependencies() const { return mDeferDependencies; }
    void SetDeferDependencies(bool on) { mDeferDependencies = on; }
    /// Nothing is filled in automatically; calculated fields are still calculated.
    bool GetSkipAutoEnter() const { return mSkipAutoEnter; }
    void SetSkipAutoEnter(bool on) { mSkipAutoEnter = on; }
    /// No rule at all is checked: for putting back records as they were.
    bool GetSkipValidation() const { return mSkipValidation; }
    void SetSkipValidation(bool on) { mSkipValidation = on; }
    /// For work in many batches. Commits then survive a killed process at once, but a power cut only after Sync, which
    /// the caller calls before it reports success.
    void SetSyncDeferred(bool on) { mSyncDeferred = on; }
    Error Sync();
    /// Commits then hear the thread's task handler: one that is asked to stop while its rows are written, or while they
    /// are committed to the one file that they change, stores none of them, and fails with kUserCanceled.
    void SetStoppable(bool on) { mStoppable = on; }

    // Global values

    /// A global value is not pending: a put changes it at once, for the whole session, and neither Commit nor Abort
    /// touches it. From now on, the values of each table are remembered as they were before its first put.
    void KeepGlobals();
    /// Puts back the values that KeepGlobals remembered, and remembers no more.
    void RestoreGlobals();
    /// Remembers no more.
    void ForgetGlobals();

    // Carrying pending rows over

    /// Writes the open records whose tables are those of `file` or of files that it refers to.
    Error SaveForHibernation(const DBFileUser& file, SwapOStream& out) const;
    /// Opens them again. One that has changed meanwhile is left out, as kRecordAlreadyModified; the first error is
    /// returned.
    Error RestoreFromHibernation(const DBFileUser& file, SwapIStream& in);
    /// Sets the open records aside, and lets go of them, until RelockRecords restores them to the same user.
    Error SaveForReconnect(const DBFileUser& file);
    /// Restores what was set aside and takes every lock that was lost again.
    Error RelockRecords();
    /// Set when that failed, until Abort: what is pending is not to be carried over.
    bool IsNotToBeCarriedOver() const { return mNotCarriedOver; }

    /// For the record layer.
    HeldRows& GetHeldRows() const { return *mRows; }
    bool AreNoticesHeldBack() const { return mTemporary || mDeferNotices || mLoopMode != LoopMode::kAlways; }
    /// Remembers a request as it is now, if it is not open yet, for Abort to put back.
    void HoldRequest(const std::shared_ptr<DBRequestSet>& requests, DBRecordId id);

private:
    friend class RecordCommitter;

    /// Lets go of every row, and has the notices told that follow from storing them or from taking them back.
    void Finish(bool stored);
    void DeliverHeldBackNotices();
    /// Lets go of the requests, and answers those that had to be put back.
    std::vector<HeldRequest> RestoreRequests();

    const uint32_t mID;
    const bool mTemporary;
    std::unique_ptr<HeldRows> mRows;
    NameCallback mNameCallback;
    int64_t mFailedCount = 0;
    std::vector<FailedRecord> mFailedRecords;
    Error mFirstFailure;
    LoopMode mLoopMode = LoopMode::kAlways;
    bool mDeferNotices = false;
    bool mScriptTransaction = false;
    bool mAllowDirtyWrites = false;
    bool mDeferDependencies = false;
    bool mSkipAutoEnter = false;
    bool mSkipValidation = false;
    bool mSyncDeferred = false;
    bool mStoppable = false;
    bool mNotCarriedOver = false;
};

}  // namespace Zelto
