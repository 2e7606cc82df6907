#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <span>

#include "basekit/core/Error.h"
#include "datacore/file/DBCatalogChange.h"

namespace Zelto {

class ChangeSet;
class DBFile;
class DBFileUser;
class TableStore;
class Task;
struct RecoverInfo;

/// The records of one open file. Thread-safe.
class RecordStore {
public:
    /// For a user that has a file.
    static RecordStore& Of(const DBFileUser& user);
    explicit RecordStore(DBFile& file) : mFile(file) {}

    /// For any key of a base table, whether or not that exists. `user` tells the file's locale.
    std::shared_ptr<TableStore> GetTable(const DBFileUser& user, const HBAbstractKey& table);

    /// Goes up with every commit to the tables, fields, occurrences, relationships, functions or privilege sets. Read
    /// under the database's lock, it belongs to what the catalogs show.
    uint64_t GetSchemaVersion() const { return mSchemaVersion; }

    /// Before a commit to the catalogs writes `rows`, inside its transaction: each calculation that it turns into a
    /// normal field keeps, in its cells, the values that its formula gives now, whether or not they were stored yet,
    /// so that the field starts with them.
    Error KeepValuesOfCalculations(DBFileUser& user, const ChangeSet& rows, std::span<const DBCatalogChange> changes);
    /// Drops the rows, cells and indexes of what a commit to the catalogs has deleted, inside its transaction.
    Error ApplyChanges(DBFileUser& user, std::span<const DBCatalogChange> changes);
    /// Repairs the tables of a file that was copied row by row, and counts the references to their libraries.
    void Recover(DBFileUser& user, Task& task, RecoverInfo& info);

private:
    Error ApplyFieldChanges(DBFileUser& user, const HBAbstractKey& table, std::span<const HBAbstractKey> fields);

    DBFile& mFile;
    std::map<HBAbstractKey, std::shared_ptr<TableStore>> mTables;
    std::atomic<uint64_t> mSchemaVersion = 1;
};

}  // namespace Zelto
