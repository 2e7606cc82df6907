#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/geometry/CoordPoint.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/geometry/CoordSize.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCatalog;
class DBError;
class DBFileUser;
class DBSession;
class DynamicTemplateXML_DirectorInterface;
class Image2D;
class LayoutObject;
class Task;
class TFLayout;
class TFWindowModel;

/// The add-ons found on disk and installed in files: what the host and the open-file object reach them through. One
/// manager serves each storage-engine session (and a second one its template tables); it is made by `GET` and lives in
/// a process-wide registry until `DISPOSE`. The registries may be used from any thread, as sessions are made and ended
/// on threads of their own. A manager is used by one thread at a time: one that may share its session with other
/// threads, as a formula does, holds the manager through `HOLD` while it uses it.
class IAddonManager {
public:
    class Held;
    /// As the template director's component mask.
    using DatabaseComponentFlags = uint64_t;

    /// Where a manager looks for add-ons, and which registry keeps it.
    enum ManagerKind : uint64_t {
        kAddonsBesideResources = 1,
        kAddonsBesideProgram = 2,
        kTemplateTablesBesideResources = 3,
        kTemplateTablesBesideProgram = 4,
    };
    /// Which add-ons a listing offers.
    enum ListingFilter : uint16_t {
        kListEverything = 0,
        /// Leaves out the add-ons of `kAM_WVJSAddonUUIDs`.
        kListWithoutWebViewerAddons = 1,
        /// For the add-on manager of kind 1, everything when both the listing and the file are in English, else as 1.
        kListEverythingInEnglish = 2,
    };

    /// The language that asks for no localization.
    static constexpr std::u16string_view kAM_DONTCARE_ISO639LangCode = u"NO_ISO639_CODE";
    /// The summary properties that `LoadSummaryInfo` gives an available add-on.
    static constexpr std::u16string_view kAM_Property_Summary_Tables = u"SummaryTables";
    static constexpr std::u16string_view kAM_Property_Summary_Layouts = u"SummaryLayouts";
    static constexpr std::u16string_view kAM_Property_Summary_Scripts = u"SummaryScripts";
    static constexpr std::u16string_view kAM_Property_Summary_RequiresRelationships = u"SummaryRequireRelationships";
    /// The add-ons of the web viewer, which filter 1 leaves out; the empty entry ends the list.
    static constexpr std::array<std::u16string_view, 10> kAM_WVJSAddonUUIDs = {
        u"3B0F6C1E-8A52-4D7B-9E21-5C4A7F0D1B93", u"7E2D9A40-1C6B-4F85-A3D7-2B9E6C018F54",
        u"A91C4E27-5D3F-4B60-8E1A-7F2C9D0B4E36", u"0C6E8B15-9F4A-4D27-B3E8-1A5D7C2F9B60",
        u"D4A7F2C9-3E1B-4A58-9C06-8B2E5F1D7A43", u"5F9B1D83-7A2C-4E64-A0F5-3C8D6E2B1F97",
        u"E83C5A1F-2B7D-4C90-8F46-9A1E3D5B7C28", u"1A4D7E92-6C3F-4B15-9D8A-5E2F0B7C3A61",
        u"B6E2F049-8D1A-4C73-A5B9-2F7E1C4D9A05", u""};

    /// One language's information file of an add-on.
    struct LocalizedAddonMetadata_t {
        unistring title;
        unistring description;
        unistring category;
        unistring features;
        unistring optimized;
    };

    /// One add-on found on disk. Identifiers are compared without regard to case.
    struct AvailableAddonEntry_t {
        unistring identifier;
        LocalizedAddonMetadata_t localized;
        UniversalPath packageFolder;
        /// "Clients", "Attribution", "URL" and "Icon_Color" from the information file, and summaries added later.
        std::map<unistring, unistring> properties;
        /// Compared as a number.
        unistring creationBuildId;
    };

    /// One installation of an add-on in a file.
    struct InstalledAddonEntry_t {
        /// The key of the installation: the owner id of every member and layout object it made.
        unistring instanceId;
        unistring addonIdentifier;
        unistring installedName;
        unistring category;
        std::shared_ptr<Image2D> icon;
        CoordSize iconSize;
        /// Only the size counts; a height of 0 means that the add-on brings no layout objects.
        CoordRect payloadBounds;
        static constexpr uint64_t kBringsRelationships = 0x1;
        uint64_t flags = 0;
        unistring packageTitle;
        unistring userClients;
        HBAbstractKey occurrence = KUnknown;
    };

    /// The localised information of each language, by language code.
    using LocalizedMap = std::map<unistring, LocalizedAddonMetadata_t>;

    virtual ~IAddonManager() = default;

    // The registries

    /// The session's manager in the registry of `kind` (kinds 3 and 4 share one, all others the other), made and
    /// scanned on first use and scanned again with `load`. A manager without a director takes `director`. Null for a
    /// null session.
    static IAddonManager* GET(const DBSession* session, DynamicTemplateXML_DirectorInterface* director, bool load,
                              uint64_t kind);
    /// GET, with the manager held until the result goes: no other thread uses it meanwhile, and it outlives a DISPOSE
    /// until then. A thread may hold it again while it holds it. Empty for a null session.
    static Held HOLD(const DBSession* session, DynamicTemplateXML_DirectorInterface* director, bool load,
                     uint64_t kind);
    /// Takes the session's managers out of both registries. Each is destroyed once no thread holds it; a later GET
    /// makes a new one.
    static void DISPOSE(const DBSession* session);
    static void DISPOSE_ALL();
    /// Whether a listing with `filter` offers the add-on of `entry`, or of `identifier` when no entry is given.
    static bool ShouldIncludeAddon(uint64_t kind, uint16_t filter, const unistring& language,
                                   const AvailableAddonEntry_t* entry, const DBFileUser* file,
                                   const unistring& identifier);

    // The lock tests

    /// Whether the catalog is open for changes, or cannot be opened for them now.
    static bool IsSchemaLocked(DBCatalog& catalog);
    /// Whether a catalog that the mask names is locked; false for a file that is not the application's.
    static bool FullSchemaModificationWillFail(DBFileUser& file, DatabaseComponentFlags mask);

    // Available add-ons

    /// Replaces `out` with the add-ons that the listing offers, localised into `language`; with a file, without those
    /// installed in it.
    virtual void GetAvailableAddons(std::vector<AvailableAddonEntry_t>& out, const unistring& language,
                                    const DBFileUser* file, uint16_t filter) = 0;
    /// False for an unknown or empty identifier.
    virtual bool GetAvailableAddonInfo(const unistring& identifier, AvailableAddonEntry_t& out,
                                       const unistring& language) = 0;
    /// Merges the add-on into the file. kNoPrivilege without full access, kCommandUnavailable without the template
    /// director, kAPIInvalidValue for an empty identifier or language, kFileExists when it is installed already,
    /// kFileMissing when it is not available or its template cannot be read; else the error of the merge or of
    /// storing the installation.
    virtual Error InstallAddon(const unistring& identifier, DBFileUser& file, const unistring& language,
                               const unistring* name, Task* task, TFWindowModel* window) = 0;
    /// Looks only at the file's cached installations.
    virtual bool HasBeenInstalled(const unistring& identifier, const DBFileUser& file) = 0;
    /// The identifier of the available add-on whose installation made the object; empty for none.
    virtual unistring BelongsToWhichAvailableAddon(const TFLayout& layout, const LayoutObject& object) = 0;
    virtual void LoadSummaryInfo(const unistring& language) = 0;
    /// A summary property; empty when the add-on or the property is unknown.
    virtual unistring GetSummaryInfoFor(const unistring& identifier, unistring key) = 0;
    virtual unistring GetSummaryInfoFor(AvailableAddonEntry_t& entry, unistring key) = 0;
    virtual void SetTemplateTable(bool templateTable, const unistring* name) = 0;

    // Installed add-ons

    /// Replaces `out` with the file's installations, loading them when `reload` is set or none are cached. Whether
    /// any are cached.
    virtual bool GetInstalledAddons(const DBFileUser& file, std::vector<InstalledAddonEntry_t>& out, bool reload) = 0;
    /// Looks only at the cache.
    virtual bool GetInstalledAddonInfo(const DBFileUser& file, const unistring& instanceId,
                                       InstalledAddonEntry_t& out) = 0;
    /// A name that another installation has already gets a number. kNoPrivilege, kAPIInvalidValue for an empty id,
    /// kInvalidName for an empty name, kFileMissing for an installation that is not cached.
    virtual Error RenameInstalledAddon(DBFileUser& file, const unistring& instanceId, const unistring& newName) = 0;
    /// Deletes what the installation made in the catalogs of the mask, then the installation itself. After an error
    /// the installation stays, so that it can be tried again.
    virtual Error UninstallAddon(DBFileUser& file, const unistring& instanceId, DatabaseComponentFlags mask,
                                 Task* task) = 0;
    /// Places the installation's layout objects at `point` in the window's layout: the group made, or null. `error`
    /// becomes kCommandInvalid without the director or a window, kFileMissing for an unknown installation.
    virtual LayoutObject* GenerateLayoutObjects(const unistring& instanceId, TFWindowModel* window,
                                                const CoordPoint& point, const unistring& text, DBError* error,
                                                Task* task) = 0;
    /// The instance id of the installation that made the object; empty for none.
    virtual unistring BelongsToWhichInstalledAddon(const TFLayout& layout, const LayoutObject& object) = 0;
    /// Forgets the file's cached installations.
    virtual void OnFileClose(const DBFileUser& file) = 0;
    virtual const DBSession* GetOwningDBSession() const { return nullptr; }
    virtual void LoadSummaryInfoFor(AvailableAddonEntry_t& entry, const unistring& language) = 0;

private:
    /// Taken by whoever holds the manager.
    std::recursive_mutex mUse;
    /// Set by DISPOSE with `mUse` taken: a thread that finds the manager so goes to the registry again.
    bool mDisposed = false;
};

/// A manager that HOLD gave: it stays, and no other thread uses it, until this goes.
class IAddonManager::Held {
public:
    Held() = default;
    IAddonManager* get() const { return mManager.get(); }
    IAddonManager* operator->() const { return mManager.get(); }
    IAddonManager& operator*() const { return *mManager; }
    explicit operator bool() const { return mManager != nullptr; }

private:
    friend class IAddonManager;
    Held(std::shared_ptr<IAddonManager> manager, std::unique_lock<std::recursive_mutex> use)
        : mManager(std::move(manager)), mUse(std::move(use)) {}

    std::shared_ptr<IAddonManager> mManager;
    /// Let go before the manager.
    std::unique_lock<std::recursive_mutex> mUse;
};

}  // namespace Zelto
