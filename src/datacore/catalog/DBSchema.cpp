/*
 * Buffers schema changes in two layers: a stage for each catalog path asked for, and below them
 * the schema's own stage, opened at construction. Commit runs through the catalogs first, then
 * flushes the catalog stages down into the schema's stage, and last passes that stage's content to
 * the file as one batch. Abort empties both layers.
 */
#include "datacore/catalog/DBSchema.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBStage.h"
#include "datacore/file/DBFileUser.h"

#include <algorithm>

namespace Zelto {

DBSchema::DBSchema(DBFileUser& file)
    : mFileUser(file), mStage(std::make_shared<DBStage>(file, DBStage::Holds::kEverything)) {
    mStage->Open();
}

DBSchema::~DBSchema() {
    mCatalogs.Clear();
    for (const auto& [path, stage] : mCatalogStages) stage->Close();
    // It stays open, so that a member which outlives the schema cannot commit to the file through it.
    mStage->Close();
    mStage->Open();
}

std::shared_ptr<DBStage> DBSchema::GetCatalogStage(const HBAbstractKey& path) {
    std::shared_ptr<DBStage>& stage = mCatalogStages[path];
    // A new stage is not open yet, so until it is opened, batches given to it pass straight down
    // to the schema's stage.
    if (!stage) stage = std::make_shared<DBStage>(mStage);
    return stage;
}

DBError DBSchema::Open() {
    if (!mFileUser.IsOpen()) return Error::kFileNotOpen;
    return mFileUser.IsReadOnly() ? Error::kNoPrivilege : Error::kNone;
}

DBError DBSchema::Commit(InteractiveErrorHandler* handler) {
    for (DBCatalog* catalog : mCatalogs.GetAll()) {
        if (Error error = catalog->Commit(false, handler)) return error;
    }
    // What is still open was opened through an object that the schema does not keep.
    for (const auto& [path, stage] : mCatalogStages) {
        // KNull reports the catalog itself as changed; Flush ignores this entry when the stage has
        // nothing pending.
        const DBCatalogChange change{path, KNull};
        if (Error error = stage->Flush({&change, 1})) return error;
        stage->Close();
    }
    return mStage->Flush();
}

void DBSchema::Abort() {
    for (DBCatalog* catalog : mCatalogs.GetAll()) catalog->Abort();
    for (const auto& [path, stage] : mCatalogStages) stage->Close();
    mStage->Close();
    mStage->Open();
    // This comes last, since data cached earlier may stem from the changes just dropped.
    for (DBCatalog* catalog : mCatalogs.GetAll()) catalog->ClearCachedData();
}

bool DBSchema::HasChanges() const {
    return mStage->HasChanges() ||
           std::ranges::any_of(mCatalogStages, [](const auto& entry) { return entry.second->HasChanges(); });
}

}  // namespace Zelto
