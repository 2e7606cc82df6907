#include "datacore/library/DBLibraryRecoverer.h"

#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/library/DBPersistentStore.h"

namespace Zelto {

DBLibraryRecoverer::DBLibraryRecoverer(const DBFileUser& file, const HBAbstractKey& table, Task& task,
                                       RecoverInfo& info)
    : mLibrary(file.GetLibraryCatalog(table)), mTask(task), mInfo(info) {}

void DBLibraryRecoverer::ApplyReferenceCountDeltas(const DBLibraryMemberChecker* checker) {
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
            item.AdjustReferenceCount(count - item.GetReferenceCount());
        } else if (!item.IsGlyph()) {
            mInfo.strandedObjects.push_back({mLibrary.GetTableKey(), key});
        } else if (checker && !checker->IsCustomGlyph(item) && !item.Delete()) {
            ++mInfo.repairedCount;
        }
    }
}

// TODO(records): MoveStrandedObjects

}  // namespace Zelto
