#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/security/Privilege.h"
#include "engine/layout/LayoutDef.h"
#include "engine/layout/LayoutFlag.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/guides/GuideList.h"
#include "engine/theme/ThemeMetadata.h"

namespace Zelto {

class ImageMemoryManager;
class LayoutObject;
class LayoutObjectStore;
class ScriptTrigger;
class ScriptTriggerCache;
class TFLayoutCatalog;
class TFTheme;
class ThemeDef;

/// A handle to one layout: its settings, parts, objects, styles, guides and triggers, each read on first use. Queries
/// on a layout that cannot be loaded answer as if it were empty. Not thread-safe.
///
/// Open, Commit, Abort and UnloadLayout drop the parts and objects, and with them every pointer to one. While the
/// layout is not open, what is set lasts only until then.
class TFLayout : public DBCatalogMember {
public:
    using LayoutDef = Zelto::LayoutDef;
    using LayoutType = LayoutDef::LayoutType;
    using Orientation = LayoutDef::Orientation;
    using LayoutClientType = LayoutDef::LayoutClientType;
    /// LayoutFlag bits.
    using LayoutFlags = uint64_t;
    enum class ViewStyle : uint32_t { kForm = 0, kList = 1, kTable = 2 };
    enum class AutoresizeResult { kChanged = 0, kChangedWithoutHeight = 1, kUnchanged = 2 };

    static constexpr Coord kDefaultLayoutWidth = LayoutDef::kDefaultWidth;
    static constexpr Coord kDefaultCustomPortraitLayoutWidth = 800;
    static constexpr Coord kDefaultCustomPortraitLayoutHeight = 1145;
    static constexpr Coord kDefaultCustomLandscapeLayoutWidth = 1280;
    static constexpr Coord kDefaultCustomLandscapeLayoutHeight = 665;
    /// The member data that holds the key of its theme.
    static constexpr HBAbstractKey kThemeDataKey{11};

    explicit TFLayout(TFLayoutCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// The copy is closed. Of a closed layout it also takes what is shown: active panels, open popovers and the like.
    TFLayout(const TFLayout& other);
    TFLayout& operator=(const TFLayout&) = delete;
    ~TFLayout() override;

    TFLayoutCatalog& GetLayoutCatalog() const;
    void SetKey(const HBAbstractKey& key) override;
    /// Empty, unless it is open or has been read, for an account that may not see it.
    unistring GetName() const override;
    /// Keeps the parts and objects of an open layout, and everything while the store allows no notifications.
    void ClearCachedData() override;

    // Editing

    Error Create(const HBAbstractKey& key = KNull) override;
    /// Leaves the layout open, also when the name is refused. It has no parts until AddDefaultParts.
    Error Create(const unistring& name, const HBAbstractKey& tableAlias);
    /// Fails with kLayoutMissing, with kNoPrivilege, and with kLayoutLocked while another user is editing it.
    Error Open(bool ignorePrivileges = false) override;
    /// Either argument skips the check of the account's rights.
    Error Open(bool skipAccessCheck, bool ignorePrivileges);
    /// An Open whose commit marks the layout as responsive, if its client type is not set.
    Error OpenResponsive();
    /// Rebuilds the field index, the tab order and the table view when the layout is marked as changed. Its own setters
    /// mark it; whoever changes objects calls SetChanged.
    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    /// Without `rebuildReferences` the field index and the tab order stay as they are.
    Error Commit(bool isLast, InteractiveErrorHandler* handler, bool rebuildReferences);
    void Abort() override;
    Error Delete(InteractiveErrorHandler* handler = nullptr) override;
    /// Becomes an open copy of a layout that the account may see, with the same name.
    Error Duplicate(const DBCatalogMember& source) override;
    /// While it is open, those of its objects too.
    bool GenerateUUID(bool regenerate) override;
    bool DoRecover(Task& task, RecoverInfo& info) override;

    // What Commit does with the client type

    bool mOpenedResponsive = false;
    bool mClearClientTypeOnCommit = false;
    /// From Duplicate until the next commit, which keeps the copied type.
    bool mDuplicated = false;
    bool mSuppressClientTypeStamp = false;

    // Rights

    DBAccessLevel GetLayoutAccess() const;
    /// To the records that it shows.
    DBAccessLevel GetLayoutDataAccess() const;
    /// By the account's own privilege set, even while a script runs with full access.
    DBAccessLevel GetNonOverrideLayoutAccess() const;

    // Parts and objects

    /// kNoPrivilege for an account that may not see the layout, else kLayoutMissing when that is so, else kFileDamaged
    /// when its stored parts or objects do not read: nothing is loaded then, and the file counts as damaged from then
    /// on (DBFile::IsHealthy), so that no command takes the layout as an empty one.
    Error LoadLayout() const;
    /// Loads them into a store and a list of the caller's.
    Error LoadLayout(LayoutObjectStore& store, LayoutPartList& parts) const;
    void UnloadLayout();
    /// Writes what is loaded; Commit does that by itself. For a layout that is not open, it takes effect at once. A
    /// stop that ends the save of the objects leaves the rest unwritten.
    void SaveLayout();
    bool IsLoaded() const;
    LayoutObjectStore& GetObjectStore(bool noLoad = false) const;
    LayoutPartListIter GetPartList() const;
    GuideList& GetGuideList() const;

    // Settings

    /// After a change made through it, call PutLayoutDef.
    LayoutDef& GetLayoutDef();
    const LayoutDef& GetLayoutDef() const;
    /// With `force`, also when the layout is not open.
    void PutLayoutDef(bool force = false);
    /// Both come from the catalog's index while the settings have not been read.
    HBAbstractKey GetTableAliasKey() const;
    HBAbstractKey GetMenuSetKey() const;
    void SetTableAliasKey(const HBAbstractKey& key);
    void SetMenuSetKey(const HBAbstractKey& key);
    void SetBaseWidth(Coord width);
    void SetMaxWidth(Coord width);
    void SetColumnWidth(Coord width);
    void SetColumnCount(int32_t count);
    void SetFixedMargins(const CoordRect& margins);
    void SetCustomRowHeight(Coord height);
    void SetTableHeaderSize(Coord height);
    LayoutType GetLayoutType() const { return GetLayoutDef().layoutType; }
    void SetLayoutType(LayoutType type);
    Orientation GetOrientation() const { return GetLayoutDef().orientation; }
    void SetOrientation(Orientation orientation);
    LayoutClientType GetLayoutClientType() const { return GetLayoutDef().layoutClientType; }
    void SetLayoutClientType(LayoutClientType type);
    bool IsLayoutClientTypeNotSet() const { return GetLayoutClientType() == LayoutClientType::kNotSet; }
    bool IsResponsiveLayout() const { return GetLayoutClientType() == LayoutClientType::kResponsive; }
    bool IsNonResponsiveLayout() const;

    // Flags and views

    LayoutFlags GetLayoutFlags() const;
    /// Whether any of them is set.
    bool HasLayoutFlag(LayoutFlags flags) const { return (GetLayoutFlags() & flags) != 0; }
    /// Only while open.
    void SetLayoutFlags(LayoutFlags flags);
    /// For this handle alone, until it gets another key or flags are stored through it.
    void SetLocalLayoutFlags(LayoutFlags flags) { mLocallySwitchedFlags ^= GetLayoutFlags() ^ flags; }
    bool IsViewStyleEnabled(ViewStyle view) const;
    ViewStyle GetDefaultViewStyle() const;
    bool IsListViewOnly() const;
    bool IsTableViewOnly() const;
    /// Whether form view is enabled and one of the other two is not.
    bool IsFormViewOnly() const;

    // A new layout

    /// "Layout #" and one more than the number of layouts.
    unistring GenerateNewName() const;
    /// Sets the width from the type and the orientation; for a custom size, from `area`.
    void CalculateDefaultBaseWidth(const CoordRect& area);
    /// The least height that the theme gives such a part, or `minimum` when that is more.
    static int16_t MinPartSize(const TFTheme* theme, PartType type, int16_t minimum);
    /// `height` is that of a row for a layout that is only a list, else that of the window.
    int16_t GetDefaultBodyPartHeight(Coord height, bool withFooter) const;
    /// Gives a layout that has a theme and no parts those that suit its type and views.
    void AddDefaultParts(Coord height);

    // Measurements; see LayoutPartList::Measurements

    bool HasBodyPart() const;
    int16_t GetBodyIndex() const { return Measure().bodyIndex; }
    Coord GetBodyOffset() const { return Measure().bodyOffset; }
    Coord GetBodyHeight() const { return Measure().bodyHeight; }
    Coord GetBodyWidth() const { return Measure().bodyWidth; }
    Coord GetLeadingGrandSumHeight() const { return Measure().leadingGrandSumHeight; }
    Coord GetTrailingGrandSumHeight() const { return Measure().trailingGrandSumHeight; }
    Coord GetHeaderHeight() const { return Measure().headerHeight; }
    Coord GetFooterHeight() const { return Measure().footerHeight; }
    Coord GetTopNavPartHeight() const { return Measure().topNavHeight; }
    Coord GetBottomNavPartHeight() const { return Measure().bottomNavHeight; }
    Coord GetLayoutHeight() const { return Measure().layoutHeight; }
    Coord GetCreateNewFieldColumnWidth() const { return Measure().newFieldColumnWidth; }
    /// The designed width; for the table view, that of its columns.
    Coord GetLayoutWidth() const;
    /// The right edge of the objects; 0 while they are not loaded.
    Coord CalcMinLayoutWidth() const;

    // Fitting to a view

    /// Lets the objects move and grow into a view of that size, by their anchors. A width of 0 ends that, and a
    /// negative height arranges them for printing. `scale` applies to the navigation parts.
    AutoresizeResult SetAutoresizeViewSize(CoordSize size, Coord scale);
    CoordSize GetAutoresizeViewSize() const { return mViewSize; }
    Coord GetDisplayScale() const { return mDisplayScale; }
    void RecalcDisplayBounds(Coord scale) const;
    /// Hands the objects, and all inside them, the extra width and the shifts of their container's two edges.
    void SetDisplayBounds(const ILayoutObjectList& objects, Coord dx, Coord topShift, Coord bottomShift,
                          uint32_t anchors, Coord navigationShift) const;
    /// Scrolls the portals back: with `all`, even those that keep their place. Tells whether there was one.
    bool ResetScrollSettings(bool all) const;

    // The table view: a second set of parts and objects, which is derived from the first

    /// Whether the parts and objects that the layout loads and saves are those of the table view.
    bool GetLoadTableLayout() const { return mLoadTableLayout; }
    /// A change saves an open layout, and unloads.
    void SetLoadTableLayout(bool on);
    /// Anchors `position` at the layout's node, or at the table view's, which is built when it is missing.
    bool GrabLayoutPos(HBPosition& position, bool tableView) const;
    bool HasTableLayout() const;
    void DeleteTableLayout();
    // These do nothing unless the table view is shown; see TableLayoutBuilder.
    void ReorderTableColumns(const HBAbstractKey& target, bool before);
    void ResizeTableColumns(Coord width, const HBAbstractKey& column);
    void RebuildTableView(bool markArranged, const std::vector<DBFieldSpec>* fields);
    void AddEmptyColumn();

    // Script triggers. `event` is a TriggerEvent.

    bool LoadScriptTriggerCache(bool withText) const;
    /// Null when there is none. It lasts until the layout is unloaded or is first asked for texts.
    const ScriptTrigger* GetScriptTrigger(uint16_t event, bool withText = false) const;
    /// Only while open.
    void SetScriptTrigger(const ScriptTrigger& trigger);
    /// Takes effect at once when the layout is not open.
    void RemoveScriptTrigger(uint16_t event);
    /// Appends the events in ascending order, and tells how many.
    int GetScriptTriggerIDs(std::vector<uint16_t>& events) const;
    /// The number of triggers.
    size_t HasScriptTrigger() const;
    void WriteScriptTriggers();

    // What the objects show

    size_t GetSelectedCount() const;
    bool HasFoundSetPortal() const;
    bool HasFieldsEnabledForQuickFind() const;
    /// Appends the fields in sight that the account may read, as often as they are shown.
    void AppendToFieldList(std::vector<DBFieldSpec>& fields, bool keepRepetitions) const;
    /// Whether a host may sort its records, which a summary field rules out.
    bool CanRemoteSort() const;

    // The theme

    /// False, with KUnknown, when none is stored.
    bool GetThemeKey(HBAbstractKey& key) const;
    void SetThemeKey(const HBAbstractKey& key);
    /// An open layout whose theme is missing takes the file's first; otherwise the answer is then null. The layout owns
    /// the object, until its cached data are cleared or it gets another theme.
    TFTheme* GetTheme(bool checkExists = false) const;
    /// While one lives, a layout that found no theme answers GetTheme at once rather than looking again: for a stretch
    /// of work that reads the styles of many objects and adds no theme. Giving the layout a theme ends it.
    class ThemeLookupScope {
    public:
        explicit ThemeLookupScope(const TFLayout& layout) : mLayout(layout) { ++layout.mThemeLookupScopes; }
        ThemeLookupScope(const ThemeLookupScope&) = delete;
        ThemeLookupScope& operator=(const ThemeLookupScope&) = delete;
        ~ThemeLookupScope() {
            if (--mLayout.mThemeLookupScopes == 0) mLayout.mFoundNoTheme = false;
        }

    private:
        const TFLayout& mLayout;
    };
    /// Whether the theme is the classic one or is based on it.
    bool IsClassicTheme() const;
    bool ShouldAvoidRasterizingWhenPrinting() const;
    void OnThemeChange() { ClearStyleCaches(); }
    void ClearStyleCaches();
    /// Appends those of the objects, the parts and the layout itself, and its changes to the theme.
    void GetAllStyles(std::vector<const IStyle*>& styles) const;

    const ObjectStyle& GetBackgroundStyle() const { return GetLayoutDef().backgroundStyle; }
    ObjectStyle& BackgroundStyle() { return GetLayoutDef().backgroundStyle; }
    void SetBackgroundStyle(const IStyle& style);
    const ObjectStyle& GetBoxStyle() const { return GetLayoutDef().boxStyle; }
    ObjectStyle& BoxStyle() { return GetLayoutDef().boxStyle; }
    void SetBoxStyle(const IStyle& style);
    void SetTableViewGridStyle(const IStyle& style);

    // The layout's own changes to its theme. The getters are null for a layout that does not exist.

    bool LoadLocalStylesCache() const;
    bool LoadMetadataCache() const;
    const ThemeDef* GetLocalStyles() const;
    ThemeDef* LocalStyles();
    const ThemeMetadata* GetMetadata() const;
    ThemeMetadata* Metadata();
    /// Only while open.
    void SetLocalStyles(const ThemeDef& styles);
    void SetMetadata(const ThemeMetadata& metadata);
    void WriteLocalStyles();
    void WriteMetadata();
    void SaveLocalStylesAndMetadata();
    bool HasLocalStyles() const;
    bool HasMetadata() const;
    bool HasThemeChanges() const { return HasMetadata() || HasLocalStyles(); }
    void RevertThemeChanges();
    /// Moves the changes into `theme`. kThemeMissing for null.
    Error SaveTheme(TFTheme* theme);
    /// The layout's own value, else the theme's.
    unistring GetMetadataValue(ThemeMetadata::Category category, const unistring& key) const;

    // Named styles. Each has a key that never changes, and a name for users.

    unistring GetDisplayNameForNamedStyle(const unistring& key) const;
    unistring GetKeyForNamedStyle(const unistring& displayName) const;
    bool DisplayNameForNamedStyleAlreadyExists(const unistring& displayName) const;
    /// Makes a named style that looks like each of `styles` for its object type. Fails with kNameExists or
    /// kInvalidName.
    Error CreateNewStyle(const unistring& displayName, ObjectStyle& style, unistring& key);
    Error CreateNewStyle(const unistring& displayName, std::span<ObjectStyle* const> styles, unistring& key);
    /// Makes the named style `key` look like `style` for that one's object type, and tells whether it did.
    bool CreateStyle(ObjectStyle& style, const unistring& key);
    Error RenameStyle(const unistring& key, const unistring& displayName);
    /// Makes the style's own values part of the named style that it applies, or of its object type's default. False
    /// when it has none.
    bool RedefineStyle(ObjectStyle& style);
    /// Whether the theme has the named style, and the layout has not deleted it.
    static bool CanApplyStyle(const ThemeDef& theme, const ThemeDef* local, const unistring& key,
                              const TFStyle::ObjectType& type);
    bool CanApplyStyle(const unistring& key, const TFStyle::ObjectType& type) const;

    // Pictures in the file's library

    /// Notes that an edit has taken a reference to a picture, which an abort gives back, or has dropped one, which a
    /// commit gives back.
    void PutInDeferredBin(const HBAbstractKey& picture, bool added);
    void ProcessDeferredBin(bool commit);
    /// Stores the pictures of styles that are about to be used on this layout.
    ImageMemoryManager& GetImageMemoryManager() { return *mImages; }
    /// Brings the library's counts in line with the pictures that the styles use now.
    void UpdateImageRefCount();

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    struct DeferredObject {
        HBAbstractKey picture;
        int32_t added = 0;
        int32_t released = 0;
    };
    enum class RemoteSort : int32_t { kUnknown, kAllowed, kNotAllowed };

    const LayoutPartList::Measurements& Measure() const;
    const LayoutDef& GetDefWithKeys() const;
    /// LoadLayout, but for what does not read: kFileDamaged, with what did read loaded.
    Error ReadLayout(LayoutObjectStore& store, LayoutPartList& parts) const;
    template <class Value>
    void ChangeSetting(Value LayoutDef::*setting, const Value& value);
    void StampClientType();
    std::vector<const IStyle*> CollectStyles() const;
    void AppendLoadedStyles(std::vector<const IStyle*>& styles) const;
    template <class Action>
    void WithOwnObjects(Action action);
    void DropTheme() const;
    void DropStyleSources();
    void RereadStyleSources();
    void DropThemeChanges();
    bool IsThemeBasedOn(const unistring& id) const;
    void SetNamedStyleDisplayName(const unistring& key, const unistring& displayName);

    mutable LayoutDef mDef;
    mutable bool mDefLoaded = false;
    /// Whether its two keys have been taken from the catalog's index.
    mutable bool mDefKeysCopied = false;
    mutable DBAccessLevel mAccess = DBAccessLevel::kUnknown;
    mutable DBAccessLevel mDataAccess = DBAccessLevel::kUnknown;

    std::unique_ptr<LayoutObjectStore> mStore;
    mutable LayoutPartList mParts;
    mutable bool mHasFoundSetPortal = false;
    bool mLoadTableLayout = false;
    LayoutFlags mLocallySwitchedFlags = 0;
    CoordSize mViewSize;
    Coord mDisplayScale = 1;
    mutable std::atomic<RemoteSort> mRemoteSort = RemoteSort::kUnknown;

    mutable std::optional<GuideList> mGuides;
    mutable std::unique_ptr<ScriptTriggerCache> mTriggers;

    mutable std::unique_ptr<TFTheme> mTheme;
    mutable bool mClassicTheme = false;
    mutable int mThemeLookupScopes = 0;
    /// Within a ThemeLookupScope, that the last look found none.
    mutable bool mFoundNoTheme = false;
    mutable std::unique_ptr<ThemeDef> mLocalStyles;
    mutable std::unique_ptr<ThemeMetadata> mMetadata;

    std::vector<DeferredObject> mDeferredBin;
    std::unique_ptr<ImageMemoryManager> mImages;
};

/// The anchors that are in force for an object inside its containers.
uint32_t GetConstrainedFlagsForObject(const LayoutObject& object, uint32_t anchors);

/// Removes what places the component within its object, in each of the states.
void ClearPositionPropertiesFromComponent(BaseStyle& style, const TFStyle::Component& component,
                                          std::span<const TFStyle::State* const> states);

}  // namespace Zelto
