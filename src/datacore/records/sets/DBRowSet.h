#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "basekit/core/Error.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

class DBCursor;
class DBField;
class DBFileUser;
class DBTableProxy;
class RowSequence;

/// Rows of one table occurrence, in an order: records or find requests. Always held by shared pointer, and shared by
/// any number of cursors on any threads. Its file user must outlive every use but its destruction.
class DBRowSet : public std::enable_shared_from_this<DBRowSet> {
public:
    /// The numbers are what Get(SortState) answers.
    enum class RowOrder : uint8_t { kUnsorted = 0, kSorted = 1, kPartlySorted = 2 };

    DBRowSet(const DBRowSet&) = delete;
    DBRowSet& operator=(const DBRowSet&) = delete;
    virtual ~DBRowSet();

    /// The file to which the occurrence belongs; the table may lie in another.
    DBFileUser& GetFileUser() const { return mFile; }
    const HBAbstractKey& GetTableKey() const { return mTableKey; }
    DBTableProxy& GetTableProxy() const { return *mProxy; }
    /// Why the set cannot be used; it is empty then.
    virtual Error GetStatus() const;
    /// The outcome of the last operation that filled or sorted the set, apart from finds that had no match.
    Error GetLastError() const;

    /// A cursor of the set's own kind, before the first row.
    virtual std::unique_ptr<DBCursor> MakeCursor() = 0;

    int64_t GetRowCount() const;
    bool IsEmpty() const { return GetRowCount() == 0; }
    bool Contains(const HBAbstractKey& row) const;
    /// A copy, which is cheap.
    DBRidList GetRidList() const;
    /// In the order of the rows.
    std::vector<DBRecordId> GetOrderedIds() const;

    // Order

    /// Makes `spec` the set's order. With `sort` false it is only remembered, and the rows are in creation order. Rows
    /// that compare equal keep their creation order. Fails as DBSortSpec::Validate does, or with kUserCanceled, and
    /// then changes nothing. Sorting is always done here and at once, whatever the last two arguments.
    virtual Error Sort(const DBSortSpec& spec, bool sort = true, bool hostMaySort = true, bool now = true);
    /// Back to creation order. The sort order stays remembered unless `forgetSpec` is set.
    void ClearOrder(bool forgetSpec = false);
    DBSortSpec GetSortSpec() const;
    RowOrder GetRowOrder() const;
    bool IsSorted() const { return GetRowOrder() == RowOrder::kSorted; }
    /// kUnsorted is ClearOrder; the others relabel a set that has an order, and move no row.
    void SetRowOrder(RowOrder order);

    /// Notes a change notice; any table's will do. No record stands for all, and no field for any. Rows move only in
    /// UpdateOrder, which tells whether the set is to be shown anew.
    void AdjustOrder(uint32_t change, const DBTableProxy& table, const HBAbstractKey* record, const DBField* field);
    void AdjustOrder(uint32_t change, const DBTableProxy& table, const DBRidList& records, const DBField* field);
    virtual bool UpdateOrder() { return false; }

    // Stored lists: the node (table key, KList, list key) of the user's temporary tree.

    /// A set that was made without a key gets a new one.
    HBAbstractKey GetListKey();
    /// A kept set is written to its list by Flush and when it goes, and Create with its key gives it back.
    void SetKeep(bool keep = true);
    void Flush();
    /// The row at which a window comes back to the set; KBegin at first.
    HBAbstractKey GetDefaultRowKey() const;
    void SetDefaultRowKey(const HBAbstractKey& row);

protected:
    using Guard = std::unique_lock<std::recursive_mutex>;

    DBRowSet(DBFileUser& file, const HBAbstractKey& table);

    /// Locks the set and brings its rows up to date.
    Guard Access() const;
    /// Takes on what was created and deleted since the last call. The set is locked.
    virtual void CatchUp() const {}
    RowSequence& Rows() const { return *mRows; }
    Error NoteError(const Error& error);

    /// The set that is open on a list, or null.
    static std::shared_ptr<DBRowSet> FindOpenList(const DBFileUser& file, const HBAbstractKey& table,
                                                  const HBAbstractKey& listKey);
    /// Makes this the set of a list, and reads that if it is stored.
    void OpenList(const HBAbstractKey& listKey);
    virtual void WriteList(HBPosition& list) const;
    virtual void ReadList(const HBPosition& list);

    /// The set's lock is that of its table's rows, the database's where there is one: a set catches up with the rows
    /// and reads them under its lock, and an import holds the database while its window walks its set, so that two
    /// locks would be taken in both orders, and threads that share a set and the file would wait for each other.
    const std::shared_ptr<std::recursive_mutex> mLock;
    std::recursive_mutex& mMutex;

private:
    friend class DBCursor;
    friend class DBResultSet;
    friend class SetSummaries;

    DBFileUser& mFile;
    const HBAbstractKey mTableKey;
    const std::shared_ptr<DBTableProxy> mProxy;
    const std::unique_ptr<RowSequence> mRows;
    Error mLastError;
    HBAbstractKey mListKey;
    HBPosition mList;
    HBAbstractKey mDefaultRow = KBegin;
    bool mKeep = false;
};

}  // namespace Zelto
