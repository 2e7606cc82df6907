/*
 * Keeps a theme's description, styles and metadata in its catalog member, and settles the
 * library's picture counts around each edit. Styles and metadata are loaded on first use into
 * mStyles and mMetadata, changed there, and written back to the member's node at once; Commit
 * makes the changes last and Abort gives them up. Create, Open and Duplicate take the picture
 * snapshot that Commit, Abort and Delete later compare with the styles. The cached data is tied to
 * the modification count under which it was loaded, and is dropped when that count has moved on.
 */
#include "engine/theme/TFTheme.h"

#include <locale>
#include <sstream>

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/layout/TFLayout.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/style/vocabulary/StyleNames.h"
#include "engine/theme/TFThemeCatalog.h"
#include "strings/themes.h"

namespace Zelto {
namespace {

// These keys say where each value lies in the stored theme. Data written under a key is no longer
// found if its number changes.
constexpr HBAbstractKey kDisplayNameKey{10};
constexpr HBAbstractKey kOriginalVersionKey{11};
constexpr HBAbstractKey kLocaleKey{12};
constexpr HBAbstractKey kGroupKey{13};
constexpr HBAbstractKey kPreviewKey{14};
constexpr HBAbstractKey kPlatformKey{15};

constexpr std::u16string_view kBaseFontSizeKey = u"kBaseFontSize";

// Serves both LookupPlatform functions, so a platform that is added here can be looked up in
// either direction.
constexpr std::pair<TFTheme::Platform, std::u16string_view> kPlatformNames[] = {
    {TFTheme::Platform::kDesktop, TFTheme::kPlatformDesktop},
    {TFTheme::Platform::kTouch, TFTheme::kPlatformTouch},
    {TFTheme::Platform::kPrint, TFTheme::kPlatformPrint},
};

/// The number that the text begins with, else 0.
double ReadLeadingNumber(const unistring& text) {
    std::istringstream in(text.ToUTF8());
    // The classic locale keeps the period as the decimal point whatever the global locale is:
    // "12.5 pt" gives 12.5 everywhere.
    in.imbue(std::locale::classic());
    double number = 0;
    return in >> number ? number : 0;
}

}  // namespace

TFTheme::TFTheme(TFThemeCatalog& catalog, const HBAbstractKey& key)
    : DBCatalogMember(catalog, key), mImageManager(GetFileUser()) {}

// The copy gets an image manager of its own, without a snapshot, so it cannot settle the picture
// counts of an edit that `other` has begun.
TFTheme::TFTheme(const TFTheme& other) : DBCatalogMember(other), mImageManager(GetFileUser()) {}

TFTheme::~TFTheme() {
    // The owner may itself be half destroyed.
    mLayout = nullptr;
    // An edit still open at this point is given up, and its picture counts are put back with it.
    TFTheme::Abort();
}

// The cast holds because the constructor accepts no other kind of catalog.
TFThemeCatalog& TFTheme::GetThemeCatalog() const { return static_cast<TFThemeCatalog&>(GetCatalog()); }

// Editing

DBAccessLevel TFTheme::GetThemeAccess() const {
    const DBFileUser& file = GetFileUser();
    // Any one of the three is enough: global access, the privilege to create layouts, or
    // read-write access to the layout definitions.
    const bool mayChangeLayouts = file.HasGlobalAccess() || file.HasAccess(Privilege::kCreateLayouts) ||
                                  DBPrivileges(file).GetMaxApplicationAccess(KLayoutDefs) == DBAccessLevel::kReadWrite;
    return mayChangeLayouts ? DBAccessLevel::kReadWrite : DBAccessLevel::kReadOnly;
}

Error TFTheme::CheckThemeAccess() const {
    return GetThemeAccess() == DBAccessLevel::kReadWrite ? Error::kNone : Error::kNoPrivilege;
}

Error TFTheme::Create(const HBAbstractKey& key) {
    if (Error error = CheckThemeAccess()) return error;
    if (Error error = DBCatalogMember::Create(key)) return error;
    // A new theme has no pictures in the library yet. Starting from an empty snapshot makes the
    // first commit add every one that its styles use.
    mImageManager.TakeSnapshot({});
    return {};
}

Error TFTheme::Create(const unistring& id) {
    if (Error error = Create()) return error;
    return SetName(id);
}

Error TFTheme::Open(bool skipPrivilegeTest) {
    // The access test comes before the test for an open theme, so a caller without the privilege
    // is refused even when the theme is already open.
    if (!skipPrivilegeTest && GetAccessMode() != AccessMode::kUnchecked) {
        if (Error error = CheckThemeAccess()) return error;
    }
    // An open theme keeps its first snapshot. A new one would take in the edits made so far, and
    // the commit would then find no difference to pass on.
    if (IsOpen()) return {};
    const Error error = DBCatalogMember::Open(false);
    if (error == Error::kDataMissing) return Error::kThemeMissing;
    if (error == Error::kLockConflict) return Error::kThemeLocked;
    if (error) return error;
    // Stale styles must go before the snapshot is taken, or it would count pictures that the
    // stored theme may no longer use.
    DropStaleData();
    mImageManager.TakeSnapshot(ListStyles());
    return {};
}

Error TFTheme::DoCommitProcessing(InteractiveErrorHandler*) {
    // Adds the references that the edit has gained. Commit releases the ones it has lost, but only
    // after the base commit has succeeded.
    mImageManager.RetainForCommit(ListStyles());
    return {};
}

Error TFTheme::Commit(bool isLast, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    // On failure the theme keeps its snapshot, including what RetainForCommit added, so a
    // following Abort can take those references back.
    if (Error error = DBCatalogMember::Commit(isLast, handler)) return error;
    // The cached styles and metadata are what was just committed. Without the new count,
    // DropStaleData would throw them away as out of date.
    mLoadedModCount = GetModCount();
    mImageManager.PostProcessForCommit(ListStyles());
    return {};
}

void TFTheme::Abort() {
    if (!IsOpen()) return;
    DBCatalogMember::Abort();
    // Pictures stored during the edit are in the snapshot but not in the styles as they were
    // before, so the difference releases them.
    mImageManager.PostProcessForCommit(ListStyles());
}

Error TFTheme::Delete(InteractiveErrorHandler* handler) {
    if (Error error = CheckThemeAccess()) return error;
    DropStaleData();
    const bool wasOpen = IsOpen();
    // Gathered before the base Delete, while the styles can still be read. The list holds pointers
    // rather than copies, so the cached data is cleared only after the last use of it.
    const ImageMemoryManager::StyleList styles = ListStyles();
    if (Error error = DBCatalogMember::Delete(handler)) return error;
    // Until an edit is settled, the library counts the snapshot rather than the styles.
    if (wasOpen) mImageManager.PostProcessForCommit(styles);
    // With 2 uses in the snapshot and 3 in the styles, the step above adds 1 and this one takes
    // away 3, which releases exactly what the library had counted.
    mImageManager.PostProcessForDelete(styles);
    ClearCachedData();
    return {};
}

Error TFTheme::Duplicate(const DBCatalogMember& source) {
    if (Error error = CheckThemeAccess()) return error;
    if (Error error = CreateCopy(source)) return error;
    mImageManager.TakeSnapshot({});
    // Against the empty snapshot every picture of the copy is new: one that its styles use twice
    // gains two references.
    mImageManager.PostProcessForDuplicate(ListStyles());
    return {};
}

void TFTheme::ClearCachedData() {
    mStyles.reset();
    mMetadata.reset();
    mPropertyValues.clear();
    // A layout that is not loaded is left alone.
    if (mLayout && mLayout->IsLoaded()) mLayout->ClearStyleCaches();
    DBCatalogMember::ClearCachedData();
}

void TFTheme::DropStaleData() {
    // Without cached styles or metadata, mLoadedModCount describes nothing and is not compared.
    if ((mStyles || mMetadata) && mLoadedModCount != GetModCount()) ClearCachedData();
}

bool TFTheme::DoRecover(Task& task, RecoverInfo& info) {
    const bool repaired = DBCatalogMember::DoRecover(task, info);
    // Reports only what the snapshot holds, so a theme without one adds no references.
    mImageManager.Recover(info);
    return repaired;
}

unistring TFTheme::GenerateNewName() const {
    // With three members in the catalog the name ends in 4. Whether it is free is tested in
    // Rename, not here.
    return Localized(StringId::kNewThemeName) + unistring::NumToString(GetCatalog().GetMemberCount(true) + 1);
}

Error TFTheme::Rename(const unistring& displayName, bool commit) {
    if (Error error = IsOpen() ? Error() : Open()) return error;
    Error error = ValidateName(displayName);
    // The theme's own name in other capitals skips the test for uniqueness, since the name it
    // would clash with is its own. A new theme is always tested.
    if (!error && (IsNew() || !displayName.CaseInsensitiveEqual(GetDisplayName()))) {
        error = GetThemeCatalog().IsDisplayNameUnique(displayName);
    }
    if (!error) SetDisplayName(displayName);
    // Without `commit` the theme stays open, even after an error, and the caller must commit or
    // abort.
    if (!commit) return error;
    if (!error) error = Commit(false);
    // Gives up the whole edit, including changes made before this call if the theme was already
    // open.
    if (error) Abort();
    return error;
}

// Description

unistring TFTheme::GetDisplayName() const { return GetMemberText(kDisplayNameKey); }

void TFTheme::SetDisplayName(const unistring& name) { SetMemberData(kDisplayNameKey, name); }

unistring TFTheme::GetDescription() const { return GetMemberText(KDescription); }

void TFTheme::SetDescription(const unistring& description) { SetMemberData(KDescription, description); }

unistring TFTheme::GetLocale() const { return GetMemberText(kLocaleKey); }

void TFTheme::SetLocale(const unistring& locale) { SetMemberData(kLocaleKey, locale); }

unistring TFTheme::GetGroup() const { return GetMemberText(kGroupKey); }

void TFTheme::SetGroup(const unistring& group) { SetMemberData(kGroupKey, group); }

int TFTheme::GetOriginalVersion() const { return GetMemberDataSwapped<std::int32_t>(kOriginalVersionKey); }

void TFTheme::SetOriginalVersion(int version) { SetMemberDataSwapped<std::int32_t>(kOriginalVersionKey, version); }

TFTheme::Platform TFTheme::GetPlatform() const { return GetMemberDataSwapped<Platform>(kPlatformKey); }

void TFTheme::SetPlatform(Platform platform) { SetMemberDataSwapped(kPlatformKey, platform); }

unistring TFTheme::GetBaseThemeName() const {
    // A theme with no stored base falls back on a standard one that suits its platform.
    if (unistring id = GetMemberText(KBaseThemeName); !id.empty()) return id;
    return GetPlatform() == Platform::kTouch ? kTFLAYOUT_MINIMTOUCH_THEME_ID : kTFLAYOUT_MINIMALIST_THEME_ID;
}

void TFTheme::SetBaseThemeName(const unistring& id) { SetMemberData(KBaseThemeName, id); }

int TFTheme::GetBaseThemeVersion() const {
    const int version = GetMemberDataSwapped<std::int32_t>(KBaseThemeVersion);
    // A stored 0 counts as not set. If the original version is 5 and no base version was written,
    // the answer is 5.
    return version != 0 ? version : GetOriginalVersion();
}

void TFTheme::SetBaseThemeVersion(int version) { SetMemberDataSwapped<std::int32_t>(KBaseThemeVersion, version); }

void TFTheme::GetPreviewPicture(DBBinaryData& picture) const {
    // Leaves `picture` as it was when the theme has no preview.
    if (Exists() && GetDataPos().At(kPreviewKey).Exists()) picture.LoadFromPosition(GetDataPos(), kPreviewKey);
}

void TFTheme::SetPreviewPicture(const UniversalPath& file) {
    DBBinaryData picture;
    picture.LoadImageFromFile(file);
    SavePreviewPicture(picture);
}

void TFTheme::SetPreviewPicture(BlobProxy bytes, QuadChar type) {
    DBBinaryData picture;
    picture.LoadImageFromMemory(bytes, type);
    SavePreviewPicture(picture);
}

void TFTheme::SavePreviewPicture(DBBinaryData& picture) {
    // Does nothing unless the theme is open. The picture is saved with the theme's own data and is
    // not counted by mImageManager.
    if (!IsOpen()) return;
    HBPosition data = GetDataPos();
    picture.SaveToPosition(data, kPreviewKey);
    SetChanged();
}

unistring TFTheme::LookupPlatform(Platform platform) {
    for (const auto& [code, name] : kPlatformNames) {
        if (code == platform) return name;
    }
    // Empty for a value that is not in the table.
    return {};
}

TFTheme::Platform TFTheme::LookupPlatform(const unistring& name) {
    for (const auto& [code, known] : kPlatformNames) {
        if (name.CaseInsensitiveEqual(known)) return code;
    }
    // An unknown or empty name counts as desktop.
    return Platform::kDesktop;
}

// Styles

bool TFTheme::PrepareToLoad(HBPosition& position) const {
    if (!SetupNodePos(position, GetItemPosKey())) return false;
    // The count is noted only for the first of the two caches to load. Noting it again for the
    // second would make an older first one look current.
    if (!mStyles && !mMetadata) mLoadedModCount = GetModCount();
    return true;
}

// Answers null when the theme's node cannot be reached. The pointer belongs to the theme and is
// good only until ClearCachedData.
ThemeDef* TFTheme::LoadStyles() const {
    if (mStyles) return mStyles.get();
    if (HBPosition position; PrepareToLoad(position)) {
        mStyles = std::make_unique<ThemeDef>(GetFileUser());
        mStyles->Load(position, KStyleDefs);
    }
    return mStyles.get();
}

const ThemeDef* TFTheme::GetStyles() const { return LoadStyles(); }

ThemeDef* TFTheme::Styles() { return LoadStyles(); }

bool TFTheme::HasStyles() const { return LoadStyles() && !mStyles->IsEmpty(); }

void TFTheme::SetStyles(const ThemeDef& styles) {
    if (!IsOpen() || !LoadStyles()) return;
    *mStyles = styles;
    // The cached styles and the stored ones must change together, because readers are given the
    // cached ones.
    WriteStyles();
}

void TFTheme::MergeStyles(const ThemeDef& styles) {
    if (!IsOpen() || !LoadStyles()) return;
    // Loading comes first, so that the merge adds to the stored styles instead of replacing them.
    mStyles->Merge(styles);
    WriteStyles();
}

void TFTheme::WriteStyles() {
    HBPosition position;
    if (!mStyles || !IsOpen() || !SetupNodePos(position, GetItemPosKey())) return;
    mStyles->Save(position, KStyleDefs);
    SetChanged();
}

void TFTheme::GetAllStyles(ImageMemoryManager::StyleList& styles) const {
    if (LoadStyles()) mStyles->GetAllStyles(styles);
}

// The entries point to styles held by the theme, so the list must not outlive the cached data. It
// is empty when the styles cannot be loaded.
ImageMemoryManager::StyleList TFTheme::ListStyles() const {
    ImageMemoryManager::StyleList styles;
    GetAllStyles(styles);
    return styles;
}

std::string TFTheme::GetCSS() const { return HasStyles() ? mStyles->GetCSS() : std::string(); }

// Metadata

ThemeMetadata* TFTheme::LoadMetadata() const {
    if (mMetadata) return mMetadata.get();
    if (HBPosition position; PrepareToLoad(position)) {
        mMetadata = std::make_unique<ThemeMetadata>();
        mMetadata->Load(position, KMetadataDefs);
    }
    return mMetadata.get();
}

const ThemeMetadata* TFTheme::GetMetadata() const { return LoadMetadata(); }

bool TFTheme::HasMetadata() const { return LoadMetadata() && !mMetadata->IsEmpty(); }

void TFTheme::SetMetadata(const ThemeMetadata& metadata) {
    if (!IsOpen() || !LoadMetadata()) return;
    *mMetadata = metadata;
    WriteMetadata();
}

void TFTheme::MergeMetaData(const ThemeMetadata& other, const ThemeDef& styles) {
    if (!IsOpen() || !LoadMetadata()) return;
    mMetadata->Merge(other, styles);
    WriteMetadata();
}

void TFTheme::WriteMetadata() {
    HBPosition position;
    if (!mMetadata || !IsOpen() || !SetupNodePos(position, GetItemPosKey())) return;
    mMetadata->Save(position, KMetadataDefs);
    // Values already converted from the old metadata would otherwise still be handed out.
    mPropertyValues.clear();
    SetChanged();
}

unistring TFTheme::GetMetadataValue(ThemeMetadata::Category category, const unistring& key) const {
    return LoadMetadata() ? mMetadata->GetValue(category, key) : unistring();
}

unistring TFTheme::GetMetadataKey(ThemeMetadata::Category category, const unistring& value) const {
    return LoadMetadata() ? mMetadata->GetKey(category, value) : unistring();
}

unistring TFTheme::GetDisplayNameForNamedStyle(const unistring& styleName) const {
    return GetMetadataValue(ThemeMetadata::kNamedStyles, styleName);
}

Coord TFTheme::GetMetadataValueAsCoord(ThemeMetadata::Category category, const unistring& key) const {
    const unistring value = GetMetadataValue(category, key);
    // A missing value gives -1, which keeps it apart from a stored 0.
    return value.empty() ? Coord::kNegativeOne : Coord(static_cast<double>(value.StringToNum()));
}

std::shared_ptr<const PropertyValue> TFTheme::GetMetadataValueAsPropertyValue(ThemeMetadata::Category category,
                                                                              const unistring& key) const {
    // The base font size is the only entry with a conversion; any other key gives null.
    if (key != kBaseFontSizeKey) return nullptr;
    // Later calls share the object made by the first, until the metadata is written or the cached
    // data is cleared. A missing value is not kept, so it is looked up again each time.
    if (const auto kept = mPropertyValues.find({category, key}); kept != mPropertyValues.end()) return kept->second;
    const unistring value = GetMetadataValue(category, key);
    if (value.empty()) return nullptr;
    return mPropertyValues[{category, key}] =
               std::make_shared<const PropertyValue>(TFStyle::Length::Points(ReadLeadingNumber(value)));
}

// Kinds of theme

bool TFTheme::IsCustom() const {
    const unistring id = GetName();
    // Compares everything before the last period, which cuts off the suffix that MakeCustom adds.
    // An id without a period is compared whole.
    return id.substr(0, id.rfind(u'.')) == kCustomThemeBundleID;
}

Error TFTheme::MakeCustom() {
    if (Error error = IsOpen() ? Error() : Open()) return error;
    // The base is recorded only the first time. A theme that is already custom gets a new id but
    // still names the theme it first came from.
    if (!IsCustom()) {
        SetBaseThemeVersion(GetOriginalVersion());
        // Must come before SetName below, which replaces the id that is recorded here.
        SetBaseThemeName(GetName());
    }
    SetGroup(kCustomThemeGroupName);
    unistring suffix = UUniqueID::GenerateAsHex();
    suffix.ReplaceAll(u'-', u'_');
    // The theme is left open with the change uncommitted.
    return SetName(unistring(kCustomThemeBundleID) + u'.' + suffix);
}

bool TFTheme::IsClassicTheme() const { return GetName() == kTFLAYOUT_CLASSIC_THEME_ID; }

bool TFTheme::IsClassicRefinedTheme() const {
    const unistring id = GetName();
    return id == kTFLAYOUT_COOL_THEME_ID || id == kTFLAYOUT_WARM_THEME_ID;
}

bool TFTheme::IsDeprecatedTheme() const { return kTFLayoutDeprecatedThemes.contains(GetName().view()); }

// Layouts

Error TFTheme::SaveChangesFromLayout(const TFLayout& layout) {
    if (Error error = IsOpen() ? Error() : Open()) return error;
    // Stands in for the layout's styles when it has none, since merging metadata needs a set of
    // styles to go with it.
    const ThemeDef noStyles(GetFileUser());
    const ThemeDef* localStyles = layout.GetLocalStyles();
    if (localStyles) MergeStyles(*localStyles);
    if (const ThemeMetadata* metadata = layout.GetMetadata()) {
        MergeMetaData(*metadata, localStyles ? *localStyles : noStyles);
    }
    // The merged styles change what the theme gives its layout, so styles that the layout worked
    // out earlier no longer hold. Committing is left to the caller.
    if (mLayout) mLayout->ClearStyleCaches();
    return {};
}

bool TFTheme::IsAnyLevelSummaryPart(const TFStyle::ObjectType& part) {
    // Grand summaries are compared whole, but sub-summaries by base type, so that one match covers
    // all the variants of each.
    return part == TFStyle::kLeadingGrandSummaryPart || part == TFStyle::kTrailingGrandSummaryPart ||
           part.HasBaseType(TFStyle::kLeadingSubSummaryPart) || part.HasBaseType(TFStyle::kTrailingSubSummaryPart);
}

bool TFTheme::GetTextObjectStyleNameForPart(const TFStyle::ObjectType& part, bool summaryOnly, unistring& name) {
    using TFStyle::StyleNameStringID;
    // `name` is left unchanged when the answer is false. The body never has a style name of its
    // own here, whatever `summaryOnly` says.
    if (part == TFStyle::kBodyPart || (summaryOnly && !IsAnyLevelSummaryPart(part))) return false;
    const bool isNavigation = part == TFStyle::kTopNavPart || part == TFStyle::kBottomNavPart;
    // The top and bottom navigation parts share one style name; other parts use their own.
    name = isNavigation ? GetStyleNameString(StyleNameStringID::kNavigationPart) : unistring(part.GetName());
    name += GetStyleNameString(StyleNameStringID::kTextSuffix);
    return true;
}

}  // namespace Zelto
