#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basekit/geometry/Coord.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/security/Privilege.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/theme/ThemeIds.h"
#include "engine/theme/ThemeMetadata.h"

namespace TFStyle {
class ObjectType;
}

namespace Zelto {

class DBBinaryData;
class PropertyValue;
class TF_XML;
class TFLayout;
class TFThemeCatalog;
class ThemeDef;
class UniversalPath;

/// The copy of a theme that a file holds: its description, its styles and its metadata. Its name is the theme's id.
///
/// Styles and metadata are read on first use and kept until ClearCachedData. Setters do nothing unless the theme is
/// open. Used on the thread of its file.
class TFTheme : public DBCatalogMember {
public:
    enum class Platform : std::int32_t { kNone = 0, kDesktop = 1, kTouch = 2, kPrint = 3 };

    static constexpr char16_t kPlatformDesktop[] = u"desktop";
    static constexpr char16_t kPlatformTouch[] = u"touch";
    static constexpr char16_t kPlatformPrint[] = u"print";
    static constexpr char16_t kBuiltInThemeBundleID[] = u"com.tessaform.theme";
    static constexpr char16_t kCustomThemeBundleID[] = u"com.tessaform.theme.custom";
    static constexpr char16_t kCustomThemeGroupName[] = u"custom";
    static constexpr char16_t kPartialFolderName[] = u"partials";

    explicit TFTheme(TFThemeCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// The copy has no owner layout and nothing loaded.
    TFTheme(const TFTheme& other);
    TFTheme& operator=(const TFTheme&) = delete;
    ~TFTheme() override;

    TFThemeCatalog& GetThemeCatalog() const;
    /// The layout whose style caches are cleared whenever these styles are dropped. It must outlive the theme, or set
    /// null first.
    void SetOwnerLayout(TFLayout* layout) { mLayout = layout; }

    // Editing. Each of these fails with kNoPrivilege for an account that may not change layouts.

    /// Read-write or read-only.
    DBAccessLevel GetThemeAccess() const;
    Error Create(const HBAbstractKey& key = KNull) override;
    Error Create(const unistring& id);
    Error Open(bool skipPrivilegeTest = false) override;
    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    void Abort() override;
    Error Delete(InteractiveErrorHandler* handler = nullptr) override;
    /// Makes this handle an open copy of `source`, with the same id until MakeCustom.
    Error Duplicate(const DBCatalogMember& source) override;
    void ClearCachedData() override;
    /// ClearCachedData, when another handle has committed the theme since this one read it.
    void DropStaleData();
    bool DoRecover(Task& task, RecoverInfo& info) override;

    /// A display name for one more theme.
    unistring GenerateNewName() const;
    /// Opens the theme and sets its display name; kNameExists when another theme has it. With `commit` the theme is
    /// closed whatever the result.
    Error Rename(const unistring& displayName, bool commit);

    // Description

    unistring GetDisplayName() const;
    void SetDisplayName(const unistring& name);
    unistring GetDescription() const;
    void SetDescription(const unistring& description);
    /// The locale suffix of the manifest that the theme was loaded with.
    unistring GetLocale() const;
    void SetLocale(const unistring& locale);
    unistring GetGroup() const;
    void SetGroup(const unistring& group);
    /// The version of the folder that the theme was last loaded from.
    int GetOriginalVersion() const;
    void SetOriginalVersion(int version);
    Platform GetPlatform() const;
    void SetPlatform(Platform platform);
    /// The built-in theme that a custom one was made from; when none is stored, the platform's minimalist theme.
    unistring GetBaseThemeName() const;
    void SetBaseThemeName(const unistring& id);
    /// The original version when none is stored.
    int GetBaseThemeVersion() const;
    void SetBaseThemeVersion(int version);

    void GetPreviewPicture(DBBinaryData& picture) const;
    /// A picture that cannot be read is stored as an empty one.
    void SetPreviewPicture(const UniversalPath& file);
    void SetPreviewPicture(BlobProxy bytes, QuadChar type);

    /// Empty for kNone and for an unknown number.
    static unistring LookupPlatform(Platform platform);
    /// Ignores case; kDesktop for an unknown name.
    static Platform LookupPlatform(const unistring& name);

    // Styles. The pointers are null for a theme that does not exist.

    const ThemeDef* GetStyles() const;
    /// What is changed through it is stored by WriteStyles.
    ThemeDef* Styles();
    bool HasStyles() const;
    void SetStyles(const ThemeDef& styles);
    void MergeStyles(const ThemeDef& styles);
    void WriteStyles();
    /// Appends to `styles`.
    void GetAllStyles(ImageMemoryManager::StyleList& styles) const;
    /// The styles as theme CSS, in UTF-8.
    std::string GetCSS() const;
    /// Stores the pictures of styles that are about to become this theme's.
    ImageMemoryManager& GetImageMemoryManager() { return mImageManager; }

    // Metadata

    /// Null for a theme that does not exist.
    const ThemeMetadata* GetMetadata() const;
    bool HasMetadata() const;
    void SetMetadata(const ThemeMetadata& metadata);
    void MergeMetaData(const ThemeMetadata& other, const ThemeDef& styles);
    void WriteMetadata();
    unistring GetMetadataValue(ThemeMetadata::Category category, const unistring& key) const;
    unistring GetMetadataKey(ThemeMetadata::Category category, const unistring& value) const;
    unistring GetDisplayNameForNamedStyle(const unistring& styleName) const;
    /// The value as a whole number of points; -1 when there is none.
    Coord GetMetadataValueAsCoord(ThemeMetadata::Category category, const unistring& key) const;
    /// The value of "kBaseFontSize" as a length; null for every other key and when there is none. It is the same object
    /// until ClearCachedData.
    std::shared_ptr<const PropertyValue> GetMetadataValueAsPropertyValue(ThemeMetadata::Category category,
                                                                         const unistring& key) const;

    // Kinds of theme

    bool IsCustom() const;
    /// Opens the theme and gives it a new id of its own, remembering the built-in theme that it was.
    Error MakeCustom();
    bool IsClassicTheme() const;
    bool IsClassicRefinedTheme() const;
    bool IsDeprecatedTheme() const;

    // Layouts

    /// Opens the theme and merges the layout's local styles and metadata into it. The caller commits or aborts.
    Error SaveChangesFromLayout(const TFLayout& layout);
    static bool IsAnyLevelSummaryPart(const TFStyle::ObjectType& part);
    /// The named style for text objects in a part of that type. False, leaving `name` alone, when there is none.
    static bool GetTextObjectStyleNameForPart(const TFStyle::ObjectType& part, bool summaryOnly, unistring& name);

    // Loading. The theme must be open, and after a failure the caller aborts it. With `localReload` manifests are read
    // in the application's language rather than in the theme's.

    /// For a custom theme, `folder` is that of its base theme.
    Error LoadFromDirectory(const UniversalPath& folder, TF_XML& xml, bool localReload);
    /// Replaces all of the theme with what the folder holds.
    Error LoadBuiltinTheme(const UniversalPath& folder, TF_XML& xml, bool localReload);
    /// Applies the folder's partial updates that are newer than the base theme version.
    Error LoadPartials(const UniversalPath& folder, TF_XML& xml, bool localReload);
    /// Replaces the styles.
    void LoadFromCSS(std::string_view css);
    /// Appends the files to `css` without their line feeds. One that is missing is reported, and the rest still read.
    static Error LoadCSSFiles(const UniversalPath& folder, const std::vector<unistring>& fileNames, std::string& css);
    /// `relativePath` is divided by "/" or "\".
    static UniversalPath MakePicturePreviewPath(const UniversalPath& folder, const unistring& relativePath);

protected:
    Error DoCommitProcessing(InteractiveErrorHandler* handler) override;

private:
    bool PrepareToLoad(HBPosition& position) const;
    ThemeDef* LoadStyles() const;
    ThemeMetadata* LoadMetadata() const;
    ImageMemoryManager::StyleList ListStyles() const;
    Error CheckThemeAccess() const;
    void ParseCSS(std::string_view css, const UniversalPath& baseFolder, ThemeDef& styles);
    Error LoadPartial(const UniversalPath& themeFolder, const UniversalPath& versionFolder, int version, TF_XML& xml,
                      const unistring& locale);
    void SavePreviewPicture(DBBinaryData& picture);

    TFLayout* mLayout = nullptr;
    /// The modification count that the loaded styles and metadata go with.
    mutable HBAbstractKey mLoadedModCount;
    mutable std::unique_ptr<ThemeDef> mStyles;
    mutable std::unique_ptr<ThemeMetadata> mMetadata;
    ImageMemoryManager mImageManager;
    mutable std::map<std::pair<ThemeMetadata::Category, unistring>, std::shared_ptr<const PropertyValue>>
        mPropertyValues;
};

}  // namespace Zelto
