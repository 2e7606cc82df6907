#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/style/store/BaseStyle.h"

namespace Zelto {

class IStyleExaminer;
class LayoutObject;
class TFLayout;
class TFTheme;
class ThemeDef;

/// The style of one item on a layout: an object, a part, a conditional format, the background. A value is taken from
/// the first of these that sets it:
///
///  1. the local values;
///  2. the applied named styles, the name that sorts last first, as the layout and then as the theme defines them;
///  3. the layout's, then the theme's default style of the object type;
///  4. 2 and 3 for each ancestor of the object type;
///  5. all of these for the states that the asked one falls back on;
///  6. the property's default.
///
/// Values of the normal state are cached, so a change outside the style shows only after `ClearCache`. Reading fills
/// the cache, so one thread reads at a time.
class ObjectStyle : public BaseStyle {
public:
    using NameSet = std::set<unistring>;

    /// With an object, takes its layout and type.
    explicit ObjectStyle(const LayoutObject* object = nullptr);
    /// The layout, which may be null, must outlive the style's use.
    ObjectStyle(const TFLayout* layout, const TFStyle::ObjectType& type);
    ObjectStyle(const ObjectStyle& other);
    ObjectStyle(ObjectStyle&& other) noexcept;
    /// Each takes the local values; from an `ObjectStyle` also the layout, the type and the names.
    ObjectStyle& operator=(const ObjectStyle& other);
    ObjectStyle& operator=(const BaseStyle& other);
    ObjectStyle& operator=(const IStyle& other);
    ~ObjectStyle() override;

    // Layout, type and theme

    const TFLayout* GetLayout() const { return mLayout; }
    void SetLayout(const TFLayout* layout);

    /// `TFStyle::kUnknown` until it is set.
    const TFStyle::ObjectType& GetObjectType() const { return *mObjectType; }
    /// With `clearNames`, a change to another known type drops the applied named styles.
    void SetObjectType(const TFStyle::ObjectType& type, bool clearNames = false);
    /// Takes the layout of the object's store and, with `force` or while it has none, the object's type.
    void UpdateFromObject(const LayoutObject& object, bool force = true, bool clearNames = false);
    static const TFStyle::ObjectType& GetObjectType(const LayoutObject& object);
    /// Null at a root of the tree of types.
    static const TFStyle::ObjectType* GetBaseObjectType(const TFStyle::ObjectType& type) { return type.GetParent(); }

    /// Also true of a field that is styled as text.
    bool IsFieldType() const;
    bool IsPartType() const;
    bool IsTextType() const;

    /// Whether the item takes the file's classic theme, and none of its layout's local styles.
    bool IsOverridenWithClassic() const;
    /// The theme in force; null without one, or without a layout.
    TFTheme* GetTheme() const;

    // Values

    /// Resolves "inherit", to the default, only for `TFStyle::kSelf`.
    const PropertyValue& GetValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                                      const TFStyle::Property& property) const override;
    /// A field that is styled as text stays so.
    void ClearAllLocalProperties() override;

    CharacterStyle GetCharacterStyle(const TFStyle::Component& component, const TFStyle::State& state) const override;
    ParagraphStyle GetParagraphStyle(const TFStyle::Component& component, const TFStyle::State& state) const override;

    /// One style that holds all that applies, for one state or for all; `withDefaults` adds the type's default style.
    BaseStyle GetMergedStyle(bool withDefaults, const TFStyle::State* state = nullptr) const;

    bool IsComponentSet(const TFStyle::Component& component) const override;
    /// Also true when a state that it falls back on, other than the normal one, is set.
    bool IsStateSet(const TFStyle::State& state) const override;
    /// Looks at the style's own type, not at its ancestors.
    bool IsSetOnAnyLevel(const TFStyle::Component& component, const TFStyle::State& state,
                         const TFStyle::Property& property) const;

    /// Whether the theme's default style of exactly this type sets that value.
    bool PropertyValueMatchesTheme(const TFStyle::Component& component, const TFStyle::State& state,
                                   const TFStyle::Property& property, const PropertyValue& value) const;
    bool PropertyValueMatchesThemeOrDefault(const TFStyle::Component& component, const TFStyle::State& state,
                                            const TFStyle::Property& property,
                                            const PropertyValue& value) const override;
    /// A picture survives, with the properties that place it, unless it fills a part or the background.
    bool PreservePropertyForThemeSwitch(const TFStyle::Component& component, const TFStyle::State& state,
                                        const TFStyle::Property& property) const override;

    // The stages of the cascade. Each answers null when it finds nothing.

    /// The local value, else that of the definitions for `type`.
    SharedPropertyValue CascadedValue(const TFStyle::ObjectType& type, const TFStyle::Component& component,
                                      const TFStyle::State& state, const TFStyle::Property& property) const;
    SharedPropertyValue GetValueFromThemeAndLayout(const TFStyle::ObjectType& type, const TFStyle::Component& component,
                                                   const TFStyle::State& state,
                                                   const TFStyle::Property& property) const;
    /// The value of the first state that `state` falls back on.
    SharedPropertyValue GetValueForNonNormalState(const TFStyle::Component& component, const TFStyle::State& state,
                                                  const TFStyle::Property& property) const;
    /// The property's default, or the theme's base font size. Never null.
    SharedPropertyValue GetDefaultValue(const TFStyle::Component& component, const TFStyle::State& state,
                                        const TFStyle::Property& property) const;

    /// Shows the examiner the styles for its one type, highest precedence first.
    void TraverseInCascadingOrder(IStyleExaminer& examiner) const;
    /// The same over the given definitions, either of which may be null.
    void TraverseInCascadingOrder(IStyleExaminer& examiner, const ThemeDef* layoutStyles,
                                  const ThemeDef* themeStyles) const;
    /// This style, then those for its type and each ancestor, highest precedence first.
    std::vector<const IStyle*> GetStylesForCascading() const;

    void ClearCache() const override;
    void ClearCache(const TFStyle::Component& component, const TFStyle::State& state,
                    const TFStyle::Property& property) const override;
    bool IsCacheEnabled(const TFStyle::State& state) const;

    // The applied named styles, by their stored names. Their display names are kept too, to find them again on
    // another layout.

    bool HasCustomStyleNames() const { return !mCustomStyleNames.empty(); }
    bool HasCustomStyleName(const unistring& name) const { return mCustomStyleNames.contains(name); }
    const NameSet& GetCustomStyleNames() const { return mCustomStyleNames; }
    const NameSet& GetCustomStyleDisplayNames() const { return mCustomStyleDisplayNames; }
    /// The name that sorts first; empty when there is none.
    unistring GetCustomStyleName() const;
    void SetCustomStyleNames(const NameSet& names);
    /// Makes it the only name, with the display name that the style's layout or the given one has for it.
    void SetCustomStyleName(const unistring& name);
    void SetCustomStyleName(const unistring& name, const TFLayout* layout);
    void ClearCustomStyleNames();
    void AddCustomStyleName(const unistring& name);
    void RemoveCustomStyleName(const unistring& name);
    /// Whether the layout, by default the style's own, or its theme defines the first name for the type or an ancestor.
    bool CustomStyleNameExistsOnLayout(const TFLayout* layout = nullptr) const;
    /// Keeps the names if the layout knows the first, else takes the style with its display name, else drops them.
    void ValidateCustomStyleName(const TFLayout* layout);

    // The stored form, which holds all but the layout

    using BaseStyle::Deserialize;
    using BaseStyle::Serialize;
    bool Serialize(TFLayoutPB::ObjectStyle* message) const;
    bool Deserialize(const TFLayoutPB::ObjectStyle& message);

    /// Pastes the local values of `source` onto `target`. With a state they go to that state, in `source` too. Without
    /// one, the values of a single state are merged in, and any other source replaces the target.
    static void ProcessForPaste(ObjectStyle& target, ObjectStyle& source, const TFStyle::State* state);

    std::string DebugStr(const DBFileUser* file) const override;

private:
    struct ValueKey {
        bool operator==(const ValueKey&) const = default;

        const TFStyle::Component* component;
        const TFStyle::Property* property;
    };
    struct KeyHash {
        std::size_t operator()(const ValueKey& key) const noexcept {
            return static_cast<std::uint32_t>(key.component->GetId() << 12 | key.property->GetId());
        }
    };

    const ThemeDef* GetLayoutStyles() const;
    const ThemeDef* GetThemeStyles() const;
    bool IsTextyField() const;

    SharedPropertyValue Resolve(const TFStyle::Component& component, const TFStyle::State& state,
                                const TFStyle::Property& property) const;
    SharedPropertyValue DeriveIconColor(const TFStyle::State& state) const;
    SharedPropertyValue GetValueWithStateFallbackForObjectType(const TFStyle::ObjectType& type,
                                                               const TFStyle::Component& component,
                                                               const TFStyle::State& state,
                                                               const TFStyle::Property& property) const;
    bool CascadedIsComponentSet(const TFStyle::ObjectType& type, const TFStyle::Component& component) const;
    bool IsStateSetForObjectType(const TFStyle::ObjectType& type, const TFStyle::State& state) const;
    bool CascadedIsStateSet(const TFStyle::ObjectType& type, const TFStyle::State& state) const;
    void AddCascadedStylesForObjectType(std::vector<const IStyle*>& styles, const TFStyle::ObjectType& type,
                                        const ThemeDef* layoutStyles, const ThemeDef* themeStyles) const;

    const TFLayout* mLayout = nullptr;
    const TFStyle::ObjectType* mObjectType = &TFStyle::kUnknown;
    NameSet mCustomStyleNames;
    NameSet mCustomStyleDisplayNames;

    /// The entries share their values with the styles that set them, which may be gone by the next read.
    mutable std::unordered_map<ValueKey, SharedPropertyValue, KeyHash> mValueCache;
    mutable std::unique_ptr<CharacterStyle> mCharacterStyle;
    mutable std::unique_ptr<ParagraphStyle> mParagraphStyle;
};

/// Gives the inner border of a tab that padding in the checked and checked-focus states, where it is missing.
void CorrectTabPaddingForState(IStyle& style, const TFStyle::TypedProperty<TFStyle::Length>& padding);

}  // namespace Zelto
