// The theme of a layout, the layout's own changes to it, and named styles.

#include "basekit/crypto/UUniqueID.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

// Starts the generated keys of named styles. The key identifies the style, while its display name
// is kept in the metadata, so a rename leaves the key alone.
constexpr char16_t kNamedStyleKeyPrefix[] = u"TF-";

/// Keeps styles from caching values while their sources are half changed.
struct StyleCachesOff {
    // Each guard pairs one disable with one enable, also on an early return. Copying is deleted
    // because a copy would enable the caches a second time.
    StyleCachesOff() { BaseStyle::DisableCache(); }
    StyleCachesOff(const StyleCachesOff&) = delete;
    ~StyleCachesOff() { BaseStyle::EnableCache(); }
};

/// What a definition takes from an item: its own values, or all of them when it does not follow the layout's theme.
BaseStyle ExtractLook(ObjectStyle& style) {
    // This changes the item's own style, not a copy, so callers must expect their argument to be
    // normalized.
    style.NormalizeLocalStyles();
    if (!style.IsSet(kSelf, kNormal, TFStyle::kOverrideWithClassicTheme)) return style;
    BaseStyle look = style.GetMergedStyle(true);
    // The merged values already contain the look, so the flag is cleared in the copy. Otherwise
    // the definition would pass it on to the items that use it.
    look.Clear(kSelf, kNormal, TFStyle::kOverrideWithClassicTheme);
    return look;
}

/// The named style that `style` applies, as the theme and then the layout define it. Nothing when neither does.
std::optional<BaseStyle> GetAppliedStyle(const ObjectStyle& style, const ThemeDef* theme, const ThemeDef& local) {
    std::optional<BaseStyle> applied;
    // The theme is merged first and the layout's own definition second, so that the layout's
    // changes go on top. The theme may be null and is then skipped.
    for (const ThemeDef* styles : {theme, &local}) {
        const BaseStyle* named =
            styles ? styles->GetCustomStyle(style.GetCustomStyleName(), style.GetObjectType()) : nullptr;
        if (!named) continue;
        // The result is created only when a definition is found, which lets callers tell an empty
        // definition from none at all.
        if (!applied) applied.emplace();
        applied->Merge(*named);
    }
    return applied;
}

bool IsEditBox(const TFStyle::ObjectType& type) {
    return type == TFStyle::kFieldEditBox || type == TFStyle::kFieldTextArea || type == TFStyle::kFieldSecureText;
}

}  // namespace

// Clears the box sizing, the position and the four offsets of one component, in the given states
// only. Other states and components keep their values.
void ClearPositionPropertiesFromComponent(BaseStyle& style, const TFStyle::Component& component,
                                          std::span<const TFStyle::State* const> states) {
    using namespace TFStyle;
    const Property* const properties[] = {&kBoxSizing, &kPosition, &kTop, &kLeft, &kRight, &kBottom};
    for (const State* state : states) {
        for (const Property* property : properties) style.Clear(component, *state, *property);
    }
}

// The theme

bool TFLayout::GetThemeKey(HBAbstractKey& key) const {
    // The key is set to KUnknown first, so it never keeps a stale value when nothing is stored.
    key = KUnknown;
    return GetMemberData(kThemeDataKey, key);
}

void TFLayout::SetThemeKey(const HBAbstractKey& key) {
    if (SetMemberData(kThemeDataKey, key).IsOK()) SetChanged();
    // The old theme object still stands for the previous key, so it is dropped and looked up again
    // before the cached style values are cleared.
    DropTheme();
    GetTheme();
    ClearStyleCaches();
}

// Returns the theme, creating it on first use. The pointer belongs to the layout and ends with the
// next DropTheme. With checkExists, an open layout first drops a theme that is gone from the
// catalog, so the lookup below runs again.
TFTheme* TFLayout::GetTheme(bool checkExists) const {
    if (checkExists && mTheme && IsOpen() && !mTheme->Exists()) DropTheme();
    if (mTheme) return mTheme.get();
    if (mFoundNoTheme) return nullptr;

    auto& layout = const_cast<TFLayout&>(*this);
    TFThemeCatalog& themes = static_cast<const TFFileUser&>(GetFileUser()).GetThemeCatalog();
    if (HBAbstractKey key; GetThemeKey(key) && themes.MemberExists(key)) {
        mTheme = std::make_unique<TFTheme>(themes, key);
        mTheme->SetOwnerLayout(&layout);
        // IsThemeBasedOn calls GetTheme again. That ends at once, because mTheme is already set at
        // this point.
        mClassicTheme = IsThemeBasedOn(kTFLAYOUT_CLASSIC_THEME_ID);
    } else if (IsOpen()) {
        const std::vector<HBAbstractKey> keys = themes.GetMemberKeys();
        // An open layout without a usable key takes the first theme of the catalog. SetThemeKey
        // stores that key and calls GetTheme itself, so mTheme can be set when it returns. A
        // layout that is not open is left without a theme.
        if (!keys.empty()) layout.SetThemeKey(keys.front());
    }
    // A failed lookup is remembered only while a lookup scope is active. Outside of one, the next
    // call searches again. DropTheme clears the mark.
    mFoundNoTheme = !mTheme && mThemeLookupScopes > 0;
    return mTheme.get();
}

void TFLayout::DropTheme() const {
    // The theme is detached from the layout before it is destroyed.
    if (mTheme) mTheme->SetOwnerLayout(nullptr);
    mTheme.reset();
    mFoundNoTheme = false;
}

bool TFLayout::IsThemeBasedOn(const unistring& id) const {
    const TFTheme* theme = GetTheme();
    // Matches the theme itself or the one it is based on, by name. Without a theme the answer is
    // false.
    return theme && (theme->GetName() == id || theme->GetBaseThemeName() == id);
}

// GetTheme must run first, since it is what sets mClassicTheme for the current theme.
bool TFLayout::IsClassicTheme() const { return GetTheme() && mClassicTheme; }

bool TFLayout::ShouldAvoidRasterizingWhenPrinting() const {
    return IsClassicTheme() || IsThemeBasedOn(kTFLAYOUT_PRINT_THEME_ID) ||
           IsThemeBasedOn(kTFLAYOUT_LEGACY_PRINT_THEME_ID);
}

// All styles

void TFLayout::AppendLoadedStyles(std::vector<const IStyle*>& styles) const {
    mStore->GetRoot().TraversePreorder([&](const LayoutObject& object) { styles.push_back(&object.GetStyle()); });
    for (const LayoutPart& part : mParts.GetParts()) {
        if (!part.HasFlag(LayoutPart::kDeleted)) styles.insert(styles.end(), {&part.GetStyle(), &part.GetAltStyle()});
    }
    styles.insert(styles.end(), {&mDef.backgroundStyle, &mDef.boxStyle, &mDef.tableGridStyle});
}

void TFLayout::GetAllStyles(std::vector<const IStyle*>& styles) const {
    LoadLayout();
    GetLayoutDef();
    AppendLoadedStyles(styles);
    if (const ThemeDef* local = GetLocalStyles()) local->GetAllStyles(styles);
}

std::vector<const IStyle*> TFLayout::CollectStyles() const {
    std::vector<const IStyle*> styles;
    GetAllStyles(styles);
    return styles;
}

void TFLayout::ClearStyleCaches() {
    std::vector<const IStyle*> styles;
    AppendLoadedStyles(styles);
    for (const IStyle* style : styles) style->ClearCache();
}

// The layout's changes to its theme

bool TFLayout::LoadLocalStylesCache() const {
    // Loaded once and then kept. The result of Load is not consulted, so a layout without stored
    // changes gets a ThemeDef too. Null is left only when the layout does not exist.
    if (!mLocalStyles && Exists()) {
        mLocalStyles = std::make_unique<ThemeDef>(GetFileUser());
        mLocalStyles->Load(GetDataPos(), KLayoutStyleDefs);
    }
    return mLocalStyles != nullptr;
}

bool TFLayout::LoadMetadataCache() const {
    if (!mMetadata && Exists()) {
        mMetadata = std::make_unique<ThemeMetadata>();
        mMetadata->Load(GetDataPos(), KMetadataDefs);
    }
    return mMetadata != nullptr;
}

void TFLayout::DropStyleSources() {
    // The sources go first and the caches last, so that no cached value from the old sources
    // remains.
    DropTheme();
    mLocalStyles.reset();
    mMetadata.reset();
    ClearStyleCaches();
}

/// In place where that can be done, since callers may hold on to them.
void TFLayout::RereadStyleSources() {
    // The theme is dropped only if the stored key is gone or differs. Local styles and metadata
    // that cannot be read again are emptied, not destroyed, so pointers to them stay valid.
    if (HBAbstractKey key; mTheme && (!GetThemeKey(key) || key != mTheme->GetKey())) DropTheme();
    if (mLocalStyles && !mLocalStyles->Load(GetDataPos(), KLayoutStyleDefs)) mLocalStyles->ResetAllStyles();
    if (mMetadata && !mMetadata->Load(GetDataPos(), KMetadataDefs)) mMetadata->ResetAllMetadata();
}

const ThemeDef* TFLayout::GetLocalStyles() const { return LoadLocalStylesCache() ? mLocalStyles.get() : nullptr; }
ThemeDef* TFLayout::LocalStyles() { return LoadLocalStylesCache() ? mLocalStyles.get() : nullptr; }
const ThemeMetadata* TFLayout::GetMetadata() const { return LoadMetadataCache() ? mMetadata.get() : nullptr; }
ThemeMetadata* TFLayout::Metadata() { return LoadMetadataCache() ? mMetadata.get() : nullptr; }

bool TFLayout::HasLocalStyles() const { return LoadLocalStylesCache() && !mLocalStyles->IsEmpty(); }
bool TFLayout::HasMetadata() const { return LoadMetadataCache() && !mMetadata->IsEmpty(); }

void TFLayout::SetLocalStyles(const ThemeDef& styles) {
    if (!IsOpen() || !LoadLocalStylesCache()) return;
    // Callers in this class edit mLocalStyles directly and then pass it in to have it written, so
    // copying it onto itself is skipped.
    if (&styles != mLocalStyles.get()) *mLocalStyles = styles;
    WriteLocalStyles();
}

void TFLayout::SetMetadata(const ThemeMetadata& metadata) {
    if (!IsOpen() || !LoadMetadataCache()) return;
    *mMetadata = metadata;
    WriteMetadata();
}

void TFLayout::WriteLocalStyles() {
    HBPosition node;
    if (!mLocalStyles || !GrabLayoutPos(node, false)) return;
    mLocalStyles->Save(node, KLayoutStyleDefs);
    SetChanged();
}

void TFLayout::WriteMetadata() {
    HBPosition node;
    if (!mMetadata || !GrabLayoutPos(node, false)) return;
    mMetadata->Save(node, KMetadataDefs);
    SetChanged();
}

void TFLayout::SaveLocalStylesAndMetadata() {
    if (!IsOpen()) return;
    // Background and box styles live in the layout definition, so they are normalized before
    // PutLayoutDef writes it. Local styles and metadata have their own nodes and are written
    // separately.
    BackgroundStyle().NormalizeLocalStyles();
    BoxStyle().NormalizeLocalStyles();
    PutLayoutDef();
    if (LoadLocalStylesCache()) WriteLocalStyles();
    if (LoadMetadataCache()) WriteMetadata();
}

void TFLayout::DropThemeChanges() {
    // Both must be loaded before either is emptied, so a failure leaves both untouched. This
    // method does not turn the style caches off; RevertThemeChanges and SaveTheme do that around
    // it.
    if (!LoadLocalStylesCache() || !LoadMetadataCache()) return;
    mMetadata->ResetAllMetadata();
    mLocalStyles->ResetAllStyles();
    WriteMetadata();
    WriteLocalStyles();
    ClearStyleCaches();
}

void TFLayout::RevertThemeChanges() {
    const StyleCachesOff off;
    DropThemeChanges();
}

Error TFLayout::SaveTheme(TFTheme* theme) {
    if (!theme) return Error::kThemeMissing;
    if (!Exists()) return Error::kLayoutMissing;
    const StyleCachesOff off;
    // The theme has to take the changes over before the layout drops its own. On an error the
    // layout keeps them and the caller gets the error.
    if (Error error = theme->SaveChangesFromLayout(*this)) return error;
    DropThemeChanges();
    return {};
}

unistring TFLayout::GetMetadataValue(ThemeMetadata::Category category, const unistring& key) const {
    const unistring own = LoadMetadataCache() ? mMetadata->GetValue(category, key) : unistring();
    // The layout's own value wins, and an empty one counts as missing, so the theme is asked next.
    // GetTheme also makes sure that mTheme is set before it is used.
    return own.empty() && GetTheme() ? mTheme->GetMetadataValue(category, key) : own;
}

// Named styles

unistring TFLayout::GetDisplayNameForNamedStyle(const unistring& key) const {
    return GetMetadataValue(ThemeMetadata::kNamedStyles, key);
}

unistring TFLayout::GetKeyForNamedStyle(const unistring& displayName) const {
    constexpr auto kCategory = ThemeMetadata::kNamedStyles;
    const unistring own = LoadMetadataCache() ? mMetadata->GetKey(kCategory, displayName) : unistring();
    return own.empty() && GetTheme() ? mTheme->GetMetadataKey(kCategory, displayName) : own;
}

bool TFLayout::DisplayNameForNamedStyleAlreadyExists(const unistring& displayName) const {
    return !GetKeyForNamedStyle(displayName).empty();
}

// Needs loaded metadata: mMetadata is used without a test, so callers run LoadMetadataCache first.
void TFLayout::SetNamedStyleDisplayName(const unistring& key, const unistring& displayName) {
    mMetadata->SetValue(ThemeMetadata::kNamedStyles, key, displayName);
    SetMetadata(*mMetadata);
}

Error TFLayout::CreateNewStyle(const unistring& displayName, ObjectStyle& style, unistring& key) {
    ObjectStyle* const styles[] = {&style};
    return CreateNewStyle(displayName, styles, key);
}

// Creates one named style for several items. They share one key, and CreateStyle adds a definition
// under it for the object type of each. Name checks come before the key is made, so a rejected
// name changes nothing.
Error TFLayout::CreateNewStyle(const unistring& displayName, std::span<ObjectStyle* const> styles, unistring& key) {
    if (!LoadMetadataCache()) return Error::kLayoutMissing;
    if (Error error = BasicValidateName(displayName)) return error;
    if (DisplayNameForNamedStyleAlreadyExists(displayName)) return Error::kNameExists;

    key = kNamedStyleKeyPrefix + UUniqueID::GenerateAsHex(true);
    SetNamedStyleDisplayName(key, displayName);
    for (ObjectStyle* style : styles) CreateStyle(*style, key);
    return {};
}

bool TFLayout::CreateStyle(ObjectStyle& style, const unistring& key) {
    if (!LoadLocalStylesCache()) return false;
    // An item without a named style starts from an empty look. One that applies a named style
    // starts from that definition, so the new style keeps what the item inherited from it as well
    // as its own values.
    std::optional<BaseStyle> look = BaseStyle();
    if (style.HasCustomStyleNames()) {
        look = GetAppliedStyle(style, GetTheme() ? mTheme->GetStyles() : nullptr, *mLocalStyles);
    }
    BaseStyle& target = *mLocalStyles->CustomStyle(key, style.GetObjectType());
    if (!look) return false;
    look->Merge(ExtractLook(style));
    target = *look;

    // Edit boxes lose the position values of their text and scrollbar track, so that a style
    // shared by many fields does not carry the placement inside one of them.
    if (IsEditBox(style.GetObjectType())) {
        std::vector<const TFStyle::State*> states;
        FieldLayoutObject::GetApplicableStates(states);
        ClearPositionPropertiesFromComponent(target, TFStyle::kText, states);
        ClearPositionPropertiesFromComponent(target, TFStyle::kScrollbarTrack, states);
    }
    target.Clear(kSelf, kNormal, TFStyle::kTextyField);
    SetLocalStyles(*mLocalStyles);
    return true;
}

Error TFLayout::RenameStyle(const unistring& key, const unistring& displayName) {
    if (!LoadMetadataCache()) return Error::kLayoutMissing;
    const unistring oldName = GetDisplayNameForNamedStyle(key);
    // An unchanged name succeeds without writing anything.
    if (displayName == oldName) return {};
    if (Error error = BasicValidateName(displayName)) return error;
    // A change of case only, such as "Title" to "title", skips the test for duplicates, because
    // the name found could be that of this very style.
    if (!displayName.CaseInsensitiveEqual(oldName) && DisplayNameForNamedStyleAlreadyExists(displayName)) {
        return Error::kNameExists;
    }
    SetNamedStyleDisplayName(key, displayName);
    return {};
}

// Puts the item's look into the definition it uses: its named style if it has one, otherwise the
// layout's default for its object type. Unlike CreateStyle it merges, so values the item does not
// set stay. An item with nothing set is refused.
bool TFLayout::RedefineStyle(ObjectStyle& style) {
    if (style.CountSet() == 0 || !LoadLocalStylesCache()) return false;
    const BaseStyle look = ExtractLook(style);
    const TFStyle::ObjectType& type = style.GetObjectType();
    BaseStyle& target = style.HasCustomStyleNames() ? *mLocalStyles->CustomStyle(style.GetCustomStyleName(), type)
                                                    : *mLocalStyles->Style(type);
    target.Merge(look);
    target.Clear(kSelf, kNormal, TFStyle::kTextyField);
    SetLocalStyles(*mLocalStyles);
    // Other objects may use the same definition, so their cached values must be computed again.
    ClearStyleCaches();
    return true;
}

bool TFLayout::CanApplyStyle(const ThemeDef& theme, const ThemeDef* local, const unistring& key,
                             const TFStyle::ObjectType& type) {
    // A deletion recorded in the layout hides the style even though the theme still has it.
    // Without local styles the theme alone decides.
    return theme.HasCustomStyle(key, type) && !(local && local->IsDeleted(key, type));
}

bool TFLayout::CanApplyStyle(const unistring& key, const TFStyle::ObjectType& type) const {
    const ThemeDef* styles = GetTheme() ? mTheme->GetStyles() : nullptr;
    return styles && CanApplyStyle(*styles, GetLocalStyles(), key, type);
}

}  // namespace Zelto
