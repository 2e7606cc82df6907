#pragma once

#include "datacore/catalog/DBCatalogSet.h"
#include "datacore/store/DBError.h"

#include <map>
#include <memory>

namespace Zelto {

class DBFieldCatalog;
class DBFileUser;
class DBRelationCatalog;
class DBStage;
class DBTableAliasCatalog;
class DBTableCatalog;
class InteractiveErrorHandler;

/// Stages changes to tables, fields, table occurrences and relationships, and commits them together. Its catalogs show
/// what is staged over what the file holds at that moment. It takes no lock until something is opened through it, and
/// several schemas of one user do not lock each other out. For one thread at a time.
class DBSchema {
public:
    /// The user must outlive the schema.
    explicit DBSchema(DBFileUser& file);
    DBSchema(const DBSchema&) = delete;
    DBSchema& operator=(const DBSchema&) = delete;
    /// Drops what is staged.
    ~DBSchema();

    DBFileUser& GetFileUser() const { return mFileUser; }

    /// Tells whether the file can be changed at all: kNoPrivilege when not. The schema works without it.
    DBError Open();
    /// Commits the open catalogs and writes all that is staged, whole or not at all. After a failure it is still
    /// staged.
    DBError Commit(InteractiveErrorHandler* handler = nullptr);
    /// Closes the catalogs and drops all that is staged.
    void Abort();
    bool HasChanges() const;

    DBTableCatalog& GetTableCatalog();
    DBTableAliasCatalog& GetTableAliasCatalog();
    DBRelationCatalog& GetRelationCatalog();
    /// As DBFileUser::GetFieldCatalog. Another file's fields are not staged.
    DBFieldCatalog& GetFieldCatalog(const HBAbstractKey& table);

    /// The schema's own object for the catalog at `path`, made on first use from the schema and `arguments` and kept.
    template <class Catalog, class... Arguments>
    Catalog& GetCatalog(const HBAbstractKey& path, const Arguments&... arguments) {
        return mCatalogs.Get<Catalog>(path, *this, arguments...);
    }

private:
    friend class DBCatalog;

    /// All objects for one catalog of the schema share its stage.
    std::shared_ptr<DBStage> GetCatalogStage(const HBAbstractKey& path);

    DBFileUser& mFileUser;
    std::shared_ptr<DBStage> mStage;
    std::map<HBAbstractKey, std::shared_ptr<DBStage>> mCatalogStages;
    DBCatalogSet mCatalogs;
};

}  // namespace Zelto
