#include "engine/runtime/frames/LoadedScript.h"

#include "datacore/file/DBFile.h"
#include "engine/script/ScanScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

LoadedScript::LoadedScript(TFScriptCatalog& catalog, const HBAbstractKey& key)
    : mFile(static_cast<TFFileUser&>(catalog.GetFileUser()).GetShared()),
      mVersion(GetCatalogVersion()),
      mScript(catalog, key),
      mRunsWithFullAccess(mScript.RunsWithFullAccess()),
      mSteps(mScript),
      mCaches(mSteps.GetCount()) {
    mSteps->SetAllowNotifications(false);
    // The stored jumps are only as good as whatever wrote the script. This changes the copy in memory alone.
    mBlocks = CheckScriptBlocks(mSteps);
}

uint64_t LoadedScript::GetCatalogVersion() const {
    const DBFile* file = mFile->GetFile();
    return file ? file->GetVersion(KScriptDefs) : 0;
}

}  // namespace Zelto
