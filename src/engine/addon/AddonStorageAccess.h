#pragma once

#include <vector>

#include "basekit/core/Error.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/addon/IAddonManager.h"

namespace Zelto {

class DBFileUser;

/// Writes and reads the installed add-ons that a file keeps on its table occurrences. Each call makes and drops its
/// own schema, so nothing stays open afterwards.
class AddonStorageAccess_Installed {
public:
    virtual ~AddonStorageAccess_Installed() = default;

    /// Appends the entry to its table occurrence. `metadata` is not stored.
    static Error AddEntry(const DBFileUser& file, const IAddonManager::InstalledAddonEntry_t& entry,
                          const IAddonManager::LocalizedAddonMetadata_t* metadata);
    /// Rewrites the entry of the same instance id on the entry's table occurrence; kFileMissing when it is not there.
    static Error ReplaceEntry(const DBFileUser& file, const IAddonManager::InstalledAddonEntry_t& entry);
    /// Deletes the entries of the instance id from every table occurrence; 0 when none holds it.
    static Error DeleteEntry(const DBFileUser& file, const unistring& instanceId);
    /// Replaces `out` with every stored entry, each with the key of its table occurrence.
    static Error FetchList(const DBFileUser& file, std::vector<IAddonManager::InstalledAddonEntry_t>& out);

    static Error StoreEntry_INTERNAL(const DBFileUser& file, const IAddonManager::InstalledAddonEntry_t& entry,
                                     bool add, const IAddonManager::LocalizedAddonMetadata_t* metadata);
};

/// The reader that walks every table occurrence of a file for its installed add-ons.
class AddonStorageAccess_LEGACY {
public:
    explicit AddonStorageAccess_LEGACY(const DBFileUser& file) : mFile(file) {}
    virtual ~AddonStorageAccess_LEGACY() = default;

    /// Appends every stored entry to `out`, in the key order of the table occurrences. The result is the read error of
    /// the last one.
    static Error FetchList(const DBFileUser& file, std::vector<IAddonManager::InstalledAddonEntry_t>& out);
    /// The entries already are where they belong; there is nothing to convert.
    void ConvertToCatalogIfNeeded() {}

private:
    const DBFileUser& mFile;
};

/// Conversions to and from the entry of a table occurrence: the four texts, the icon (shared), its size, the payload
/// bounds and the relationship flag (bit 0 of the flags) travel; the other flag bits, the package title and the client
/// list stay behind, and the entry read back has no table occurrence key.
void AOSAI_ConvertAddonInstalledEntry(const IAddonManager::InstalledAddonEntry_t& from,
                                      DBTableAlias::InstalledAddonEntry& to);
void AOSAI_ConvertTableAliasInstalledEntry(const DBTableAlias::InstalledAddonEntry& from,
                                           IAddonManager::InstalledAddonEntry_t& to);

}  // namespace Zelto
