#pragma once

#include <memory>

#include "datacore/file/DBFileUser.h"

namespace Zelto {

class TFCustomMenuCatalog;
class TFCustomMenuSetCatalog;
class TFLayoutCatalog;
class TFScriptCatalog;
class TFThemeCatalog;

/// One database file as a session of the engine has it open: what the storage layer knows of it, and its layouts,
/// scripts, themes and menus.
// TODO(session): windows, state flags, notices, idle work and the hooks of formulas
class TFFileUser : public DBFileUser {
public:
    static std::shared_ptr<TFFileUser> Create(DBSession& session, DBFile* file, HBFile* temporary);

    // Each catalog is made on first use and lives as long as the file user.
    TFLayoutCatalog& GetLayoutCatalog() const;  // TODO(layout): body
    TFThemeCatalog& GetThemeCatalog() const;    // TODO(theme): body
    TFScriptCatalog& GetScriptCatalog() const;
    TFCustomMenuCatalog& GetMenuCatalog() const;
    TFCustomMenuSetCatalog& GetMenuSetCatalog() const;

    /// The menu set of layouts that name none.
    HBAbstractKey GetDefaultMenuSetKey() const;
    /// Replaces the stored default for this user alone; KUnknown returns to it.
    void SetDefaultMenuSetOverride(const HBAbstractKey& key) { mDefaultMenuSetOverride = key; }

protected:
    TFFileUser(DBSession& session, DBFile* file, HBFile* temporary);
    ~TFFileUser() override;

    void WriteCatalogDefaults() override;

private:
    HBAbstractKey mDefaultMenuSetOverride = KUnknown;
};

}  // namespace Zelto
