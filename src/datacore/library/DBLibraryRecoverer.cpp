/*
 * Compares the references found during a recovery with the counts that a library stores, and
 * corrects the latter. `AddReference` must have been called for the references of records and
 * layouts before `ApplyReferenceCountDeltas` runs, or their items look unused. That step fills the
 * list of stranded objects, which `MoveStrandedObjects` then empties into records.
 */
#include "datacore/library/DBLibraryRecoverer.h"

#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/library/DBPersistentStore.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"

namespace Zelto {

DBLibraryRecoverer::DBLibraryRecoverer(const DBFileUser& file, const HBAbstractKey& table, Task& task,
                                       RecoverInfo& info)
    : mLibrary(file.GetLibraryCatalog(table)), mTask(task), mInfo(info) {}

void DBLibraryRecoverer::ApplyReferenceCountDeltas(const DBLibraryMemberChecker* checker) {
    // A copy, so that the persistent values added below do not stay in `mCounts`.
    std::map<HBAbstractKey, int64_t> counts = mCounts;
    if (mLibrary.GetTableKey() == KUnknown) {
        DBPStoreCatalog& store = mLibrary.GetFileUser().GetPStoreCatalog();
        for (const HBAbstractKey& key : store.GetMemberKeys()) ++counts[DBPersistentStore(store, key).GetLibraryKey()];
    }

    for (const HBAbstractKey& key : mLibrary.GetMemberKeys()) {
        if (!mTask.Continue()) return;
        DBLibraryMember item(mLibrary, key);
        if (const int64_t count = counts[key]; count > 0) {
            if (count != item.GetReferenceCount()) ++mInfo.repairedCount;
            // With 3 references found and 5 stored, the difference is -2.
            item.AdjustReferenceCount(count - item.GetReferenceCount());
        } else if (!item.IsGlyph()) {
            mInfo.strandedObjects.push_back({mLibrary.GetTableKey(), key});
        } else if (checker && !checker->IsCustomGlyph(item) && !item.Delete()) {
            ++mInfo.repairedCount;
        }
    }
}

Error DBLibraryRecoverer::MoveStrandedObjects() {
    const DBFileUser& file = mLibrary.GetFileUser();
    const HBAbstractKey& table = mInfo.strandedTableKey;
    DBRecordCursor records(file, table);
    // An unreadable item is skipped and leaves the list; after an error the current one stays
    // listed.
    for (auto& stranded = mInfo.strandedObjects; !stranded.empty(); stranded.pop_back()) {
        if (!mTask.Continue()) return Error::kUserCanceled;
        DBLibraryMember item(file.GetLibraryCatalog(stranded.back().table), stranded.back().key);
        DBBinaryData binary;
        if (item.Get(binary)) continue;
        DBData content(file);
        content.SetBinaryData(binary);
        DBData description = DBData::FromText(binary.GetFileName().GetName(), file.GetLocale());

        DBTransaction transaction(true);
        if (Error error = records.Create(transaction)) return error;
        if (Error error = records.PutData(transaction, content, {table, mInfo.strandedObjectFieldKey})) return error;
        if (Error error = records.PutData(transaction, description, {table, mInfo.strandedTextFieldKey})) return error;
        if (Error error = transaction.Commit(nullptr, false)) return error;
        // Only after the commit, so that a failure before it leaves the content in the library.
        if (Error error = item.Delete()) return error;
        ++mInfo.repairedCount;
    }
    return {};
}

}  // namespace Zelto
