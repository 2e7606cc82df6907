// The registries, the available add-ons with their texts and summaries, and the caches of installed add-ons.

#include "engine/addon/AddonManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "basekit/text/DotStringsManager.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "engine/addon/AddonStorageAccess.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

/// The managers by session id: those of template tables, and all others. A manager is shared with the threads that
/// hold it. The lock is held only while a registry is read or changed: never while a manager is made or used.
using Registry = std::map<uint32_t, std::shared_ptr<AddonManager>>;
// Held for lookups and changes in the two maps below, and let go before a manager's mUse is taken.
// One thread may wait on mUse for as long as another uses the manager, so waiting there with this
// lock held would stall the threads of other sessions too.
std::mutex gRegistryLock;
Registry gIAOM_AddonManagerList;
Registry gIAOM_TemplateTableAddonManagerList;

bool IsTemplateTableKind(uint64_t kind) {
    return kind == IAddonManager::kTemplateTablesBesideResources || kind == IAddonManager::kTemplateTablesBesideProgram;
}

// The key in a registry is the session id alone. The kind of the first call therefore decides
// which folders the session's manager scans, and a later call with the other kind of the same
// group gets that same manager.
Registry& RegistryFor(uint64_t kind) {
    return IsTemplateTableKind(kind) ? gIAOM_TemplateTableAddonManagerList : gIAOM_AddonManagerList;
}

/// Packages of a later build than this one are not offered.
constexpr int64_t kLastKnownBuild = 260030309;

// The first code in the list of file name languages serves as the fallback wherever texts of the
// wanted language are missing.
unistring MainLanguage() { return unistring(IXMLPackageCreator::kXMLPC_language_codes_for_filenames.front()); }

bool IsNoLanguage(const unistring& language) { return language == IAddonManager::kAM_DONTCARE_ISO639LangCode; }

bool IsWebViewerAddon(const unistring& identifier) {
    for (const std::u16string_view excluded : IAddonManager::kAM_WVJSAddonUUIDs) {
        // An empty item ends the list, so identifiers placed after one are not compared.
        if (excluded.empty()) break;
        if (identifier.CaseInsensitiveEqual(excluded)) return true;
    }
    return false;
}

/// The creation build id as a signed 64-bit number; what does not read as one counts as 0.
int64_t BuildNumber(const unistring& text) {
    int64_t value = 0;
    bool negative = false;
    size_t i = 0;
    // One leading sign is consumed here. A sign with no digits after it leaves the value at 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // Reading stops at the first character that is no digit, so "12a" gives 12 and a text that
    // starts with a letter gives 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        // Checked before the multiplication, since signed overflow is undefined. INT64_MAX ends in
        // 7: with 922337203685477580 read so far, a digit 7 passes and gives INT64_MAX exactly,
        // while for a digit 8 the bound drops to 922337203685477579 and the result is clamped.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

unistring FileLanguage(const DBFileUser& file) { return Locale::GetISO639_1FromType(file.GetLocale().GetType()); }

/// Where the summary of a catalog tag lies in a template: section, action, catalog and member element.
struct SummaryPath {
    // Compared with the requested catalog tag without regard to case; the other four fields are
    // then handed to the director as the path to search.
    std::u16string_view tag;
    std::u16string_view section;
    std::u16string_view action;
    std::u16string_view catalog;
    std::u16string_view member;
};
// The three catalogs lie under the structure section's add action. Relationships lie under the
// directives section instead, with no action, and their list is named differently from the tag
// that asks for them.
constexpr SummaryPath kSummaryPaths[] = {
    {kXMLEngine_BaseTableCatalog_Tag, kXMLEngine_Structure_Tag, kXMLEngine_AddAction_Tag,
     kXMLEngine_BaseTableCatalog_Tag, u"BaseTable"},
    {kXMLEngine_LayoutCatalog_Tag, kXMLEngine_Structure_Tag, kXMLEngine_AddAction_Tag, kXMLEngine_LayoutCatalog_Tag,
     u"Layout"},
    {kXMLEngine_ScriptCatalog_Tag, kXMLEngine_Structure_Tag, kXMLEngine_AddAction_Tag, kXMLEngine_ScriptCatalog_Tag,
     u"Script"},
    {kXMLEngine_Directives_Tag, kXMLEngine_Directives_Tag, u"", u"RelationshipList", u"Relationship"},
};

}  // namespace

// The registries

IAddonManager* IAddonManager::GET(const DBSession* session, DynamicTemplateXML_DirectorInterface* director, bool load,
                                  uint64_t kind) {
    // The registry keeps the manager until DISPOSE.
    return HOLD(session, director, load, kind).get();
}

// Finds or makes the session's manager and returns it with its mUse locked, so that one thread at
// a time works with it. A thread that loses a race with DISPOSE goes round again and gets a
// manager that is still registered.
IAddonManager::Held IAddonManager::HOLD(const DBSession* session, DynamicTemplateXML_DirectorInterface* director,
                                        bool load, uint64_t kind) {
    if (!session) return {};
    Registry& registry = RegistryFor(kind);
    for (;;) {
        // Declared before the lock on its mUse, so that on a retry the mutex is unlocked before
        // this reference, perhaps the last one, is dropped.
        std::shared_ptr<AddonManager> manager;
        {
            const std::lock_guard lock(gRegistryLock);
            if (const auto found = registry.find(session->GetID()); found != registry.end()) manager = found->second;
        }
        if (!manager) {
            // Made outside the lock, as it reads the folders; a thread of the same session that was quicker wins.
            auto made = std::make_shared<AddonManager>(session, director, kind);
            const std::lock_guard lock(gRegistryLock);
            // try_emplace leaves an entry that is already there alone and returns it. The manager
            // made in vain is then destroyed at the end of the block, after the registry lock is
            // released.
            manager = registry.try_emplace(session->GetID(), std::move(made)).first->second;
        }
        std::unique_lock use(manager->mUse);
        // DISPOSE may have taken the manager out of its registry between the lookup and this lock.
        // The flag is set under mUse, so it can be relied on here, and the next round no longer
        // finds the disposed manager.
        if (manager->mDisposed) continue;
        // A director that is already set stays; one is filled in only where the manager was made
        // without it.
        if (!manager->GetDirector() && director) manager->SetDirector(director);
        // A rescan also empties the caches of installed add-ons, so pointers into the manager's
        // lists from before it are no longer valid.
        if (load) manager->LoadAddonsFromDisk();
        return Held(std::move(manager), std::move(use));
    }
}

// Works in two steps: the managers are taken out of the registries under the registry lock, so
// that no new lookup finds them, and are marked afterwards under their own locks.
void IAddonManager::DISPOSE(const DBSession* session) {
    if (!session) return;
    std::vector<std::shared_ptr<AddonManager>> gone;
    {
        const std::lock_guard lock(gRegistryLock);
        // A session can have a manager in both registries, one for template tables and one for the
        // other kinds.
        for (Registry* registry : {&gIAOM_AddonManagerList, &gIAOM_TemplateTableAddonManagerList}) {
            if (auto node = registry->extract(session->GetID())) gone.push_back(std::move(node.mapped()));
        }
    }
    // Each is destroyed with the last hold of a thread that uses it now.
    for (const auto& manager : gone) {
        // Waits until the thread that holds the manager lets go of it. A thread that queued for
        // mUse in HOLD meanwhile then sees the flag and starts over.
        const std::lock_guard use(manager->mUse);
        manager->mDisposed = true;
    }
}

void IAddonManager::DISPOSE_ALL() {
    std::vector<std::shared_ptr<AddonManager>> gone;
    {
        const std::lock_guard lock(gRegistryLock);
        for (Registry* registry : {&gIAOM_AddonManagerList, &gIAOM_TemplateTableAddonManagerList}) {
            // The moved-from entries are null until the clear that follows; as both happen under
            // one lock, no lookup meets a null manager.
            for (auto& [id, manager] : *registry) gone.push_back(std::move(manager));
            registry->clear();
        }
    }
    // Each is destroyed with the last hold of a thread that uses it now.
    for (const auto& manager : gone) {
        const std::lock_guard use(manager->mUse);
        manager->mDisposed = true;
    }
}

bool IAddonManager::ShouldIncludeAddon(uint64_t kind, uint16_t filter, const unistring& language,
                                       const AvailableAddonEntry_t* entry, const DBFileUser* file,
                                       const unistring& identifier) {
    // The identifier of the entry takes precedence; the separate argument counts only when there
    // is no entry.
    const unistring& addon = entry ? entry->identifier : identifier;
    if (addon.empty()) return false;
    // Without an entry no build is known, so this test is passed over. A build equal to the limit
    // is still offered.
    if (entry && BuildNumber(entry->creationBuildId) > kLastKnownBuild) return false;
    if (filter == kListEverythingInEnglish) {
        // Outside the add-ons beside the resources, this filter holds nothing back.
        if (kind != kAddonsBesideResources) return true;
        // Web viewer add-ons pass only when the requested language is the main one and the file,
        // if there is one, is of that language too. With the main language and no file everything
        // is listed; with a file of another language the web viewer add-ons drop out.
        if (language.CaseInsensitiveEqual(MainLanguage()) &&
            (!file || FileLanguage(*file).CaseInsensitiveEqual(MainLanguage()))) {
            return true;
        }
        return !IsWebViewerAddon(addon);
    }
    if (filter == kListWithoutWebViewerAddons) return !IsWebViewerAddon(addon);
    return true;
}

// The manager

AddonManager::AddonManager(const DBSession* session, DynamicTemplateXML_DirectorInterface* director, uint64_t kind)
    : mDirector(director), mKind(kind), mSession(session) {
    // The scan reads mKind to choose its folders, so it has to run after the members are
    // initialized.
    LoadAddonsFromDisk();
}

AddonManager::~AddonManager() = default;

std::shared_ptr<DotStringsManager> AddonManager::LoadLanguageStrings(const UniversalPath& languageFile) {
    auto strings = std::make_shared<DotStringsManager>(languageFile);
    // A package without its strings file installs under the names that its template holds.
    (void)strings->ParseFile();
    return strings;
}

DynamicTemplateXML_Director* AddonManager::ConcreteDirector() const {
    // Null both when no director is set and when it is of another class; the summary methods then
    // leave their entry as it is or return an empty text.
    return dynamic_cast<DynamicTemplateXML_Director*>(mDirector);
}

void AddonManager::SetTemplateTable(bool templateTable, const unistring* name) {
    mTemplateTableMode = templateTable;
    // A null name keeps the one set earlier, so the mode can be switched without losing it.
    if (name) mTemplateTableName = *name;
}

// Available add-ons

void AddonManager::GetAvailableAddons(std::vector<AvailableAddonEntry_t>& out, const unistring& language,
                                      const DBFileUser* file, uint16_t filter) {
    out.clear();
    // HasBeenInstalled looks at the cache alone, so the file's list is read first. When that read
    // fails, nothing counts as installed and the add-ons are listed without that test.
    if (file && !FindInstalledAddonList(*file)) (void)LoadInstalledAddonList(*file);
    for (const AvailableAddonEntry_t& available : mAvailable) {
        if (file && HasBeenInstalled(available.identifier, *file)) continue;
        if (!ShouldIncludeAddon(mKind, filter, language, &available, file, {})) continue;
        // A copy is localized, so that the master entry does not take on the language of one
        // caller.
        AvailableAddonEntry_t entry = available;
        LocalizeAvailableEntry(entry, language);
        out.push_back(std::move(entry));
    }
}

bool AddonManager::GetAvailableAddonInfo(const unistring& identifier, AvailableAddonEntry_t& out,
                                         const unistring& language) {
    if (identifier.empty()) return false;
    // Done before the search, so that after an unknown identifier the caller does not keep the
    // texts and properties of an earlier result. An empty identifier returns before this and
    // leaves `out` as it was.
    ClearAvailableAddonEntry(out, false);
    const AvailableAddonEntry_t* available = FindAvailableAddonMasterEntry(identifier);
    if (!available) return false;
    out = *available;
    if (!IsNoLanguage(language)) LocalizeAvailableEntry(out, language);
    return true;
}

void AddonManager::LocalizeAvailableEntry(AvailableAddonEntry_t& entry, const unistring& language) const {
    // Texts that the entry already holds go first, so an entry for which no language is found ends
    // up with none instead of those of another language.
    ClearAvailableAddonEntry(entry, true);
    if (IsNoLanguage(language)) return;
    const auto languages = mLocalized.find(entry.identifier);
    if (languages == mLocalized.end()) return;
    auto texts = languages->second.find(language);
    // The fallback is per add-on: one without the requested language shows its texts in the main
    // language, while others in the same list may show theirs in the requested one.
    if (texts == languages->second.end()) texts = languages->second.find(MainLanguage());
    if (texts != languages->second.end()) entry.localized = texts->second;
}

void AddonManager::ClearAvailableAddonEntry(AvailableAddonEntry_t& entry, bool localizedOnly) {
    entry.localized = {};
    if (localizedOnly) return;
    entry.identifier.clear();
    entry.packageFolder = UniversalPath();
    entry.properties.clear();
}

const IAddonManager::AvailableAddonEntry_t* AddonManager::FindAvailableAddonMasterEntry(
    const unistring& identifier) const {
    // The result points into mAvailable and holds until that list next grows or is emptied;
    // callers that need it longer copy the entry.
    const auto found = std::ranges::find_if(mAvailable, [&](const AvailableAddonEntry_t& entry) {
        return entry.identifier.CaseInsensitiveEqual(identifier);
    });
    return found == mAvailable.end() ? nullptr : &*found;
}

void AddonManager::UnloadAddonLists() {
    // Emptied before mAvailable, because the cached installations point to its entries.
    mInstalled.clear();
    mAvailable.clear();
    mLocalized.clear();
}

void AddonManager::LoadAddonsFromDisk() {
    UnloadAddonLists();
    // The standard folder has to come first: the scan of the user's folder passes over known
    // identifiers, so in the reverse order a user's package could be listed and then replaced by
    // the standard one. Template tables have no user's folder.
    AddAvailableAddonsFromDirectory(GetAddonStandardDirectory(), false);
    if (!IsTemplateTableKind(mKind)) AddAvailableAddonsFromDirectory(GetAddonUserOverrideDirectory(), true);
}

Directory AddonManager::GetAddonStandardDirectory() const {
    struct Standard {
        uint64_t kind;
        DirectoryType base;
        std::u16string_view folder;
    };
    static constexpr Standard kStandardFolders[] = {
        {kAddonsBesideResources, DirectoryType::kLocalization, u"AddonModules"},
        {kAddonsBesideProgram, DirectoryType::kProgram, u"AddonModules"},
        {kTemplateTablesBesideResources, DirectoryType::kLocalization, u"TTModules"},
        {kTemplateTablesBesideProgram, DirectoryType::kProgram, u"AddonModules"},
    };
    for (const Standard& standard : kStandardFolders) {
        if (standard.kind != mKind) continue;
        // The folder is a sibling of the base directory, not a child of it: the path goes up to
        // the parent and down again.
        const Directory folder =
            Directory::GetDirectory(standard.base).GetParent().GetChild(unistring(standard.folder));
        (void)folder.CreateAll();
        return folder;
    }
    // For an unknown kind the unset directory makes AddAvailableAddonsFromDirectory return at
    // once, so the manager has no standard add-ons.
    return {};
}

Directory AddonManager::GetAddonUserOverrideDirectory() const { return XMLPackage_GetAddonUserOverrideLocation(); }

void AddonManager::AddAvailableAddonsFromDirectory(const Directory& directory, bool userOverride) {
    // A standard folder that could not be created is caught here too, since its creation is not
    // checked.
    if (directory.IsEmpty() || !directory.Exists()) return;
    UniversalPathList items;
    if (directory.EnumerateContents(items, ForEachFileFunctor::FilterType::kDirectories)) return;
    // Cache entries point into the list, which is about to grow.
    mInstalled.clear();
    AddonXMLPackageLoader loader;
    for (const UniversalPath& item : items) {
        LocalizedMap localized;
        std::unique_ptr<AvailableAddonEntry_t> entry = loader.CreateEntryFrom(item, localized);
        if (!entry || entry->identifier.empty()) continue;
        // mLocalized holds an item for each identifier added so far and ignores case. It also
        // grows during this loop, so of two packages with one identifier in the user's folder the
        // first found stays, whereas in the standard folder the last one does.
        if (userOverride && mLocalized.contains(entry->identifier)) continue;
        // Replaced as a whole together with the entry below, so that languages of the package
        // known before do not linger beside the new one.
        mLocalized[entry->identifier] = std::move(localized);
        const auto known = std::ranges::find_if(mAvailable, [&](const AvailableAddonEntry_t& each) {
            return each.identifier.CaseInsensitiveEqual(entry->identifier);
        });
        // The replacement keeps its place in the list; an identifier that differs only in case
        // counts as the same add-on and gives no second entry.
        if (known != mAvailable.end()) {
            *known = std::move(*entry);
        } else {
            mAvailable.push_back(std::move(*entry));
        }
    }
}

// Summaries

void AddonManager::LoadSummaryInfo(const unistring& language) {
    // Writes into the master entries, so copies handed out afterwards carry the summaries. A
    // rescan of the folders discards them, and they have to be loaded again.
    for (AvailableAddonEntry_t& entry : mAvailable) LoadSummaryInfoFor(entry, language);
}

void AddonManager::LoadSummaryInfoFor(AvailableAddonEntry_t& entry, const unistring& language) {
    const Directory folder(entry.packageFolder);
    if (entry.packageFolder.IsEmpty() || !folder.Exists()) return;
    UniversalPath languageFile = folder.MakeUniversalPath(language + IXMLPackageCreator::kXMLPC_languagefile_Extension);
    // Falls back to the main language's file. When neither exists, the entry's properties stay
    // untouched.
    if (!languageFile.Exists()) {
        languageFile = folder.MakeUniversalPath(MainLanguage() + IXMLPackageCreator::kXMLPC_languagefile_Extension);
        if (!languageFile.Exists()) return;
    }
    LoadSummaryInfoFromTemplateFor(entry, languageFile);
}

void AddonManager::LoadSummaryInfoFromTemplateFor(AvailableAddonEntry_t& entry, const UniversalPath& languageFile) {
    DynamicTemplateXML_Director* director = ConcreteDirector();
    if (!director) return;
    const UniversalPath templatePath =
        Directory(entry.packageFolder).MakeUniversalPath(unistring(IXMLPackageCreator::kXMLPC_template_xml_Filename));
    DynamicTemplateXML_Director::Document document;
    // A template that cannot be read leaves the properties as they were, since nothing is written
    // before this point.
    if (!director->GetXMLFromFile(templatePath, document, director->GetXMLSupport())) return;
    // Parsed once and shared by the four lookups below.
    const std::shared_ptr<DotStringsManager> strings = LoadLanguageStrings(languageFile);
    entry.properties[unistring(kAM_Property_Summary_Tables)] =
        FetchElementListFromTemplate(document, strings, unistring(kXMLEngine_BaseTableCatalog_Tag));
    entry.properties[unistring(kAM_Property_Summary_Layouts)] =
        FetchElementListFromTemplate(document, strings, unistring(kXMLEngine_LayoutCatalog_Tag));
    entry.properties[unistring(kAM_Property_Summary_Scripts)] =
        FetchElementListFromTemplate(document, strings, unistring(kXMLEngine_ScriptCatalog_Tag));
    // Here it matters only whether any relationship is named; the names themselves are not kept.
    if (!FetchElementListFromTemplate(document, strings, unistring(kXMLEngine_Directives_Tag)).empty())
        entry.properties[unistring(kAM_Property_Summary_RequiresRelationships)] = u"1";
}

unistring AddonManager::FetchElementListFromTemplate(const RefCountedObjPtr<TF_XML_Results>& document,
                                                     const std::shared_ptr<DotStringsManager>& strings,
                                                     const unistring& catalogTag) const {
    const DynamicTemplateXML_Director* director = ConcreteDirector();
    if (!director) return {};
    // Used for a tag that the table does not list: the catalog is sought under its own name in the
    // structure's add action, with no member element named. The views point into catalogTag, which
    // outlives the path.
    SummaryPath path{catalogTag.view(), kXMLEngine_Structure_Tag, kXMLEngine_AddAction_Tag, catalogTag.view(), u""};
    for (const SummaryPath& known : kSummaryPaths) {
        if (catalogTag.CaseInsensitiveEqual(known.tag)) path = known;
    }
    std::vector<unistring> names;
    director->FetchListOfChildren(names, document, unistring(path.section), unistring(path.action),
                                  unistring(path.catalog), unistring(path.member));
    // The template's names serve as keys into the strings. Without strings they become empty, and
    // the join then drops them.
    for (unistring& name : names) name = strings ? strings->GetMapValue(name.view()) : unistring();
    return Util_StringVectorToCommaSep(names);
}

// For example, "A", "", "B" gives "A, B", and "", "B", "C" gives ", B, C", as the separator
// depends on the index and not on what was joined before.
unistring AddonManager::Util_StringVectorToCommaSep(const std::vector<unistring>& items) {
    unistring joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].empty()) continue;
        // As the summaries have always been joined: an empty first item still puts a separator before the next.
        if (i != 0) joined += u", ";
        joined += items[i];
    }
    return joined;
}

unistring AddonManager::GetSummaryInfoFor(const unistring& identifier, unistring key) {
    AvailableAddonEntry_t entry;
    // Asks for no language, as the properties do not depend on the localized texts. The result is
    // empty until LoadSummaryInfo has filled the master entry.
    if (!GetAvailableAddonInfo(identifier, entry, unistring(kAM_DONTCARE_ISO639LangCode))) return {};
    return GetSummaryInfoFor(entry, std::move(key));
}

unistring AddonManager::GetSummaryInfoFor(AvailableAddonEntry_t& entry, unistring key) {
    // A missing key and an empty summary look the same to the caller. The lookup uses find, so it
    // adds no empty property to the entry.
    const auto found = entry.properties.find(key);
    return found == entry.properties.end() ? unistring() : found->second;
}

// Installed add-ons

int32_t AddonManager::CacheKey(const DBFileUser& file) { return static_cast<int32_t>(file.GetFileID()); }

const std::vector<AddonManager::InstalledAddonsBookkeepingEntry_t>* AddonManager::FindInstalledAddonList(
    const DBFileUser& file) const {
    // Null means that the file's list has not been read, or that reading it failed; a file without
    // add-ons has an empty list once it is read. Callers use the difference to decide whether to
    // load.
    const auto found = mInstalled.find(CacheKey(file));
    return found == mInstalled.end() ? nullptr : &found->second;
}

std::vector<AddonManager::InstalledAddonsBookkeepingEntry_t>* AddonManager::FindInstalledAddonList_volatile(
    const DBFileUser& file) {
    const auto found = mInstalled.find(CacheKey(file));
    return found == mInstalled.end() ? nullptr : &found->second;
}

Error AddonManager::LoadInstalledAddonList(const DBFileUser& file) {
    // Dropped before the read, so that a failed reload does not leave the old list to pass for a
    // current one.
    mInstalled.erase(CacheKey(file));
    std::vector<InstalledAddonEntry_t> stored;
    if (Error error = AddonStorageAccess_Installed::FetchList(file, stored)) return error;
    std::vector<InstalledAddonsBookkeepingEntry_t> cached;
    cached.reserve(stored.size());
    for (InstalledAddonEntry_t& entry : stored) {
        // Looked up before the entry is moved on the next line, which takes its identifier away.
        // Null when no package in the folders has this identifier; the installation is still
        // cached.
        const AvailableAddonEntry_t* available = FindAvailableAddonMasterEntry(entry.addonIdentifier);
        cached.push_back({std::move(entry), available});
    }
    mInstalled[CacheKey(file)] = std::move(cached);
    return {};
}

bool AddonManager::GetInstalledAddons(const DBFileUser& file, std::vector<InstalledAddonEntry_t>& out, bool reload) {
    out.clear();
    // The error is not passed on: after a failed read there is no list, and the method returns
    // false below. True with an empty `out` means that the file has no add-ons.
    if (reload || !FindInstalledAddonList(file)) (void)LoadInstalledAddonList(file);
    const auto* cached = FindInstalledAddonList(file);
    if (!cached) return false;
    for (const InstalledAddonsBookkeepingEntry_t& entry : *cached) out.push_back(entry.entry);
    return true;
}

bool AddonManager::GetInstalledAddonInfo(const DBFileUser& file, const unistring& instanceId,
                                         InstalledAddonEntry_t& out) {
    // Looks at the cache alone and does not read the file, so it also returns false while the
    // file's list is not loaded.
    const InstalledAddonsBookkeepingEntry_t* found = FetchInstalledBookkeepingEntry(instanceId, file);
    if (!found) return false;
    out = found->entry;
    return true;
}

const AddonManager::InstalledAddonsBookkeepingEntry_t* AddonManager::FetchInstalledBookkeepingEntry(
    const unistring& instanceId, const DBFileUser& file) const {
    const auto* cached = FindInstalledAddonList(file);
    if (!cached) return nullptr;
    const auto found = std::ranges::find_if(*cached, [&](const InstalledAddonsBookkeepingEntry_t& entry) {
        return entry.entry.instanceId.CaseInsensitiveEqual(instanceId);
    });
    return found == cached->end() ? nullptr : &*found;
}

AddonManager::InstalledAddonsBookkeepingEntry_t* AddonManager::FetchInstalledBookkeepingEntry_volatile(
    const unistring& instanceId, const DBFileUser& file) {
    // The cast is sound because this method is not const: the list found belongs to a manager that
    // may be changed.
    return const_cast<InstalledAddonsBookkeepingEntry_t*>(FetchInstalledBookkeepingEntry(instanceId, file));
}

void AddonManager::AddInstalledAddonToList(const DBFileUser& file, const AvailableAddonEntry_t* available,
                                           const InstalledAddonEntry_t& entry) {
    // `available` must be null or point into mAvailable, as the pointer is kept and
    // HasBeenInstalled reads through it later; the address of a caller's copy would dangle.
    mInstalled[CacheKey(file)].push_back({entry, available});
}

void AddonManager::RemoveInstalledBookkeepingEntry(const unistring& instanceId, const DBFileUser& file) {
    auto* cached = FindInstalledAddonList_volatile(file);
    if (!cached) return;
    const auto found = std::ranges::find_if(*cached, [&](const InstalledAddonsBookkeepingEntry_t& entry) {
        return entry.entry.instanceId.CaseInsensitiveEqual(instanceId);
    });
    // Erasing moves the later entries up, so pointers to this entry and those after it, as
    // FetchInstalledBookkeepingEntry returns them, are invalid from here on.
    if (found != cached->end()) cached->erase(found);
}

bool AddonManager::InstalledAddonNameExists(const unistring& name, const DBFileUser& file,
                                            unistring& instanceIdOut) const {
    const auto* cached = FindInstalledAddonList(file);
    if (!cached) return false;
    for (const InstalledAddonsBookkeepingEntry_t& entry : *cached) {
        // Names are compared without regard to case. The first match wins, and without one
        // instanceIdOut keeps its value.
        if (!entry.entry.installedName.CaseInsensitiveEqual(name)) continue;
        instanceIdOut = entry.entry.instanceId;
        return true;
    }
    return false;
}

bool AddonManager::HasBeenInstalled(const unistring& identifier, const DBFileUser& file) {
    const auto* cached = FindInstalledAddonList(file);
    if (!cached) return false;
    // Matches through the link to the available add-on, so an installation whose package was not
    // found in the folders does not count, even when its stored identifier is the same.
    return std::ranges::any_of(*cached, [&](const InstalledAddonsBookkeepingEntry_t& entry) {
        return entry.available && entry.available->identifier.CaseInsensitiveEqual(identifier);
    });
}

// The key is only the file's id, so the list is dropped at closing, lest a file opened later under
// that id be given it.
void AddonManager::OnFileClose(const DBFileUser& file) { mInstalled.erase(CacheKey(file)); }

// Owners of layout objects

unistring AddonManager::BelongsToWhichInstalledAddon(const TFLayout& layout, const LayoutObject& object) {
    // An object without an owner belongs to no add-on. For an owned one, the file's list must
    // already be cached, as the lookup does not load it.
    const unistring owner = layout.GetObjectStore().GetOwnerID(object.GetKey());
    InstalledAddonEntry_t entry;
    if (owner.empty() || !GetInstalledAddonInfo(layout.GetFileUser(), owner, entry)) return {};
    // Returns the id as the installation stores it, which may differ in case from the owner id of
    // the object.
    return entry.instanceId;
}

unistring AddonManager::BelongsToWhichAvailableAddon(const TFLayout& layout, const LayoutObject& object) {
    const unistring owner = layout.GetObjectStore().GetOwnerID(object.GetKey());
    InstalledAddonEntry_t entry;
    if (owner.empty() || !GetInstalledAddonInfo(layout.GetFileUser(), owner, entry)) return {};
    // Goes from the owner to the installation and from its add-on identifier to the package, so
    // the result is also empty when the installation is known but its package is no longer in the
    // folders.
    const AvailableAddonEntry_t* available = FindAvailableAddonMasterEntry(entry.addonIdentifier);
    return available ? available->identifier : unistring();
}

}  // namespace Zelto
