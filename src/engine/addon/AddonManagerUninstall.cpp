// Uninstalling and renaming add-ons, and the lock tests that come before.

#include "basekit/core/ScopedSetter.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/addon/AddonManager.h"
#include "engine/addon/AddonStorageAccess.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_DirectorInterface.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

using Component = DynamicTemplateXML_DirectorInterface::Component;
using Flags = IAddonManager::DatabaseComponentFlags;

/// Where a catalog of the mask lives, and what an uninstallation does with it.
enum class Removal : uint8_t {
    kNone,         ///< Tested for locks only.
    kByOwner,      ///< Its own members, committed by itself.
    kSchemaOwned,  ///< Its own members, committed with the schema.
    kOccurrences,  ///< As kSchemaOwned, then the notes of the relationship graph.
    kLayouts,      ///< Layouts, and objects of the other layouts.
};

// One row ties a bit of the caller's mask to a catalog and to the way its members are removed. A
// bit may have several rows: kCustomMenus has one for menu sets and one for menus, so setting it
// covers both.
struct MaskedCatalog {
    Flags bit;
    Removal removal;
    // Gets the catalog from the file or from the schema passed in. Tables, relationships and table
    // occurrences come from the schema, so their rows must use kSchemaOwned or kOccurrences: their
    // deletions then wait for the commit of that same DBSchema. The rows that take their catalog
    // from the file commit on their own or are just tested.
    DBCatalog& (*catalog)(TFFileUser& file, DBSchema& schema);
};

/// In the order of the lock test; an uninstallation takes those that it removes from, in the same order.
const MaskedCatalog kMaskedCatalogs[] = {
    {Component::kExternalDataSources, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetFileRefCatalog(); }},
    {Component::kBaseDirectories, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetBaseDirectoryCatalog(); }},
    {Component::kThemes, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetThemeCatalog(); }},
    {Component::kTablesAndFields, Removal::kSchemaOwned,
     [](TFFileUser&, DBSchema& schema) -> DBCatalog& { return schema.GetTableCatalog(); }},
    {Component::kRelationships, Removal::kSchemaOwned,
     [](TFFileUser&, DBSchema& schema) -> DBCatalog& { return schema.GetRelationCatalog(); }},
    {Component::kTableOccurrences, Removal::kOccurrences,
     [](TFFileUser&, DBSchema& schema) -> DBCatalog& { return schema.GetTableAliasCatalog(); }},
    {Component::kValueLists, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetValueListCatalog(); }},
    {Component::kLayouts, Removal::kLayouts,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetLayoutCatalog(); }},
    {Component::kScripts, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetScriptCatalog(); }},
    {Component::kCustomMenus, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetMenuSetCatalog(); }},
    {Component::kCustomMenus, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetMenuCatalog(); }},
    {Component::kFileAccess, Removal::kNone,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetAuthFileCatalog(); }},
    {Component::kExtendedPrivileges, Removal::kNone,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetPrivilegeExtensionsCatalog(); }},
    {Component::kPrivilegeSets, Removal::kNone,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetPrivilegesCatalog(); }},
    {Component::kAccounts, Removal::kNone,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetUserAccountCatalog(); }},
    {Component::kCustomFunctions, Removal::kByOwner,
     [](TFFileUser& file, DBSchema&) -> DBCatalog& { return file.GetFunctionCatalog(); }},
};

/// Another user's hold on a layout or the layouts, which one more try may find released.
bool IsPassingLock(const Error& error) { return error == Error::kLayoutLocked || error == Error::kLockConflict; }

}  // namespace

// The lock tests

bool IAddonManager::IsSchemaLocked(DBCatalog& catalog) {
    // A catalog that is open already counts as locked, whoever opened it. This also keeps the
    // Abort below from closing an opening that was not made here.
    if (catalog.IsOpen()) return true;
    // The lock is tested by taking it: an error from Open means locked, and a successful opening
    // is given up at once, since nothing was changed.
    if (catalog.Open(false)) return true;
    catalog.Abort();
    return false;
}

// Tells whether a catalog picked by the mask cannot be opened now, stopping at the first. Catalogs
// with Removal::kNone are tested too, though an uninstallation deletes nothing from them. The
// answer holds for the moment of the test, as each catalog is released again, so later openings
// must still handle errors.
bool IAddonManager::FullSchemaModificationWillFail(DBFileUser& file, DatabaseComponentFlags mask) {
    auto* application = dynamic_cast<TFFileUser*>(&file);
    // A file of another kind is reported as not locked; UninstallAddon_DB_OBJECTS refuses such a
    // file itself, before it calls this.
    if (!application) return false;
    DBSchema schema(file);
    bool locked = false;
    for (const MaskedCatalog& entry : kMaskedCatalogs) {
        if (!(mask & entry.bit)) continue;
        locked = IsSchemaLocked(entry.catalog(*application, schema));
        if (locked) break;
    }
    // Reached after an early break as well, so the schema made for the test is given up whatever
    // the answer.
    schema.Abort();
    return locked;
}

// Uninstalling

Error AddonManager::UninstallAddon(DBFileUser& file, const unistring& instanceId, DatabaseComponentFlags mask, Task*) {
    // The steps go from the members in the file to the stored entry and last to the bookkeeping in
    // memory. An error returns before the later steps, so the installation stays listed and can be
    // uninstalled again; members deleted the first time are then simply not found.
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    if (instanceId.empty()) return Error::kFileMissing;
    const InstalledAddonsBookkeepingEntry_t* installed = FetchInstalledBookkeepingEntry_volatile(instanceId, file);
    if (!installed) return Error::kFileMissing;
    // An installation with no table occurrence recorded is refused before anything is deleted.
    if (installed->entry.occurrence == KUnknown) return Error::kTableMissing;
    if (Error error = UninstallAddon_DB_OBJECTS(file, instanceId, mask)) return error;
    if (Error error = AddonStorageAccess_Installed::DeleteEntry(file, instanceId)) return error;
    RemoveInstalledBookkeepingEntry(instanceId, file);
    return {};
}

Error AddonManager::UninstallAddon_DB_OBJECTS(DBFileUser& file, const unistring& instanceId,
                                              DatabaseComponentFlags mask) {
    // Members are matched by comparing owner IDs with this one, so an empty ID would match every
    // member whose owner ID is empty.
    if (instanceId.empty()) return Error::kFileMissing;
    auto* application = dynamic_cast<TFFileUser*>(&file);
    if (!application) return Error::kInvalidFileTarget;
    // All catalogs of the mask are tested before the first deletion, so that a lock known at the
    // start leaves the file untouched instead of half uninstalled.
    if (FullSchemaModificationWillFail(file, mask)) return Error::kFileLocked;

    DBSchema schema(file);
    bool changed = false;
    Error result;
    for (const MaskedCatalog& entry : kMaskedCatalogs) {
        // An error ends the removal here rather than returning, because the schema must still be
        // committed or aborted below.
        if (result) break;
        if (!(mask & entry.bit) || entry.removal == Removal::kNone) continue;
        DBCatalog& catalog = entry.catalog(*application, schema);
        if (entry.removal == Removal::kLayouts) {
            // The cast relies on the kLayouts row returning the layout catalog. Layouts are
            // committed inside this call, so it does not report to the changed flag, which
            // concerns the schema alone.
            result = UninstallAddon_LAYOUTS(static_cast<TFLayoutCatalog&>(catalog), instanceId);
            continue;
        }
        const bool schemaOwned = entry.removal != Removal::kByOwner;
        result = UninstallAddon_CATALOG(catalog, schemaOwned, instanceId, changed);
        // Notes go after the occurrences were removed without error. Deleting a note is enough to
        // require the schema commit, even when no occurrence belonged to the installation.
        if (!result && entry.removal == Removal::kOccurrences &&
            ObjectTransferUtility::DeleteJoinGraphNotes(schema.GetTableAliasCatalog(), instanceId)) {
            changed = true;
        }
    }
    // What was deleted before an error is committed all the same; the first error is what the caller hears, so that
    // the installation stays for another try.
    if (changed) {
        result.KeepFirst(schema.Commit());
    } else {
        // Also closes the schema's catalogs that UninstallAddon_CATALOG opened and left open
        // because nothing in them was deleted.
        schema.Abort();
    }
    return result;
}

// Deletes the members owned by the installation. Who ends the opening depends on the catalog: one
// owned by the schema stays open for the caller's Commit or Abort, one that was open before stays
// with its opener, and any other is committed or aborted here. The changed flag is set for
// schema-owned catalogs and never cleared, so it adds up over several calls.
Error AddonManager::UninstallAddon_CATALOG(DBCatalog& catalog, bool schemaOwned, const unistring& instanceId,
                                           bool& changed) {
    bool openedHere = false;
    if (!catalog.IsOpen()) {
        if (Error error = catalog.Open(false)) return error;
        openedHere = true;
    }
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    if (!members) {
        if (openedHere && !schemaOwned) catalog.Abort();
        return {};
    }
    Error result;
    bool deleted = false;
    while (members->Next()) {
        DBCatalogMember& member = members->GetCurrentMember();
        if (!member.GetOwnerID().CaseInsensitiveEqual(instanceId)) continue;
        result = member.Delete(nullptr);
        // Earlier deletions are kept. If the second of three owned members fails, the first is
        // still committed, the second and third remain, and the caller gets the deletion's error.
        if (result) break;
        deleted = true;
    }
    if (schemaOwned || !openedHere) {
        // Set even when a later deletion failed, so that the caller commits what did go.
        if (schemaOwned && deleted) changed = true;
        return result;
    }
    if (deleted) {
        result.KeepFirst(catalog.Commit(true, nullptr));
    } else {
        catalog.Abort();
    }
    return result;
}

// Deletes the installation's own layouts whole, and takes its objects out of all other layouts
// reached. Each changed layout is committed by itself, then the catalog once at the end.
Error AddonManager::UninstallAddon_LAYOUTS(TFLayoutCatalog& catalog, const unistring& instanceId) {
    bool openedHere = false;
    if (!catalog.IsOpen()) {
        Error error = catalog.Open(true);
        // A lock held by another user gets one more try, with the failed opening aborted in
        // between; a second failure is returned.
        if (IsPassingLock(error)) {
            catalog.Abort();
            error = catalog.Open(true);
        }
        if (error) return error;
        openedHere = true;
    }
    const auto layouts = catalog.MakeLayoutIterator(DBCatalog::OrderingID::kKey);
    if (!layouts) {
        if (openedHere) catalog.Abort();
        return {};
    }
    Error result;
    bool changed = false;
    while (!result && layouts->Next()) {
        TFLayout& layout = layouts->Current();
        // Lasts for this turn of the loop, so it covers the deletion, opening and commit of this
        // layout.
        const ScopedSetter<bool> keepStamp(layout.mSuppressClientTypeStamp, true);
        if (layout.GetOwnerID().CaseInsensitiveEqual(instanceId)) {
            result = layout.Delete(nullptr);
            if (!result) changed = true;
            continue;
        }
        if (layout.IsOpen()) {
            // Whoever opened it commits it.
            (void)UninstallAddon_DELETE_OBJECTS(layout, instanceId);
            continue;
        }
        Error opened = layout.Open(false);
        if (IsPassingLock(opened)) {
            layout.Abort();
            opened = layout.Open(false);
        }
        if (opened) {
            result = opened;
            if (layout.IsOpen()) (void)UninstallAddon_DELETE_OBJECTS(layout, instanceId);
            continue;
        }
        // A layout without objects of the installation is aborted instead of committed, so it is
        // not written for nothing.
        if (layout.IsOpen() && UninstallAddon_DELETE_OBJECTS(layout, instanceId)) {
            result = layout.Commit(true, nullptr);
            changed = true;
        } else {
            layout.Abort();
        }
    }
    if (openedHere) {
        if (changed) {
            // Runs after an error too, so layouts handled before it keep their changes; KeepFirst
            // lets the earlier error stand over one from this commit.
            result.KeepFirst(catalog.Commit(true, nullptr));
        } else {
            catalog.Abort();
        }
    }
    return result;
}

// Returns whether any object was removed, which tells the caller if the layout needs a commit. The
// layout must be open, and committing it is left to the caller.
bool AddonManager::UninstallAddon_DELETE_OBJECTS(TFLayout& layout, const unistring& instanceId) {
    LayoutObjectStore& store = layout.GetObjectStore();
    bool flagged = false;
    for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
        if (!store.GetOwnerID(object->GetKey()).CaseInsensitiveEqual(instanceId)) continue;
        // Objects are just flagged during the walk and purged together after it, so the store does
        // not lose objects while its list is being read.
        object->SetFlag(ObjectFlag::kDeleted, true);
        flagged = true;
    }
    if (!flagged) return false;
    store.PurgeDeleted(true);
    layout.SetChanged();
    return true;
}

// Renaming

Error AddonManager::RenameInstalledAddon(DBFileUser& file, const unistring& instanceId, const unistring& newName) {
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    if (instanceId.empty()) return Error::kAPIInvalidValue;
    if (newName.empty()) return Error::kInvalidName;
    unistring name = newName;
    // A name held by this same installation is accepted, which allows a change of case alone. If
    // another one holds "Calendar", the new name becomes "Calendar 2", or "Calendar 3" when that
    // is taken too.
    if (unistring holder; InstalledAddonNameExists(newName, file, holder) && !holder.CaseInsensitiveEqual(instanceId))
        name = GetUniqueInstalledAddonName(newName, file);
    InstalledAddonsBookkeepingEntry_t* installed = FetchInstalledBookkeepingEntry_volatile(instanceId, file);
    if (!installed) return Error::kFileMissing;
    // The entry in memory is changed first because ReplaceEntry stores it as it stands; if storing
    // fails, the old name is put back so that memory and file agree.
    unistring oldName = std::exchange(installed->entry.installedName, name);
    Error error = AddonStorageAccess_Installed::ReplaceEntry(file, installed->entry);
    if (error) installed->entry.installedName = std::move(oldName);
    return error;
}

}  // namespace Zelto
