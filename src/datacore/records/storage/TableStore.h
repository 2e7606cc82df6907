#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/records/storage/FieldIndex.h"
#include "datacore/records/storage/RecordEpoch.h"

namespace Zelto {

class DBField;
class DBLibrary;
class TableView;
struct MadeFields;

/// The committed records of one base table with their indexes, shared by all users of the file. The caller of every
/// operation holds the database's lock, except for the two versions.
///
/// What is written shows here at once. The caller makes the SqlTransaction unless that is said otherwise; when one is
/// rolled back, the store notices and reads its state from the file again.
class TableStore {
public:
    struct Change {
        DBRecordId id = 0;
        bool isNew = false;
        /// None deletes the row.
        std::optional<std::string_view> image;
    };
    /// By field, a digest of all that its stored results follow from.
    using Signatures = std::map<FieldId, uint64_t>;
    /// The list of ids is stored in blocks of this many, so that a commit rewrites little of it.
    static constexpr DBRecordId kIdsPerBlock = 4096;

    TableStore(SqlDatabase& database, uint64_t table, const Locale& locale);
    /// The name of the SQL table that holds the records of the base table numbered `table`.
    static std::string GetSqlName(uint64_t table);

    SqlDatabase& GetDatabase() const { return mDatabase; }
    /// Go up when any row changes, and when rows come or go.
    uint64_t GetVersion() const { return mVersion; }
    uint64_t GetMembershipVersion() const { return mMembershipVersion; }
    /// Goes up with every change to a value or a row of the table, pending in a user's view or committed, as the
    /// process's data epoch does with that of any table. A rollback that the store has yet to notice leaves it as it
    /// was.
    uint64_t GetDataVersion() const { return mDataVersion.load(std::memory_order_acquire); }
    /// Raises the data version and the process's data epoch, after the change is made.
    void NoteDataChange() {
        ++mDataVersion;
        RecordEpoch::NoteDataChange();
    }
    /// The users' views, which hear of each other's commits.
    std::vector<TableView*>& GetViews() { return mViews; }

    /// Why the table's state could not be read; it then has no rows and cannot be written.
    const Error& GetStatus();
    const DBRidList& GetIds();
    /// The first of `count` ids that nobody else will get; 0 when there are no more.
    DBRecordId ReserveIds(int64_t count);
    /// Makes sure that ReserveIds never gives `id`.
    void NoteIdTaken(DBRecordId id);

    /// Visits the rows from `first` on for as long as `visit` answers true.
    Error Scan(DBRecordId first, const std::function<bool(DBRecordId, std::string_view image)>& visit);
    /// Empty for a missing row.
    Error Read(DBRecordId id, std::string& image);
    /// Hands `use` the row's image as it is read, with no copy, or an empty one for a missing row, and answers what
    /// `use` answers. kFileDamaged for the missing row of a record.
    Error WithStored(DBRecordId id, const std::function<Error(std::string_view image)>& use);
    /// The row's count of changes, as RowImage::GetModCount reads it from the image, with a row too long to read whole
    /// read no further than that cell; kRecordMissing for a missing row, and kFileDamaged for the missing row of a
    /// record.
    Error ReadModCount(DBRecordId id, uint64_t& count);

    /// Keeps the indexes and the library's reference counts in step, and moves binary data into the library.
    Error Write(std::span<const Change> changes, DBLibrary& library);
    /// Offers every row to `edit`, which tells whether it changed the image.
    Error Rewrite(DBLibrary& library, const std::function<bool(DBRecordId, std::string& image)>& edit);
    /// The same, for an edit that reads nothing of the file: it runs as the row is read and makes the new image only
    /// for a row that changes, so that a long row that stays as it is costs no copy.
    /// With `visitLong`, a row of more than a few mebibytes is handed to it by its id alone, unread, and left as it is.
    Error RewriteUncopied(DBLibrary& library,
                          const std::function<bool(DBRecordId, std::string_view image, std::string& edited)>& edit,
                          const std::function<void(DBRecordId)>& visitLong = {});
    Error DeleteAll(DBLibrary& library);
    /// Leaves no trace of the table, but for its library.
    Error Drop();
    /// What recovery did to the rows.
    struct Repairs {
        /// Rows, and the table's globals, that lost cells.
        uint64_t repairedRows = 0;
        /// Rows under ids that no record can have.
        uint64_t droppedRows = 0;
        /// The cells of a long row that were left out, sound or not, since they are too long to check in little
        /// memory: a record's id and a field of it, for each.
        std::vector<std::pair<DBRecordId, FieldId>> passedOver;
    };
    /// Learns which rows there are from the rows themselves, drops the cells that cannot be read, with damaged ends,
    /// and drops all that is derived. A row longer than a few mebibytes is read and written a piece at a time, in
    /// little memory; a cell of it that cannot be checked so is left out and named.
    Error Recover(DBLibrary& library, Repairs& repairs);
    /// Visits the key of each library item that a row refers to; a long row is read a piece at a time.
    Error ForEachLibraryKey(const std::function<void(const HBAbstractKey&)>& visit);

    /// The definition that the engine gives the SQL table of that name, one of the tables of records, their
    /// bookkeeping and their indexes; empty for a name that is none of them.
    static std::string GetOwnDefinition(std::string_view table);

    /// Null when there is none and it cannot be made. A missing one is made in a transaction of its own; without
    /// `mayWrite`, for a run that must leave the file as it is, in the connection's temporary database instead, where
    /// it is kept current as any other for as long as the store's state is loaded.
    const FieldIndex* GetIndex(const IndexSpec& spec, bool mayWrite);
    Error DropIndexes(FieldId field);

    const Signatures& GetSignatures();
    Error SetSignatures(const Signatures& signatures);
    /// An image of the values with which the global fields start.
    std::string ReadGlobals();
    Error WriteGlobals(std::string_view image);

    /// Gives out a field's next serial value. With `postpone`, the field learns of it only in WriteSerials.
    Error TakeSerial(DBField& field, int32_t increment, bool postpone, unistring& value);
    Error WriteSerials(const std::function<std::optional<DBField>(FieldId)>& getField);
    /// For when no pending row has a postponed value: each was either written with its row or dropped with it.
    void ForgetSerials() { mSerials.clear(); }

    /// The fields that a commit made, until the next plan takes them (TablePlan::KeepMadeFields). Null when there are
    /// none.
    void KeepMadeFields(std::shared_ptr<const MadeFields> made) { mMadeFields = std::move(made); }
    std::shared_ptr<const MadeFields> TakeMadeFields() { return std::exchange(mMadeFields, nullptr); }

private:
    struct Serial {
        unistring stored;  ///< What the field said when the first was taken.
        unistring next;
    };

    void Refresh();
    Error Load();
    Error LoadIds();
    Error LoadIndexes();
    Error PrepareToWrite();
    Error DeleteBookkeeping(std::string_view sqlTable);
    const FieldIndex* BuildRunIndex(const IndexSpec& spec);
    Error DropIndex(const FieldIndex& index);
    Error DropAllIndexes();
    /// Scan, handing a row of more than a few mebibytes to `visitLong` by its id alone, unread, for as long as either
    /// answers true.
    Error ScanBounded(DBRecordId first, const std::function<bool(DBRecordId, std::string_view image)>& visit,
                      const std::function<bool(DBRecordId)>& visitLong);
    /// For a row too long to read whole: what Recover does to any row, a piece at a time.
    Error RecoverLongRow(DBRecordId id, Repairs& repairs);
    Error InsertRows(std::span<const Change> rows);
    /// Rows of one kind, a statement of so many at a time: `appended` ones are new and follow the table's last row
    /// one by one, and their ids are left to SQLite, which then gives them the same with no search for their place.
    Error InsertRun(std::span<const Change> rows, bool appended);
    Error StoreIds(const DBRidList& added, const DBRidList& removed);
    Error StoreIdBlock(DBRecordId block);
    void NoteChange(bool membership);

    SqlDatabase& mDatabase;
    const uint64_t mTable;
    const Locale mLocale;
    const std::string mName;
    const std::string mSelect;
    std::string mInsertOne;
    std::string mInsertMany;
    std::string mAppendOne;
    std::string mAppendMany;

    /// The database's count of rollbacks when the state below was read.
    std::optional<uint64_t> mLoadedAt;
    Error mStatus;
    bool mExists = false;
    DBRidList mIds;
    uint64_t mNextId = 1;
    /// Those of the file, and those of the run.
    std::vector<FieldIndex> mIndexes;
    /// Made with other keys than this program's, and dropped by the next write.
    std::vector<FieldIndex> mOutdatedIndexes;
    Signatures mSignatures;

    std::map<FieldId, Serial> mSerials;
    std::shared_ptr<const MadeFields> mMadeFields;
    std::vector<TableView*> mViews;
    std::atomic<uint64_t> mVersion = 1;
    std::atomic<uint64_t> mMembershipVersion = 1;
    std::atomic<uint64_t> mDataVersion = 1;
};

}  // namespace Zelto
