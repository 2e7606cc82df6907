#pragma once

#include <cstdint>
#include <map>

#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

class HBPosition;
class ThemeDef;

/// Named texts, grouped in categories, that go with the styles of a theme or a layout. Category names and keys are
/// matched exactly; values are matched ignoring case.
class ThemeMetadata {
public:
    /// The categories known by number. For any other number reads find nothing and writes do nothing.
    enum class Category : std::int32_t {
        kLayoutBuilder = 0,  ///< The base font size, and the sizes of new parts.
        kCharting = 1,
        kNamedStyles = 2,  ///< From a named style's stored name to its display name.
        kColorPalette = 3,
    };
    using enum Category;

    using Entries = std::map<unistring, unistring>;
    using Categories = std::map<unistring, Entries>;

    /// False, with `name` empty, for an unknown number.
    static bool LookupCategoryName(Category category, unistring& name);

    /// True when there is no category; an empty category counts as one.
    bool IsEmpty() const { return mCategories.empty(); }
    const Categories& GetCategories() const { return mCategories; }
    bool HasCategory(const unistring& category) const { return mCategories.contains(category); }
    /// Null when absent.
    const Entries* GetCategory(const unistring& category) const;
    const Entries* GetCategory(Category category) const;

    /// Empty when absent.
    unistring GetValue(const unistring& category, const unistring& key) const;
    unistring GetValue(Category category, const unistring& key) const;
    /// The first key with that value; empty when there is none.
    unistring GetKey(const unistring& category, const unistring& value) const;
    unistring GetKey(Category category, const unistring& value) const;
    bool HasValue(const unistring& category, const unistring& value) const;
    bool HasValue(Category category, const unistring& value) const;
    static bool HasValue(const Entries& entries, const unistring& value);

    void SetValue(const unistring& category, const unistring& key, const unistring& value);
    void SetValue(Category category, const unistring& key, const unistring& value);
    /// Leaves the category in place, and makes it when it is absent.
    void ClearValue(Category category, const unistring& key);
    void ClearCategory(const unistring& category) { mCategories.erase(category); }
    void ResetAllMetadata() { mCategories.clear(); }

    /// Takes over the entries of `other`. A display name of a named style that is in use already is made unique, and
    /// those of the named styles that `styles` marks as deleted are dropped.
    void Merge(const ThemeMetadata& other, const ThemeDef& styles);

    /// False, with nothing changed, when the data are missing or damaged.
    bool Load(const HBPosition& position, const HBAbstractKey& key);
    void Save(HBPosition& position, const HBAbstractKey& key) const;

    unistring DebugStr() const;

    bool operator==(const ThemeMetadata&) const = default;

private:
    Categories mCategories;
};

}  // namespace Zelto
