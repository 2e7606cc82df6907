#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "basekit/io/Directory.h"
#include "basekit/time/DateTime.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/theme/ThemeFileItem.h"
#include "engine/theme/ThemeVersionComparator.h"

namespace Zelto {

class TFFileUser;
class TFTheme;
class TFThemeCatalog;

/// Where the built-in themes are looked for.
enum class TM_ClientType : std::int32_t {
    kDesktop = 0,  ///< Beside the localization folder.
    kHost = 1,     ///< In "Resources" beside the program folder.
};

/// Finds the built-in and the user's theme folders, and imports themes from them into files or updates them there.
/// Thread-safe, except for the pointer of GetThemeFileItemByID.
class ThemeFileMgr {
public:
    using ItemList = std::vector<ThemeFileItem>;

    /// The one manager, which keeps the client type of the first call.
    static ThemeFileMgr& Instance(TM_ClientType type = TM_ClientType::kDesktop);

    static void GetThemeDirectory(Directory& directory, TM_ClientType type);
    /// Makes the folder when it is missing; false when that fails.
    static bool GetUserThemeDirectory(Directory& directory);

    /// Reads the manifests of the built-in folders, then of the user's, leaving out those that cannot be read. With
    /// `excludeRetired` the classic and the deprecated themes are left out too.
    Error ScanThemes(bool excludeRetired);

    // These work on the result of the last scan.

    ItemList GetThemeFiles() const;
    /// Invalid unless the last scan succeeded.
    DateTime GetLastScan() const;
    /// Sorts the folders by whether the file has their theme up to date, not at all, or in an older version.
    Error AnalyzeThemes(const TFFileUser& file, ItemList& current, ItemList& missing, ItemList& newer) const;
    Error AnalyzeThemeKeys(const TFFileUser& file);
    /// The last folder with the id, provided that it has a manifest for the locale; "en" needs none. Valid until the
    /// next scan.
    const ThemeFileItem* GetThemeFileItemByID(const unistring& id, const unistring& locale) const;
    /// `index` is that of the first such item, else 0.
    static bool IsThemeIDInVector(const unistring& id, const ItemList& items, std::int32_t& index);

    /// Reloads the theme when the comparator accepts the version of its folder or, for a custom theme, of its base
    /// theme's folder. Having no folder is no error.
    Error Update(TFTheme& theme, bool& updated, const ThemeVersionComparator& comparator, bool localReload);
    /// From a newer folder, in the theme's language.
    Error UpdateTFThemeVersion(TFTheme& theme, bool& updated);
    /// From a folder that is not older, in the application's language.
    Error LocalReloadTheme(TFTheme& theme, bool& updated);

    /// Scans, then updates the file's theme of that id or imports it. `key` is KUnknown when the file is left without
    /// the theme, which is no error when no folder has it either.
    Error GetThemeKeyByID(const unistring& id, const TFFileUser& file, HBAbstractKey& key);
    Error LoadThemeByID(const unistring& id, TFThemeCatalog& catalog, HBAbstractKey& key);

    /// Loads the theme from the folder and commits it. A failure leaves the stored theme as it was.
    Error ReloadTheme(TFTheme& theme, const UniversalPath& folder, bool localReload);
    Error ReloadTheme(const HBAbstractKey& key, const UniversalPath& folder, const TFFileUser& file);

private:
    explicit ThemeFileMgr(TM_ClientType type) : mClientType(type) {}

    Error Import(const ThemeFileItem& item, TFThemeCatalog& catalog, HBAbstractKey& key);

    TF_XML mXML;
    mutable std::mutex mMutex;  ///< Guards the next two, and is never held while a file is used.
    ItemList mThemeFiles;
    DateTime mLastScan;
    TM_ClientType mClientType;
};

}  // namespace Zelto
