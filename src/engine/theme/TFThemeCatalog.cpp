/*
 * Keeps a file's themes as catalog members and brings in themes from their folders when they are
 * asked for by id. Requests for the desktop, touch, print and classic themes all pass through
 * ImportTheme to ThemeFileMgr, which updates the theme the file holds or imports it. The catalog
 * also keeps one handle on the classic theme between calls: GetClassicThemeKey refreshes it, while
 * GetClassicTheme only finds it and hands it out.
 */
#include "engine/theme/TFThemeCatalog.h"

#include "engine/theme/TFTheme.h"
#include "engine/theme/ThemeFileMgr.h"

namespace Zelto {

TFThemeCatalog::TFThemeCatalog(DBFileUser& file) : DBCatalog(file, KThemeDefs, kLongNames) { AddMemberOrdering(*this); }

// The copy starts without a classic theme handle and makes its own on demand, because a handle is
// bound to the catalog it was made with.
TFThemeCatalog::TFThemeCatalog(const TFThemeCatalog& other) : DBCatalog(other), M_DBNameList(other) {
    AddMemberOrdering(*this);
}

TFThemeCatalog::~TFThemeCatalog() = default;

Error TFThemeCatalog::Open(bool ignorePrivileges) {
    const Error error = DBCatalog::Open(ignorePrivileges);
    return error == Error::kLockConflict ? Error::kThemeLocked : error;
}

bool TFThemeCatalog::WriteDefaults() {
    const bool needsCommit = DBCatalog::WriteDefaults();
    // A stored default is left alone, so nothing is imported for a file that has one.
    if (HasMemberData(KDefaults)) return needsCommit;
    // A theme that cannot be had now is looked for again when the file is next opened.
    const HBAbstractKey key = GetDefaultThemeKey();
    if (key == KUnknown) return needsCommit;
    const bool wasOpen = IsOpen();
    if (Open()) return false;
    SetDefaultThemeKey(key);
    // When this call had to open the catalog, a commit is needed even if the base class asked for
    // none.
    return needsCommit || !wasOpen;
}

Error TFThemeCatalog::Recover(Task& task, RecoverInfo& info) {
    // The result is ignored, so recovery goes on with whatever the scan found. Retired themes are
    // included.
    ThemeFileMgr::Instance().ScanThemes(false);
    return DBCatalog::Recover(task, info);
}

std::unique_ptr<DBCatalogMember> TFThemeCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<TFTheme>(*this, key);
}

std::unique_ptr<DBMemberIterator> TFThemeCatalog::MakeIterator(OrderingID ordering) {
    return MakeThemeIterator(ordering);
}

std::unique_ptr<DBMemberTypedIterator<TFTheme>> TFThemeCatalog::MakeThemeIterator(OrderingID ordering) {
    if (ordering != OrderingID::kKey && ordering != OrderingID::kName) return nullptr;
    return std::make_unique<DBMemberTypedIterator<TFTheme>>(*this, ordering);
}

// Names

void TFThemeCatalog::GetDisplayNames(std::set<unistring>& names) {
    for (const HBAbstractKey& key : GetMemberKeys()) names.insert(TFTheme(*this, key).GetDisplayName());
}

Error TFThemeCatalog::IsDisplayNameUnique(const unistring& displayName) {
    for (const HBAbstractKey& key : GetMemberKeys()) {
        if (TFTheme(*this, key).GetDisplayName().CaseInsensitiveEqual(displayName)) return Error::kNameExists;
    }
    return {};
}

void TFThemeCatalog::GetNamesOfBuiltInThemes(std::vector<unistring>* names) {
    if (!names) return;
    for (const HBAbstractKey& key : GetMemberKeys()) {
        if (const TFTheme theme(*this, key); !theme.IsCustom()) names->push_back(theme.GetName());
    }
    ThemeFileMgr& folders = ThemeFileMgr::Instance();
    // After a failed scan the names gathered from the file still stand.
    if (folders.ScanThemes(false)) return;
    for (const ThemeFileItem& item : folders.GetThemeFiles()) names->push_back(item.mManifest.mID);
}

// The default and the classic theme

HBAbstractKey TFThemeCatalog::GetDefaultThemeKey() {
    HBAbstractKey key = KUnknown;
    // The error can be dropped, since a failed import shows as KUnknown in the key.
    if (!GetMemberData(KDefaults, key)) GetDefaultDesktopThemeKey(key);
    return key;
}

void TFThemeCatalog::SetDefaultThemeKey(const HBAbstractKey& key) { SetMemberData(KDefaults, key); }

Error TFThemeCatalog::GetDefaultDesktopThemeKey(HBAbstractKey& key) {
    return ImportTheme(kTFLAYOUT_DESKTOP_THEME_ID, key);
}

Error TFThemeCatalog::GetDefaultTouchThemeKey(HBAbstractKey& key) { return ImportTheme(kTFLAYOUT_TOUCH_THEME_ID, key); }

Error TFThemeCatalog::GetDefaultPrintThemeKey(HBAbstractKey& key) { return ImportTheme(kTFLAYOUT_PRINT_THEME_ID, key); }

Error TFThemeCatalog::GetClassicThemeKey(HBAbstractKey& key) {
    const Error error = ImportTheme(kTFLAYOUT_CLASSIC_THEME_ID, key);
    // The key is tested rather than the error: when the update of a held theme fails, both an
    // error and a usable key come back.
    if (key == KUnknown) return error;
    if (!mClassicTheme) mClassicTheme = std::make_unique<TFTheme>(*this, key);
    // The theme may just have been updated, or imported anew after it was deleted.
    mClassicTheme->SetKey(key);
    mClassicTheme->DropStaleData();
    return error;
}

TFTheme* TFThemeCatalog::GetClassicTheme() {
    if (mClassicTheme) return mClassicTheme.get();
    // Looking up by name works because a theme's name is its id.
    if (HBAbstractKey key; GetKeyByName(kTFLAYOUT_CLASSIC_THEME_ID, key)) {
        mClassicTheme = std::make_unique<TFTheme>(*this, key);
    }
    return mClassicTheme.get();
}

Error TFThemeCatalog::ImportTheme(const unistring& id, HBAbstractKey& key) {
    return ThemeFileMgr::Instance().LoadThemeByID(id, *this, key);
}

}  // namespace Zelto
