#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "engine/style/store/BaseStyle.h"

namespace Zelto {

class HBAbstractKey;
class HBPosition;
struct WCStyleParams;

/// The style definitions of a theme, or the local ones of a layout: the default styles of object types and of paths of
/// types, the named ("custom") styles, and markers of deleted named styles. It owns its styles. Not thread-safe.
///
/// A setter that is given null makes an entry without a style, which only the `Has` operations and `IsEmpty` see.
class ThemeDef {
public:
    /// The stored name of a named style, and the path that holds the id of its stylable type.
    using CustomStyleKey = std::pair<unistring, ObjectTypePath>;
    using CustomStyleMap = std::map<CustomStyleKey, std::unique_ptr<BaseStyle>>;
    using DeletedStyleMap = std::set<CustomStyleKey>;

    // Listings, whose styles stay the definition's.
    using StylesByKey = std::map<CustomStyleKey, BaseStyle*>;
    using StylesByPath = std::unordered_map<ObjectTypePath, BaseStyle*, TFStyle::ObjectIDSelectorHasher>;

    explicit ThemeDef(const DBFileUser& file);
    ThemeDef(const ThemeDef& other);
    ThemeDef(ThemeDef&& other) noexcept;
    ThemeDef& operator=(const ThemeDef& other);
    ThemeDef& operator=(ThemeDef&& other) noexcept;
    ~ThemeDef();

    /// Removes all styles and markers.
    void ResetAllStyles();
    bool IsEmpty() const;

    // The default style of exactly one object type. `GetStyle` answers null for a missing style, `Style` makes it.
    void SetStyle(const TFStyle::ObjectType& type, std::unique_ptr<BaseStyle> style);
    BaseStyle* GetStyle(const TFStyle::ObjectType& type) const;
    BaseStyle* Style(const TFStyle::ObjectType& type);
    bool HasStyle(const TFStyle::ObjectType& type) const;
    void ClearStyle(const TFStyle::ObjectType& type);

    // The same for a type inside other types. A path of one id stands for that type.
    void SetStyle(const ObjectTypePath& path, std::unique_ptr<BaseStyle> style);
    BaseStyle* GetStyle(const ObjectTypePath& path) const;
    BaseStyle* Style(const ObjectTypePath& path);
    bool HasStyle(const ObjectTypePath& path) const;
    void ClearStyle(const ObjectTypePath& path);
    void ClearPathStyles();

    // The same for a named style, which all types with one stylable type share. None of these looks at the markers.
    void SetCustomStyle(const unistring& name, const TFStyle::ObjectType& type, std::unique_ptr<BaseStyle> style);
    BaseStyle* GetCustomStyle(const unistring& name, const TFStyle::ObjectType& type) const;
    BaseStyle* CustomStyle(const unistring& name, const TFStyle::ObjectType& type);
    bool HasCustomStyle(const unistring& name, const TFStyle::ObjectType& type) const;
    void ClearCustomStyle(const unistring& name, const TFStyle::ObjectType& type);

    /// Marks a named style as deleted; a style of that name stays.
    void DeleteStyle(const unistring& name, const TFStyle::ObjectType& type);
    bool IsDeleted(const unistring& name, const TFStyle::ObjectType& type) const;

    // Each listing adds to what `styles` holds, and replaces nothing.

    /// The type styles, the path styles, then the named styles.
    void GetAllStyles(std::vector<const IStyle*>& styles) const;
    void GetAllStyles(StylesByPath& styles) const;
    void GetCustomStylesForType(const TFStyle::ObjectType& type, StylesByKey& styles) const;
    /// The named styles by the id of their stylable type.
    void GetCustomStylesByType(std::map<int, StylesByKey>& styles, const StylesByKey& leaveOut = {}) const;

    const CustomStyleMap& GetCustomStyleMap() const { return mCustomStyles; }
    const DeletedStyleMap& GetDeletedStyleMap() const { return mDeletedStyles; }

    /// Merges in the styles of `other`, then removes the named styles that it marks as deleted.
    void Merge(const ThemeDef& other);
    /// What `other` has and this lacks or holds differently, as `BaseStyle::Diff` finds it. Markers play no part.
    ThemeDef Diff(const ThemeDef& other, bool compareValues) const;

    /// Replaces the content with the stored one. False, with nothing changed, when that is missing or damaged.
    bool Load(const HBPosition& position, const HBAbstractKey& key);
    Error Save(const HBPosition& position, const HBAbstractKey& key) const;

    /// All styles as theme CSS.
    std::string GetCSS() const;
    /// The type styles alone.
    std::string GetDefaultStylesCSS() const;
    /// All styles, with pictures named as files beside the CSS.
    std::string GetOrigCSS() const;

    // The browser client's CSS, for the object types of `typeIds`. A file of its own is needed; without one these are
    // empty.

    /// The type styles of those types, by ascending id. They are written without the name of `params`, which stays.
    std::string SerializeDefaultStylesToXWPCSS(WCStyleParams& params, std::set<int>& typeIds) const;
    /// The named styles of those types. Each sets `customStyleName` of `params` while it is written, and the last
    /// name stays.
    std::string SerializeCustomStylesToXWPCSS(WCStyleParams& params, std::set<int>& typeIds) const;
    /// The type styles of `second`, then those of `first`, then the named styles of each in the same order, so that the
    /// rules of `first` and of named styles win. Either may be null.
    static std::string GetXWPCSS(const ThemeDef* first, const ThemeDef* second, WCStyleParams& params,
                                 std::set<int>& typeIds);

private:
    std::map<int, std::unique_ptr<BaseStyle>> mTypeStyles;
    std::map<ObjectTypePath, std::unique_ptr<BaseStyle>> mPathStyles;
    CustomStyleMap mCustomStyles;
    DeletedStyleMap mDeletedStyles;
    const DBFileUser* mFile;
};

}  // namespace Zelto
