/*
 * Carries installed add-on entries between the manager's own struct and the one that table
 * occurrences keep. Adding and replacing meet in one store routine that works on the single
 * occurrence the entry names, while deleting and listing walk the whole occurrence catalog. A
 * changed occurrence is committed first and the schema around it last; when no occurrence could be
 * changed, the schema is aborted instead.
 */
#include "engine/addon/AddonStorageAccess.h"

#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"

namespace Zelto {

namespace {

using Entry = IAddonManager::InstalledAddonEntry_t;

/// The schema of a file that the caller holds only for reading; the entries are written through it all the same.
DBFileUser& Writable(const DBFileUser& file) { return const_cast<DBFileUser&>(file); }

}  // namespace

void AOSAI_ConvertAddonInstalledEntry(const Entry& from, DBTableAlias::InstalledAddonEntry& to) {
    to.instanceId = from.instanceId;
    to.identifier = from.addonIdentifier;
    to.name = from.installedName;
    to.category = from.category;
    to.icon = from.icon;
    to.iconSize = from.iconSize;
    to.bounds = from.payloadBounds;
    to.requiresRelationships = (from.flags & Entry::kBringsRelationships) != 0;
}

void AOSAI_ConvertTableAliasInstalledEntry(const DBTableAlias::InstalledAddonEntry& from, Entry& to) {
    to.instanceId = from.instanceId;
    to.addonIdentifier = from.identifier;
    to.installedName = from.name;
    to.category = from.category;
    to.icon = from.icon;
    to.iconSize = from.iconSize;
    to.payloadBounds = from.bounds;
    // The flags collapse to this one bit on the way through storage: an entry stored with flags
    // 0x5 comes back with 0x1, and one stored with 0x4 comes back with 0.
    to.flags = from.requiresRelationships ? Entry::kBringsRelationships : 0;
    to.occurrence = KUnknown;
}

Error AddonStorageAccess_Installed::AddEntry(const DBFileUser& file, const Entry& entry,
                                             const IAddonManager::LocalizedAddonMetadata_t* metadata) {
    return StoreEntry_INTERNAL(file, entry, true, metadata);
}

Error AddonStorageAccess_Installed::ReplaceEntry(const DBFileUser& file, const Entry& entry) {
    return StoreEntry_INTERNAL(file, entry, false, nullptr);
}

Error AddonStorageAccess_Installed::StoreEntry_INTERNAL(const DBFileUser& file, const Entry& entry, bool add,
                                                        const IAddonManager::LocalizedAddonMetadata_t*) {
    DBTableAlias::InstalledAddonEntry stored;
    AOSAI_ConvertAddonInstalledEntry(entry, stored);

    DBSchema schema(Writable(file));
    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    Error error = schema.Open();
    if (!error) error = occurrences.Open(false);
    if (error) {
        schema.Abort();
        return error;
    }
    // The caller has to fill in the occurrence key beforehand. Its default is KUnknown, and no
    // other occurrence is searched for the entry.
    DBTableAlias occurrence(occurrences, entry.occurrence);
    // This value has two roles: passed to StoreAddonEntry it asks for a new entry, and returned by
    // KeyForAddonEntry it means that none was found. A replacement that finds nothing must
    // therefore stop before the store, or it would add an entry.
    uint32_t key = DBTableAlias::kNoAddonEntry;
    if (!add) {
        key = occurrence.KeyForAddonEntry(entry.instanceId);
        if (key == DBTableAlias::kNoAddonEntry) error = Error::kFileMissing;
    }
    if (!error) error = occurrence.Open(false);
    if (!error) {
        error = occurrence.StoreAddonEntry(stored, key);
        if (error) {
            occurrence.Abort();
        } else {
            error = occurrence.Commit(false, nullptr);
        }
    }
    // A missing entry, a failed open, a failed store and a failed commit all arrive here, so the
    // schema is given up in one place.
    if (error) {
        schema.Abort();
        return error;
    }
    return schema.Commit();
}

Error AddonStorageAccess_Installed::DeleteEntry(const DBFileUser& file, const unistring& instanceId) {
    DBSchema schema(Writable(file));
    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    if (Error error = occurrences.Open(false)) return error;
    Error result;
    bool deletedAny = false;
    for (const HBAbstractKey& key : occurrences.GetMemberKeys()) {
        DBTableAlias occurrence(occurrences, key);
        // The matching keys are gathered before the first deletion, so the list being walked does
        // not change underneath the loop. An occurrence without a match is not opened at all.
        std::vector<uint32_t> keys;
        for (const DBTableAlias::InstalledAddonEntry& stored : occurrence.FetchAddonsList()) {
            if (stored.instanceId.CaseInsensitiveEqual(instanceId))
                keys.push_back(occurrence.KeyForAddonEntry(stored.instanceId));
        }
        if (keys.empty()) continue;
        result = occurrence.Open(false);
        if (result) continue;
        for (const uint32_t entryKey : keys) {
            // After the first failed deletion the remaining keys are skipped, and the occurrence
            // is aborted as a whole.
            if (!result) result = occurrence.DeleteAddonEntry(entryKey);
        }
        if (result) {
            occurrence.Abort();
            continue;
        }
        result = occurrence.Commit(false, nullptr);
        if (!result) deletedAny = true;
    }
    if (!deletedAny) {
        schema.Abort();
        return result;
    }
    return schema.Commit();
}

Error AddonStorageAccess_Installed::FetchList(const DBFileUser& file, std::vector<Entry>& out) {
    // The reader below only appends, so without this a vector used twice would hold the entries of
    // both calls.
    out.clear();
    return AddonStorageAccess_LEGACY::FetchList(file, out);
}

Error AddonStorageAccess_LEGACY::FetchList(const DBFileUser& file, std::vector<Entry>& out) {
    DBSchema schema(Writable(file));
    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    for (const HBAbstractKey& key : occurrences.GetMemberKeys()) {
        const DBTableAlias occurrence(occurrences, key);
        for (const DBTableAlias::InstalledAddonEntry& stored : occurrence.FetchAddonsList()) {
            Entry entry;
            AOSAI_ConvertTableAliasInstalledEntry(stored, entry);
            // This has to follow the conversion, which resets the key to KUnknown.
            // StoreEntry_INTERNAL needs the key to find the occurrence again when a listed entry
            // is written back.
            entry.occurrence = key;
            out.push_back(std::move(entry));
        }
    }
    // Reading an occurrence's entries cannot fail here: an entry that does not read is passed over.
    return {};
}

}  // namespace Zelto
