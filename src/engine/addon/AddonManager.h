#pragma once

#include <map>
#include <memory>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "basekit/io/Directory.h"
#include "engine/addon/IAddonManager.h"

namespace Zelto {

class DotStringsManager;
class DynamicTemplateXML_Director;
class TFLayoutCatalog;
class TF_XML_Results;

/// The one add-on manager: the add-ons of its folders with their texts, and per open file a cache of the add-ons
/// installed there, each linked to the available add-on it came from. Holds the template director without owning it.
class AddonManager final : public IAddonManager {
public:
    /// A cached installation, and the available add-on of its identifier or null.
    struct InstalledAddonsBookkeepingEntry_t {
        InstalledAddonEntry_t entry;
        const AvailableAddonEntry_t* available = nullptr;
    };

    /// Scans the add-on folders of `kind`.
    AddonManager(const DBSession* session, DynamicTemplateXML_DirectorInterface* director, uint64_t kind);
    ~AddonManager() override;

    DynamicTemplateXML_DirectorInterface* GetDirector() const { return mDirector; }
    void SetDirector(DynamicTemplateXML_DirectorInterface* director) { mDirector = director; }

    // Available add-ons

    void GetAvailableAddons(std::vector<AvailableAddonEntry_t>& out, const unistring& language, const DBFileUser* file,
                            uint16_t filter) override;
    bool GetAvailableAddonInfo(const unistring& identifier, AvailableAddonEntry_t& out,
                               const unistring& language) override;
    /// Gives the entry the texts of `language`, else of the main language; none for kAM_DONTCARE_ISO639LangCode.
    void LocalizeAvailableEntry(AvailableAddonEntry_t& entry, const unistring& language) const;
    /// The creation build id stays.
    static void ClearAvailableAddonEntry(AvailableAddonEntry_t& entry, bool localizedOnly);
    const AvailableAddonEntry_t* FindAvailableAddonMasterEntry(const unistring& identifier) const;

    /// Empties every list, and the installed caches with them, then scans the folders again.
    void LoadAddonsFromDisk();
    void ForceReloadAllAvailableAddons() { LoadAddonsFromDisk(); }
    void UnloadAddonLists();
    /// The folder of the program's add-ons of the manager's kind, made when missing; unset for an unknown kind.
    Directory GetAddonStandardDirectory() const;
    Directory GetAddonUserOverrideDirectory() const;
    /// Adds each valid package of the folder. In the user's folder an identifier that is known already is passed over;
    /// in any other, its package takes the place of the one known, so that its entry and its texts are of one package.
    void AddAvailableAddonsFromDirectory(const Directory& directory, bool userOverride);

    void LoadSummaryInfo(const unistring& language) override;
    void LoadSummaryInfoFor(AvailableAddonEntry_t& entry, const unistring& language) override;
    void LoadSummaryInfoFromTemplateFor(AvailableAddonEntry_t& entry, const UniversalPath& languageFile);
    /// The names of the members of a catalog that the template adds, in the strings' texts, joined by ", ".
    unistring FetchElementListFromTemplate(const RefCountedObjPtr<TF_XML_Results>& document,
                                           const std::shared_ptr<DotStringsManager>& strings,
                                           const unistring& catalogTag) const;
    /// The non-empty items with ", " before each one that is not item 0 of the list.
    static unistring Util_StringVectorToCommaSep(const std::vector<unistring>& items);
    unistring GetSummaryInfoFor(const unistring& identifier, unistring key) override;
    unistring GetSummaryInfoFor(AvailableAddonEntry_t& entry, unistring key) override;
    void SetTemplateTable(bool templateTable, const unistring* name) override;
    const DBSession* GetOwningDBSession() const override { return mSession; }

    // Installed add-ons

    const std::vector<InstalledAddonsBookkeepingEntry_t>* FindInstalledAddonList(const DBFileUser& file) const;
    std::vector<InstalledAddonsBookkeepingEntry_t>* FindInstalledAddonList_volatile(const DBFileUser& file);
    /// Reads the file's installations into its cache; after an error nothing is cached.
    Error LoadInstalledAddonList(const DBFileUser& file);
    bool GetInstalledAddons(const DBFileUser& file, std::vector<InstalledAddonEntry_t>& out, bool reload) override;
    bool GetInstalledAddonInfo(const DBFileUser& file, const unistring& instanceId,
                               InstalledAddonEntry_t& out) override;
    const InstalledAddonsBookkeepingEntry_t* FetchInstalledBookkeepingEntry(const unistring& instanceId,
                                                                            const DBFileUser& file) const;
    InstalledAddonsBookkeepingEntry_t* FetchInstalledBookkeepingEntry_volatile(const unistring& instanceId,
                                                                               const DBFileUser& file);
    void AddInstalledAddonToList(const DBFileUser& file, const AvailableAddonEntry_t* available,
                                 const InstalledAddonEntry_t& entry);
    void RemoveInstalledBookkeepingEntry(const unistring& instanceId, const DBFileUser& file);
    bool InstalledAddonNameExists(const unistring& name, const DBFileUser& file, unistring& instanceIdOut) const;
    bool HasBeenInstalled(const unistring& identifier, const DBFileUser& file) override;
    void OnFileClose(const DBFileUser& file) override;

    unistring BelongsToWhichAvailableAddon(const TFLayout& layout, const LayoutObject& object) override;
    unistring BelongsToWhichInstalledAddon(const TFLayout& layout, const LayoutObject& object) override;

    // Installing

    Error InstallAddon(const unistring& identifier, DBFileUser& file, const unistring& language, const unistring* name,
                       Task* task, TFWindowModel* window) override;
    /// What the last installation passed over: the members of the security catalogs in its package, by the catalog's
    /// component bit. A package brings no accounts or rights: what it holds of them is left out.
    const std::map<DatabaseComponentFlags, uint64_t>& GetPassedOverSecurity() const { return mPassedOverSecurity; }
    /// A line for each formula of the last installation's package that no file could keep as written, which went in
    /// as a comment, saying where it stands and why.
    const std::vector<unistring>& GetCommentedOutFormulas() const { return mCommentedOut; }
    /// A line for each member of the last installation's package that went in nowhere, since no file could keep it
    /// whole; the rest of the package went in.
    const std::vector<unistring>& GetLeftOutMembers() const { return mLeftOut; }
    /// `name`, or `name` with the first free number from 2 to 199 among the file's installations.
    unistring GetUniqueInstalledAddonName(const unistring& name, const DBFileUser& file) const;
    LayoutObject* GenerateLayoutObjects(const unistring& instanceId, TFWindowModel* window, const CoordPoint& point,
                                        const unistring& text, DBError* error, Task* task) override;
    /// Has no effect.
    void InstallAddon_persistantVars(DynamicTemplateXML_DirectorInterface* director, DBFileUser& file,
                                     const AvailableAddonEntry_t* entry, const unistring& name);
    /// The persistent data that an add-on template names: values by key, and "True" for the unique keys. A value read
    /// from a file is taken only from within the package folder.
    static void InstallAddon_pVars_buildLists(const RefCountedObjPtr<TF_XML_Results>& document,
                                              const UniversalPath& packageFolder,
                                              std::map<unistring, unistring>& values,
                                              std::map<unistring, unistring>& uniqueKeys);

    // Uninstalling and renaming

    Error UninstallAddon(DBFileUser& file, const unistring& instanceId, DatabaseComponentFlags mask,
                         Task* task) override;
    /// The first error met is the result; the schema commits what was deleted in its catalogs all the same.
    Error UninstallAddon_DB_OBJECTS(DBFileUser& file, const unistring& instanceId, DatabaseComponentFlags mask);
    /// Deletes the members that the installation owns. `changed` is set for a schema's catalog that lost members.
    Error UninstallAddon_CATALOG(DBCatalog& catalog, bool schemaOwned, const unistring& instanceId, bool& changed);
    /// Deletes the installation's layouts, and its objects from the other layouts.
    Error UninstallAddon_LAYOUTS(TFLayoutCatalog& catalog, const unistring& instanceId);
    /// Whether objects were removed from the open layout.
    static bool UninstallAddon_DELETE_OBJECTS(TFLayout& layout, const unistring& instanceId);
    Error RenameInstalledAddon(DBFileUser& file, const unistring& instanceId, const unistring& newName) override;

private:
    DynamicTemplateXML_Director* ConcreteDirector() const;
    /// The texts of a package's language file.
    static std::shared_ptr<DotStringsManager> LoadLanguageStrings(const UniversalPath& languageFile);
    /// The file's key in the installed cache.
    static int32_t CacheKey(const DBFileUser& file);

    DynamicTemplateXML_DirectorInterface* mDirector;
    uint64_t mKind;
    bool mTemplateTableMode = false;
    unistring mTemplateTableName;
    /// Cache entries point into it, so every change of it empties the installed caches first.
    std::vector<AvailableAddonEntry_t> mAvailable;
    std::map<unistring, LocalizedMap, CaseInsensitiveLess> mLocalized;
    std::map<int32_t, std::vector<InstalledAddonsBookkeepingEntry_t>> mInstalled;
    const DBSession* mSession;
    std::map<DatabaseComponentFlags, uint64_t> mPassedOverSecurity;
    std::vector<unistring> mCommentedOut;
    std::vector<unistring> mLeftOut;
};

}  // namespace Zelto
