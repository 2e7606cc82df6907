#pragma once

#include "engine/runtime/frames/StepCache.h"
#include "engine/script/TFScript.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zelto {

class TFFileUser;

/// A script with its steps in memory, shared by the frames that run it. Later edits of the script do not change the
/// list of steps. It keeps its file user alive.
class LoadedScript {
public:
    LoadedScript(TFScriptCatalog& catalog, const HBAbstractKey& key);

    TFFileUser& GetFileUser() const { return *mFile; }
    TFScript& GetScript() { return mScript; }
    bool RunsWithFullAccess() const { return mRunsWithFullAccess; }
    /// Before the first step.
    const ScriptStepListIter& GetSteps() const { return mSteps; }
    /// `index` must be that of a step.
    StepCache& GetCache(int index) { return mCaches[index]; }
    /// False once a script of the file has been changed.
    bool IsCurrent() const { return mVersion == GetCatalogVersion(); }
    /// Why the script cannot run, when its blocks do not nest: the jumps of its steps would lead anywhere.
    const Error& GetBlocksError() const { return mBlocks; }

private:
    uint64_t GetCatalogVersion() const;

    const std::shared_ptr<TFFileUser> mFile;
    const uint64_t mVersion;
    TFScript mScript;
    const bool mRunsWithFullAccess;
    ScriptStepListIter mSteps;
    std::vector<StepCache> mCaches;
    Error mBlocks;
};

}  // namespace Zelto
