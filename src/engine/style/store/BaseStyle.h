#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/style/store/IStyle.h"
#include "engine/style/store/SpecificProperty.h"
#include "engine/style/values/Color.h"
#include "engine/style/values/Length.h"
#include "engine/style/vocabulary/ObjectType.h"

namespace TFStyle {
class XWPObjectStyleHelper;
}

namespace Zelto {

class ImageMemoryManager;
class LayoutObject;
struct WCStyleParams;

/// A style that is nothing but its local values: an entry of a theme, a named style, a default style.
///
/// Stored properties that this version does not know survive a load and a save, but not a copy or an assignment; so
/// deserialise a style where it is to stay.
class BaseStyle : public IStyle {
public:
    /// Chooses the properties for `DeletePropertiesIf`. A pointer is null when its id names nothing.
    class DeletePropertyFunctor {
    public:
        virtual ~DeletePropertyFunctor() = default;
        virtual bool operator()(const TFStyle::Component* component, const TFStyle::State* state,
                                const TFStyle::Property* property) const = 0;
    };

    /// The bits of an ignore mask, which are those of a conditional format's flags. Each admits one property.
    enum IgnoreMaskBit : std::uint16_t {
        kAdmitColor = 0x2,
        kAdmitBackgroundColor = 0x4,
        kAdmitFontFamily = 0x8,
        kAdmitFontSize = 0x10,
    };

    /// Whether any `ObjectStyle` uses its value cache.
    static std::atomic<bool> gCacheEnabled;
    static void DisableCache() { gCacheEnabled = false; }
    static void EnableCache() { gCacheEnabled = true; }

    BaseStyle() = default;
    BaseStyle(const BaseStyle& other) = default;
    BaseStyle(BaseStyle&& other) noexcept;
    /// `ClearAllLocalProperties`, then `Merge`.
    BaseStyle& operator=(const BaseStyle& other);
    BaseStyle& operator=(const IStyle& other);
    ~BaseStyle() override;

    // Values

    const PropertyValue& GetValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                                      const TFStyle::Property& property) const override;
    PropertyValue& ValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                             const TFStyle::Property& property) override;
    void SetValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                      const TFStyle::Property& property, const PropertyValue& value) override;

    // What is set

    const PropertyMaps& GetMaps() const final { return mMaps; }
    SharedPropertyValue FindLocalValue(const TFStyle::Component& component, const TFStyle::State& state,
                                       const TFStyle::Property& property) const final;
    bool IsSet(const TFStyle::Component& component, const TFStyle::State& state,
               const TFStyle::Property& property) const override;
    bool IsInherited(const TFStyle::Component& component, const TFStyle::State& state,
                     const TFStyle::Property& property) const override;
    bool IsComponentSet(const TFStyle::Component& component) const override;
    bool IsStateSet(const TFStyle::State& state) const override;
    std::uint32_t CountSet() const override;
    std::uint32_t CountAllProperties() const override;

    /// Each adds the ids that have local values to `ids`, unless they are there, and tells whether `wanted` has any.
    bool GetSetStates(std::vector<int>& ids, const TFStyle::State* wanted = nullptr) const;
    bool GetSetComponents(std::vector<int>& ids, const TFStyle::Component* wanted = nullptr) const;
    /// Leaves out components and states that this version does not know.
    std::vector<SpecificProperty> ListOfAllDefinedProperties() const;

    // Clearing

    void Clear(const TFStyle::Component& component, const TFStyle::State& state,
               const TFStyle::Property& property) override;
    void ClearAllPropertiesForComponentState(const TFStyle::Component& component, const TFStyle::State& state) override;
    void ClearAllLocalProperties() override;
    void ClearForThemeSwitch() override;
    void ClearAllPropertiesForComponent(const TFStyle::Component& component);
    void ClearAllExceptComponent(const TFStyle::Component& component);
    /// Clears the values that hold a picture of the library.
    void ClearAllImageProperties();
    void DeletePropertiesIf(const DeletePropertyFunctor& remove);

    /// Clears the local values that make no difference, as `PropertyValueMatchesThemeOrDefault` judges them. An image
    /// "none" stays where it lets a local fill show.
    void NormalizeLocalStyles();
    /// The same for the properties of characters and paragraphs alone.
    void NormalizeLocalCharacterAndParagraphStyles();
    /// Keeps only what `defaults` sets for the same component, in the same or the normal state.
    void NormalizeAgainstDefaultStyle(const BaseStyle& defaults);

    // Combining

    void Merge(const IStyle& other, const TFStyle::State* state = nullptr, IStyle* normalTarget = nullptr) override;
    /// The maps of `other` that this style lacks or, with `compareValues`, all values that it lacks or whose CSS
    /// differs. This style gains an empty map for each that it lacked.
    BaseStyle Diff(const BaseStyle& other, bool compareValues, const DBFileUser* file);
    /// For each value here outside the normal state that `other` does not set: the normal value of `other`.
    BaseStyle GetNonNormalCascadingStyle(const BaseStyle& other) const;
    /// Each answers the values of `from` alone, as values of `to`.
    BaseStyle ConvertAndExtractState(const TFStyle::State& from, const TFStyle::State& to) const;
    BaseStyle ConvertAndExtractComponent(const TFStyle::Component& from, const TFStyle::Component& to) const;

    // Fills and borders. The line is the four borders taken as one; its setters leave a side that has the value alone.

    bool IsBackgroundTransparent(const TFStyle::Component& component, const TFStyle::State& state) const;
    bool IsBorderTransparent(const TFStyle::Component& component, const TFStyle::State& state) const;
    /// The widest side as a whole number up to 127, or the width of a hairline.
    double GetLineWidth(const TFStyle::Component& component, const TFStyle::State& state) const;
    void SetLineWidth(const TFStyle::Component& component, const TFStyle::State& state, const TFStyle::Length& width);
    const TFStyle::Color& GetLineColor(const TFStyle::Component& component, const TFStyle::State& state) const;
    void SetLineColor(const TFStyle::Component& component, const TFStyle::State& state, const TFStyle::Color& color);
    void SetLineStyle(const TFStyle::Component& component, const TFStyle::State& state,
                      TFStyle::BorderStyleValue style);

    // Text

    bool IsFontFaceCleared(const TFStyle::Component& component, const TFStyle::State& state) const;
    /// Sets the nine face properties to their plain values.
    void ClearFontFace(const TFStyle::Component& component, const TFStyle::State& state);
    CharacterStyle GetCharacterStyle(const TFStyle::Component& component, const TFStyle::State& state) const override;
    void SetFromCharacterStyle(const CharacterStyle& style, const TFStyle::Component& component,
                               const TFStyle::State& state, bool alwaysSetSize = false) override;
    ParagraphStyle GetParagraphStyle(const TFStyle::Component& component, const TFStyle::State& state) const override;
    void SetFromParagraphStyle(const ParagraphStyle& style, const TFStyle::Component& component,
                               const TFStyle::State& state) override;
    /// A unit that the other side lacks becomes points.
    static ParagraphStyle::SpaceUnits ConvertUnitValueToSpaceUnit(TFStyle::UnitValue unit);
    static TFStyle::UnitValue ConvertSpaceUnitToUnitValue(ParagraphStyle::SpaceUnits units);

    // The stored form

    /// Appends the local values. Always true.
    bool Serialize(TFLayoutPB::StyleSet* message) const;
    /// Replaces the maps that the message names, and keeps the others. Always true.
    bool Deserialize(const TFLayoutPB::StyleSet& message);

    // CSS

    std::string SerializeToCSS(const DBFileUser* file, const ObjectTypePath* path = nullptr, const unistring& name = {},
                               bool writeAll = true, const std::uint16_t* ignoreMask = nullptr) const override;
    /// The same with pictures named as files beside the CSS.
    std::string SerializeToOrigCSS(const DBFileUser* file, const ObjectTypePath* path = nullptr,
                                   const unistring& name = {}, bool writeAll = true,
                                   const std::uint16_t* ignoreMask = nullptr) const;
    /// Plain CSS with class selectors.
    std::string SerializeToWebCSS(const DBFileUser* file, const ObjectTypePath& path, const unistring& name = {}) const;
    /// The rules of the browser client, for the object type that ends `path` or, without one, for `object`'s style.
    /// Empty when no type is found, and for the body types unless the request is for one object.
    std::string SerializeToXWPCSS(const DBFileUser& file, const WCStyleParams& params, const ObjectTypePath* path,
                                  const LayoutObject* object) const;
    /// Writes the object selector that every rule begins with, and answers the object type that the rules are for.
    const TFStyle::ObjectType* SerializeToXWPCSS_getSelector(const ObjectTypePath* path, const WCStyleParams& params,
                                                             const LayoutObject* object, std::string& selector) const;
    /// One pass over the components and states.
    std::string SerializeToXWPCSS_serializeImpl(const TFStyle::XWPObjectStyleHelper& helper) const;

    /// Whether filtered CSS leaves the property out: a plain face, the grid content, or what a mask does not admit.
    bool IgnoreStyle(const TFStyle::Property& property, const std::uint16_t* ignoreMask) const;

    /// Replaces the local values with those of theme CSS. What cannot be read is skipped.
    void DeserializeFromCSS(ImageMemoryManager& images, const DBFileUser& file, std::string_view css);
    /// The type that the first rule names; null when it names none.
    const TFStyle::ObjectType* GetObjectTypeFromCSS(ImageMemoryManager& images, const DBFileUser& file,
                                                    std::string_view css) const;

    std::string DebugStr(const DBFileUser* file) const override;

    // Hooks for a style with a cascade

    void ClearCache() const override {}
    virtual void ClearCache(const TFStyle::Component&, const TFStyle::State&, const TFStyle::Property&) const {}
    /// Whether a local value survives a change of theme; here as its property says.
    virtual bool PreservePropertyForThemeSwitch(const TFStyle::Component& component, const TFStyle::State& state,
                                                const TFStyle::Property& property) const;
    /// Whether the style would have `value` without setting it; here never.
    virtual bool PropertyValueMatchesThemeOrDefault(const TFStyle::Component& component, const TFStyle::State& state,
                                                    const TFStyle::Property& property,
                                                    const PropertyValue& value) const;

private:
    struct SerializeCSSFunctor;
    struct OrigCSSFunctor;

    PropertyMap& MapFor(ComponentState key) final { return mMaps[key]; }
    const PropertyMap::Entry* FindEntry(const TFStyle::Component& component, const TFStyle::State& state,
                                        const TFStyle::Property& property) const;

    /// Lets `prune` clear entries of each map and tell whether it did, then removes the map if it is empty. Clears the
    /// cache when anything went.
    void PruneMaps(const std::function<bool(ComponentState, PropertyMap&)>& prune);
    bool ClearMatchingProperty(PropertyMap& map, const TFStyle::Component& component, const TFStyle::State& state,
                               const TFStyle::Property& property);
    void NormalizeMap(PropertyMap& map, const TFStyle::Component& component, const TFStyle::State& state);

    std::string SerializeToCSSImpl(const DBFileUser* file, const SerializeCSSFunctor& print, const ObjectTypePath* path,
                                   const unistring& name, bool writeAll, const std::uint16_t* ignoreMask) const;

    PropertyMaps mMaps;
};

}  // namespace Zelto
