/*
 * Carries changes of the schema, and the repair of a file, over to the stored rows, through one
 * shared TableStore for each table. Around a commit to the catalogs the order counts:
 * KeepValuesOfCalculations must run while the catalogs still show the old definitions, and
 * ApplyChanges once they show the new ones, since it tells a deleted field by its absence. Recover
 * works on its own, table by table.
 */
#include "datacore/records/storage/RecordStore.h"

#include <algorithm>
#include <set>

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBLibraryRecoverer.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/records/table/TableView.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"
#include "strings/records.h"
#include "strings/storage.h"

namespace Zelto {
namespace {

// Tested by prefix, so that a change in the field catalog of a single table counts as well.
// Changes in other catalogs leave the schema version as it is.
bool ConcernsRecords(const DBCatalogChange& change) {
    constexpr HBAbstractKey kCatalogs[] = {KTableDefs,    KFieldDefs,     KTableAliasDefs, KRelations,
                                           KFunctionDefs, KPrivilegeDefs, KFileReferences};
    return std::ranges::any_of(kCatalogs, [&](const HBAbstractKey& path) { return change.catalog.StartsWith(path); });
}

Error CountLibraryReferences(TableStore& rows, DBLibraryRecoverer& recoverer) {
    // Only collects in the recoverer; Recover applies the sums once the whole table has been
    // counted.
    return rows.ForEachLibraryKey([&](const HBAbstractKey& key) { recoverer.AddReference(key); });
}

/// The field's name, or its number when it has none.
unistring FieldName(const DBFileUser& user, const HBAbstractKey& table, FieldId id) {
    const DBField field(user, table, HBAbstractKey::FromSerial(id));
    const unistring name = field.Exists() ? field.GetName() : unistring();
    return name.empty() ? unistring::FromUTF8(std::to_string(id)) : name;
}

}  // namespace

RecordStore& RecordStore::Of(const DBFileUser& user) { return user.GetFile()->GetPart<RecordStore>(); }

std::shared_ptr<TableStore> RecordStore::GetTable(const DBFileUser& user, const HBAbstractKey& table) {
    // Held over both the lookup and the creation, so that two threads asking for the same table
    // get the same store. The store is made with the locale of the first user who asks.
    const auto guard = mFile.GetDatabase().Lock();
    std::shared_ptr<TableStore>& store = mTables[table];
    if (!store) store = std::make_shared<TableStore>(mFile.GetDatabase(), table.GetSerialKeyValue(), user.GetLocale());
    return store;
}

Error RecordStore::KeepValuesOfCalculations(DBFileUser& user, const ChangeSet& rows,
                                            std::span<const DBCatalogChange> changes) {
    std::map<HBAbstractKey, std::vector<FieldId>> leaving;
    for (const DBCatalogChange& change : changes) {
        if (change.kind != DBCatalogChange::Kind::kChanged || change.member.empty()) continue;
        if (!change.catalog.StartsWith(KFieldDefs)) continue;
        const HBAbstractKey table = change.catalog.GetLastSubKey();
        const DBField field(user, table, change.member);
        if (!field.Exists() || !field.GetFieldDefinition().IsCalculated()) continue;
        // `field` shows the definition before the commit and `rows` the one after it. A
        // calculation that becomes a normal field is taken; one that only gets another formula is
        // not.
        const std::optional<DBField::Definition> changed = field.GetFieldDefinitionIn(rows);
        if (!changed || !changed->IsNormal()) continue;
        leaving[table].push_back(static_cast<FieldId>(change.member.GetSerialKeyValue()));
    }
    // Grouped by table, so that three fields of one table take one call of StoreCalculated and not
    // three.
    for (const auto& [table, fields] : leaving) {
        if (Error error = DBTableMgr::Of(user).GetTableProxy(table).GetView().StoreCalculated(fields)) return error;
    }
    return {};
}

Error RecordStore::ApplyChanges(DBFileUser& user, std::span<const DBCatalogChange> changes) {
    if (std::ranges::none_of(changes, ConcernsRecords)) return {};
    ++mSchemaVersion;
    RecordEpoch::NoteDefinitionChange();
    std::map<HBAbstractKey, std::vector<HBAbstractKey>> changedFields;
    for (const DBCatalogChange& change : changes) {
        // A new table or field has no stored rows, cells or indexes to drop.
        if (change.member.empty() || change.kind == DBCatalogChange::Kind::kCreated) continue;
        if (change.catalog.StartsWith(KFieldDefs))
            changedFields[change.catalog.GetLastSubKey()].push_back(change.member);
        // The exact catalog and not a prefix, because `member` is used as the key of a table
        // below.
        if (change.catalog != KTableDefs || change.kind != DBCatalogChange::Kind::kDeleted) continue;
        if (Error error = GetTable(user, change.member)->Drop()) return error;
    }
    for (const auto& [table, fields] : changedFields) {
        if (Error error = ApplyFieldChanges(user, table, fields)) return error;
    }
    return {};
}

Error RecordStore::ApplyFieldChanges(DBFileUser& user, const HBAbstractKey& table,
                                     std::span<const HBAbstractKey> fields) {
    const std::shared_ptr<TableStore> store = GetTable(user, table);
    std::set<FieldId> deleted;
    for (const HBAbstractKey& key : fields) {
        const DBField field(user, table, key);
        const auto id = static_cast<FieldId>(key.GetSerialKeyValue());
        if (!field.Exists()) deleted.insert(id);
        // A field that still exists but may no longer be indexed loses its indexes here and keeps
        // its cells.
        if (FieldPlan::AllowsIndex(field.GetFieldDefinition())) continue;
        if (Error error = store->DropIndexes(id)) return error;
    }
    // Only a deletion touches the rows, so other changes of a field are spared the pass over the
    // table.
    if (deleted.empty()) return {};
    const auto isDeleted = [&](const RowImage::Cell& cell) { return deleted.contains(cell.field); };
    // The globals lie in an image of their own, which the pass over the rows below does not take
    // in.
    const std::string globals = store->ReadGlobals();
    if (Error error = globals.empty() ? Error() : store->WriteGlobals(RowImage::Without(globals, isDeleted)))
        return error;
    return store->RewriteUncopied(user.GetLibraryCatalog(table),
                                  [&](DBRecordId, std::string_view image, std::string& kept) {
                                      kept = RowImage::Without(image, isDeleted);
                                      // Comparing lengths is enough: a cell has a tag, a size and
                                      // at least one byte, so taking one out shortens the image by
                                      // three bytes or more.
                                      return kept.size() != image.size();
                                  });
}

void RecordStore::Recover(DBFileUser& user, Task& task, RecoverInfo& info) {
    for (const HBAbstractKey& table : user.GetTableCatalog().GetMemberKeys()) {
        const unistring name = user.GetTableCatalog().GetMemberName(table);
        const std::shared_ptr<TableStore> store = GetTable(user, table);
        // One transaction for each table, so that a table that fails is logged and skipped while
        // the others are still recovered.
        SqlTransaction transaction(mFile.GetDatabase());
        TableStore::Repairs repairs;
        Error error = transaction.GetError();
        if (!error) error = store->Recover(user.GetLibraryCatalog(table), repairs);
        if (!error && info.Has(RecoverInfo::kCountLibraryReferences)) {
            DBLibraryRecoverer recoverer(user, table, task, info);
            error = CountLibraryReferences(*store, recoverer);
            // Applied only after a full count, since the sums of a count that broke off would be
            // too low.
            if (!error) recoverer.ApplyReferenceCountDeltas();
        }
        if (!error) error = transaction.Commit();
        if (error) {
            info.logger.Log(StringId::kRecoveryRecordsSkipped, error.GetNumber(), name);
            continue;
        }
        // Reported only after the commit, so that the totals tell of repairs that were really
        // written.
        if (repairs.repairedRows > 0) {
            info.repairedCount += repairs.repairedRows;
            info.logger.Log(StringId::kRecoveryRecordsRepaired, 0, name,
                            FormatCount(StringId::kRecordCount, repairs.repairedRows));
        }
        if (repairs.droppedRows > 0) {
            // Dropped rows count as one lost range for the table, however many they are, and each
            // value passed over counts as one more: 40 dropped rows and 2 such values add 3.
            ++info.lostRanges;
            info.logger.Log(StringId::kRecoveryRecordsDropped, Error::kFileDamaged, name,
                            FormatCount(StringId::kRowCount, repairs.droppedRows));
        }
        for (const auto& [record, field] : repairs.passedOver) {
            ++info.lostRanges;
            info.logger.Log(StringId::kRecoveryValueTooLong, Error::kFileDamaged, name, FieldName(user, table, field),
                            unistring::FromUTF8(std::to_string(record)));
        }
    }
}

}  // namespace Zelto
