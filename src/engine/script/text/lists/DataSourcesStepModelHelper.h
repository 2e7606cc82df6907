#pragma once

#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

class DBCatalogItemList;
class DBFileUser;
class ScriptStep;

/// The data sources of a step's file, for the editor's list of the steps that open or close one. Names and keys are
/// parallel, in the catalog's order. The step and the list must outlive it. Not thread-safe.
class DataSourcesStepModelHelper {
public:
    DataSourcesStepModelHelper(ScriptStep* step, DBCatalogItemList& list);

    /// Reads the data sources again.
    void RebuildDataSourcesList();

    ScriptStep* GetStep() const { return mStep; }
    DBCatalogItemList& GetList() const { return mList; }
    const std::vector<unistring>& GetNames() const { return mNames; }
    const std::vector<HBAbstractKey>& GetKeys() const { return mKeys; }

private:
    ScriptStep* mStep;
    DBCatalogItemList& mList;
    DBFileUser& mFile;
    std::vector<unistring> mNames;
    std::vector<HBAbstractKey> mKeys;
};

}  // namespace Zelto
