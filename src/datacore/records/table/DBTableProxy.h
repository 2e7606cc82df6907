#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "basekit/core/Error.h"
#include "datacore/records/table/DBDataChange.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/security/DBAccess.h"

namespace Zelto {

class DBDataSource;
class DBField;
class DBFieldCatalog;
class DBFileUser;
class TableView;

/// One base table as one file user sees it: what is committed, under what that user's transactions have pending.
/// DBFileUser::GetTableProxy gives the same object for every occurrence of the table, so proxies compare by address.
/// Thread-safe.
class DBTableProxy : public std::enable_shared_from_this<DBTableProxy> {
public:
    /// The windows that show the table, each with the occurrence through which it does.
    class TableReferenceList {
    public:
        /// A pair that is there already is not added again.
        void Add(void* window, const HBAbstractKey& occurrence);
        /// With all its occurrences.
        void Remove(const void* window);
        bool IsEmpty() const;
        /// `visit` may add and remove; a window that was removed meanwhile is passed over.
        void ForEach(const std::function<void(void* window, const HBAbstractKey& occurrence)>& visit) const;

    private:
        mutable std::mutex mMutex;
        std::vector<std::pair<void*, HBAbstractKey>> mReferences;
    };

    /// For DBFileUser::ResetTableProxy.
    DBTableProxy(DBFileUser& file, const HBAbstractKey& table);
    virtual ~DBTableProxy();

    /// The user of the file that holds the table.
    DBFileUser& GetFileUser() const { return mFile; }
    /// KUnknown for the proxy of an occurrence that leads to no table.
    const HBAbstractKey& GetTableKey() const { return mTableKey; }
    DBFieldCatalog& GetFieldCatalog() const;
    /// Why the table cannot be used: kTableMissing, the error of opening its file, kDataSourceMissing, kFileClosing.
    Error GetStatus() const;

    /// Both include the records that the user has created or deleted and not committed yet.
    int64_t GetRowCount() const;
    DBRidList GetMasterRecList() const;

    bool IsReadOnly() const;
    /// What the signed-in account may do in the table.
    DBAccess GetTableAccess() const;
    /// Has the rights, and all else that was learnt from the catalogs, read again.
    void ClearCachedAccess();
    /// Whether deleting a record can delete no other, through any occurrence in an open file.
    bool DoesNotHaveCascadeDeleteInAnyAlias() const;

    /// Always null: the rows of outside data sources are not served as records, as GetStatus tells of their tables.
    DBDataSource* GetForeignDataSource() const { return nullptr; }
    bool IsOrvandelTable() const;

    /// Notes the row that is being entered. The one entered before it becomes the last visited; KUnknown for none.
    void SetNextVisitedRow(const HBAbstractKey& row);
    HBAbstractKey GetLastVisitedRow() const;

    /// Makes the user's values of the global fields those with which the file opens from now on.
    Error UploadGlobalRecord();
    /// Writes the table's kept sets into the temporary trees of their users.
    void FlushRecordSetsToDisk();

    TableReferenceList& GetTableReferenceList() { return mReferences; }
    /// Calls the user's OnDataChange at once.
    void NotifyDataChange(uint32_t change, const HBAbstractKey* record = nullptr, const DBField* field = nullptr);
    /// Delivers the notices that wait for this table: those of other sessions and of temporary transactions.
    void ProcessNotifications();

    /// For the record layer.
    TableView& GetView() const { return *mView; }

private:
    DBFileUser& mFile;
    const HBAbstractKey mTableKey;
    TableReferenceList mReferences;
    std::unique_ptr<TableView> mView;
};

}  // namespace Zelto
