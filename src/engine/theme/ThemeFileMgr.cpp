/*
 * Finds the theme folders on disk, remembers the last scan, and imports or updates a file's themes
 * from it. ScanThemes fills a list of its own and swaps it in under mMutex; the comparing and
 * updating methods use that list as it stands, so a scan has to come first. LoadThemeByID runs the
 * whole path: scan, look in the file, then update the theme found there or import it. Changes to a
 * theme go through open or create, LoadFromDirectory and commit, and a failure on the way leaves
 * the stored theme as it was.
 */
#include "engine/theme/ThemeFileMgr.h"

#include <algorithm>
#include <map>

#include "basekit/io/File.h"
#include "engine/session/TFFileUser.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto {
namespace {

using ItemList = ThemeFileMgr::ItemList;

constexpr char16_t kThemesFolder[] = u"Themes";
/// The language of the main manifests.
constexpr char16_t kBaseLocale[] = u"en";

// Collects one item for each folder whose manifest can be parsed. It holds references to the
// parser and the list, so both must outlive it.
class ThemeDirectoryFunctor final : public ForEachFileFunctor {
public:
    ThemeDirectoryFunctor(const ThemeManifestModel::Parser& parser, ItemList& items, bool excludeRetired)
        : ForEachFileFunctor(FilterType::kDirectories),
          mParser(parser),
          mItems(items),
          mExcludeRetired(excludeRetired) {}

    bool operator()(const UniversalPath& folder) override {
        ThemeManifestModel manifest;
        // The empty locale selects the main manifest, so the items do not depend on a language.
        if (manifest.ParseDirectory(mParser, folder, {})) return false;
        const bool isRetired =
            manifest.mID == kTFLAYOUT_CLASSIC_THEME_ID || kTFLayoutDeprecatedThemes.contains(manifest.mID.view());
        if (!mExcludeRetired || !isRetired) mItems.push_back({std::move(manifest), folder});
        return true;
    }

private:
    const ThemeManifestModel::Parser& mParser;
    ItemList& mItems;
    bool mExcludeRetired;
};

const ThemeFileItem* FindItem(const ItemList& items, const unistring& id, const unistring& locale) {
    // Searching from the back lets a user's folder win over a built-in one with the same id,
    // because ScanThemes adds the user's folders last.
    const auto item = std::find_if(items.rbegin(), items.rend(), [&](auto& each) { return each.mManifest.mID == id; });
    if (item == items.rend()) return nullptr;
    // The main manifest serves an empty locale and the base one; another locale needs a manifest
    // file of its own. If the item found lacks it, the result is null, with no second look at
    // earlier items.
    const bool servesLocale =
        locale.empty() || locale == kBaseLocale || File::Exists(ThemeManifestModel::MakePath(item->mPath, locale));
    return servesLocale ? &*item : nullptr;
}

}  // namespace

ThemeFileMgr& ThemeFileMgr::Instance(TM_ClientType type) {
    // The manager is built once, so the client type counts only in the very first call.
    static ThemeFileMgr sManager(type);
    return sManager;
}

// Folders

void ThemeFileMgr::GetThemeDirectory(Directory& directory, TM_ClientType type) {
    if (type == TM_ClientType::kDesktop) {
        directory = Directory::GetDirectory(DirectoryType::kLocalization).GetParent();
    } else if (type == TM_ClientType::kHost) {
        // A program folder of /app/bin gives /app/Resources/Themes.
        directory = Directory::GetDirectory(DirectoryType::kProgram).GetParent().GetChild(u"Resources");
    }
    // For any other client type, the folder is appended to the directory that the caller passed
    // in.
    directory.SetToChild(kThemesFolder);
}

bool ThemeFileMgr::GetUserThemeDirectory(Directory& directory) {
    directory = Directory::GetDirectory(DirectoryType::kUserData);
    for (const char16_t* level : {u"Tessaform", u"Extensions", kThemesFolder}) directory.SetToChild(level);
    return directory.CreateAll().IsOK();
}

Error ThemeFileMgr::ScanThemes(bool excludeRetired) {
    // Gathered outside the lock, so readers are not held up by disk access and see the old list
    // until the new one is complete.
    ItemList items;
    const ThemeManifestModel::Parser parser = mXML.GetParser(TF_XML_Parser::kDOM);
    ThemeDirectoryFunctor collect(parser, items, excludeRetired);
    Directory builtIn;
    GetThemeDirectory(builtIn, mClientType);
    Error error = builtIn.ProcessFiles(collect);
    if (Directory user; GetUserThemeDirectory(user)) error = user.ProcessFiles(collect);

    const std::lock_guard lock(mMutex);
    // The list is replaced even after an error, and keys set by AnalyzeThemeKeys go with the old
    // one.
    mThemeFiles = std::move(items);
    mLastScan = DateTime::Now();
    // An invalid time marks a scan that failed.
    if (error) mLastScan.Invalidate();
    return error;
}

ItemList ThemeFileMgr::GetThemeFiles() const {
    const std::lock_guard lock(mMutex);
    return mThemeFiles;
}

DateTime ThemeFileMgr::GetLastScan() const {
    const std::lock_guard lock(mMutex);
    return mLastScan;
}

// The pointer leads into the kept list and is good only until the next scan replaces it. Update
// works on a copy of the list for that reason.
const ThemeFileItem* ThemeFileMgr::GetThemeFileItemByID(const unistring& id, const unistring& locale) const {
    const std::lock_guard lock(mMutex);
    return FindItem(mThemeFiles, id, locale);
}

// Takes the first match, unlike FindItem. The index is 0 both for a match at the front and for
// none, so the return value has to be checked.
bool ThemeFileMgr::IsThemeIDInVector(const unistring& id, const ItemList& items, std::int32_t& index) {
    const auto item = std::ranges::find_if(items, [&](const ThemeFileItem& each) { return each.mManifest.mID == id; });
    index = item == items.end() ? 0 : static_cast<std::int32_t>(item - items.begin());
    return item != items.end();
}

// Comparing with a file

Error ThemeFileMgr::AnalyzeThemes(const TFFileUser& file, ItemList& current, ItemList& missing, ItemList& newer) const {
    TFThemeCatalog& catalog = file.GetThemeCatalog();
    std::map<unistring, int> installed;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        const TFTheme theme(catalog, key);
        const unistring id = theme.GetName();
        // A theme without an id or a positive version does not count as installed, so its folder
        // is listed as missing.
        if (!id.empty() && theme.GetOriginalVersion() > 0) installed.try_emplace(id, theme.GetOriginalVersion());
    }
    for (ItemList* list : {&current, &missing, &newer}) list->clear();
    // GetThemeFiles returns a copy, so moving items out of it leaves the manager's list intact.
    for (ThemeFileItem& item : GetThemeFiles()) {
        const auto theme = installed.find(item.mManifest.mID);
        // If the file holds version 3, a folder with version 5 goes to the newer ones, and one
        // with version 3 or 2 to the current ones.
        ItemList& list = theme == installed.end() ? missing : theme->second < item.mManifest.mVersion ? newer : current;
        list.push_back(std::move(item));
    }
    return {};
}

Error ThemeFileMgr::AnalyzeThemeKeys(const TFFileUser& file) {
    const TFThemeCatalog& catalog = file.GetThemeCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        const unistring id = catalog.GetMemberName(key);
        // Taken after the catalog has been read, so the lock covers only the search and the write.
        const std::lock_guard lock(mMutex);
        if (std::int32_t index; IsThemeIDInVector(id, mThemeFiles, index)) mThemeFiles[index].mKey = key;
    }
    return {};
}

// Importing and updating

Error ThemeFileMgr::GetThemeKeyByID(const unistring& id, const TFFileUser& file, HBAbstractKey& key) {
    return LoadThemeByID(id, file.GetThemeCatalog(), key);
}

Error ThemeFileMgr::LoadThemeByID(const unistring& id, TFThemeCatalog& catalog, HBAbstractKey& key) {
    key = KUnknown;
    if (Error error = ScanThemes(false)) return error;
    for (const HBAbstractKey& held : catalog.GetMemberKeys()) {
        TFTheme theme(catalog, held);
        if (theme.GetName() != id) continue;
        // Set before the update, so that the caller can still use the held theme when updating it
        // fails.
        key = held;
        bool updated;
        return UpdateTFThemeVersion(theme, updated);
    }
    const ItemList items = GetThemeFiles();
    std::int32_t index;
    // An id without a folder is no error: the result is OK and the key stays KUnknown, so callers
    // must test the key.
    return IsThemeIDInVector(id, items, index) ? Import(items[index], catalog, key) : Error();
}

Error ThemeFileMgr::Import(const ThemeFileItem& item, TFThemeCatalog& catalog, HBAbstractKey& key) {
    // A theme that is not committed is aborted when the handle goes.
    TFTheme theme(catalog);
    if (Error error = theme.Create(item.mManifest.mID)) return error;
    if (Error error = theme.LoadFromDirectory(item.mPath, mXML, false)) return error;
    if (Error error = theme.Commit(false)) return error;
    // Set only after the commit, so a failed import leaves the caller's key untouched.
    key = theme.GetKey();
    return {};
}

Error ThemeFileMgr::Update(TFTheme& theme, bool& updated, const ThemeVersionComparator& comparator, bool localReload) {
    updated = false;
    const ItemList items = GetThemeFiles();
    // A custom theme has an id of its own, so it is matched to a folder through its base theme.
    const ThemeFileItem* item = FindItem(items, theme.IsCustom() ? theme.GetBaseThemeName() : theme.GetName(),
                                         localReload ? unistring() : theme.GetLocale());
    // Finding no folder, or one whose version the comparator turns down, counts as success with
    // `updated` left false.
    if (!item || !comparator.Compare(item->mManifest.mVersion)) return {};
    const Error error = ReloadTheme(theme, item->mPath, localReload);
    updated = error.IsOK();
    return error;
}

Error ThemeFileMgr::UpdateTFThemeVersion(TFTheme& theme, bool& updated) {
    return Update(theme, updated, ThemeVersionComparator(theme.GetOriginalVersion()), false);
}

// Differs from UpdateTFThemeVersion in the comparator and in the language: the theme's locale
// neither limits the choice of folder nor selects the manifest.
Error ThemeFileMgr::LocalReloadTheme(TFTheme& theme, bool& updated) {
    return Update(theme, updated, RecoverComparator(theme.GetOriginalVersion()), true);
}

Error ThemeFileMgr::ReloadTheme(TFTheme& theme, const UniversalPath& folder, bool localReload) {
    if (Error error = theme.Open()) return error;
    Error error = theme.LoadFromDirectory(folder, mXML, localReload);
    if (!error) error = theme.Commit();
    // Covers a failed load as well as a failed commit, dropping what was half loaded. A failed
    // Open has already returned, as there is nothing to abort then.
    if (error) theme.Abort();
    return error;
}

// Compares no versions, so the folder is loaded even when the theme is up to date.
Error ThemeFileMgr::ReloadTheme(const HBAbstractKey& key, const UniversalPath& folder, const TFFileUser& file) {
    TFTheme theme(file.GetThemeCatalog(), key);
    return ReloadTheme(theme, folder, false);
}

}  // namespace Zelto
