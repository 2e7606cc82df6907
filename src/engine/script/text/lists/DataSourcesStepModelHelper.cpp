/*
 * Copies the names and keys of a file's data sources into two lists for display; both stay empty
 * until RebuildDataSourcesList is called.
 */
#include "engine/script/text/lists/DataSourcesStepModelHelper.h"

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"

namespace Zelto {

DataSourcesStepModelHelper::DataSourcesStepModelHelper(ScriptStep* step, DBCatalogItemList& list)
    : mStep(step), mList(list), mFile(list.GetFileUser()) {}

void DataSourcesStepModelHelper::RebuildDataSourcesList() {
    // Both lists are cleared and filled together, so an index into one fits the other.
    mNames.clear();
    mKeys.clear();
    const DBFileRefCatalog& sources = mFile.GetFileRefCatalog();
    for (const HBAbstractKey& key : sources.GetMemberKeys()) {
        mNames.push_back(sources.GetMemberName(key));
        mKeys.push_back(key);
    }
}

}  // namespace Zelto
