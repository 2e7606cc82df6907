#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "basekit/text/CharacterStyle.h"
#include "basekit/text/ParagraphStyle.h"
#include "basekit/text/unistring.h"
#include "engine/style/properties/TypedProperty.h"
#include "engine/style/store/PropertyMap.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {

/// Object type ids, from the outermost enclosing type to the styled one.
using ObjectTypePath = std::vector<int>;

/// The ids under which a style keeps one property map. They may be those of a newer version, which name nothing here.
struct ComponentState {
    auto operator<=>(const ComponentState&) const = default;

    int componentId;
    int stateId;
};

using PropertyMaps = std::map<ComponentState, PropertyMap>;

/// A style: values of properties, for each component and state. "Set" and "local" speak of the values that the style
/// itself holds; the getters of an `ObjectStyle` also see those of its cascade. No operation fails or takes a lock.
///
/// The properties are in "engine/style/properties/PropertyTable.h".
class IStyle {
public:
    virtual ~IStyle() = default;

    /// The property's default in place of "inherit". The result is valid until that value is changed or cleared.
    template <class T>
    const T& GetValue(const TFStyle::Component& component, const TFStyle::State& state,
                      const TFStyle::TypedProperty<T>& property) const {
        const T* held = GetValueBase(component, state, property).template GetIf<T>();
        return held ? *held : property.GetDefault();
    }

    /// The local value, to be changed at once. One that is missing or "inherit" becomes the default first.
    template <class T>
    T& Value(const TFStyle::Component& component, const TFStyle::State& state,
             const TFStyle::TypedProperty<T>& property) {
        PropertyValue& value = ValueBase(component, state, property);
        if (!value.Holds<T>()) value = property.GetDefaultValue();
        return value.GetValue<T>();
    }

    template <class T>
    void SetValue(const TFStyle::Component& component, const TFStyle::State& state,
                  const TFStyle::TypedProperty<T>& property, const std::type_identity_t<T>& value) {
        SetValueBase(component, state, property, PropertyValue(value));
    }

    /// The value, which may be "inherit", or else the property's default.
    virtual const PropertyValue& GetValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                                              const TFStyle::Property& property) const = 0;
    virtual PropertyValue& ValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                                     const TFStyle::Property& property) = 0;
    virtual void SetValueBase(const TFStyle::Component& component, const TFStyle::State& state,
                              const TFStyle::Property& property, const PropertyValue& value) = 0;

    /// All local values.
    virtual const PropertyMaps& GetMaps() const = 0;
    /// Null when the property is not set.
    virtual SharedPropertyValue FindLocalValue(const TFStyle::Component& component, const TFStyle::State& state,
                                               const TFStyle::Property& property) const = 0;
    virtual bool IsSet(const TFStyle::Component& component, const TFStyle::State& state,
                       const TFStyle::Property& property) const = 0;
    virtual bool IsInherited(const TFStyle::Component& component, const TFStyle::State& state,
                             const TFStyle::Property& property) const = 0;
    /// Whether anything is set for it; for an `ObjectStyle`, anywhere in its cascade.
    virtual bool IsComponentSet(const TFStyle::Component& component) const = 0;
    virtual bool IsStateSet(const TFStyle::State& state) const = 0;
    /// The number of property maps, empty ones included.
    virtual std::uint32_t CountSet() const = 0;
    virtual std::uint32_t CountAllProperties() const = 0;

    /// A map goes with its last property.
    virtual void Clear(const TFStyle::Component& component, const TFStyle::State& state,
                       const TFStyle::Property& property) = 0;
    virtual void ClearAllPropertiesForComponentState(const TFStyle::Component& component,
                                                     const TFStyle::State& state) = 0;
    virtual void ClearAllLocalProperties() = 0;
    /// Clears all but the values that survive a change of theme.
    virtual void ClearForThemeSwitch() = 0;
    /// Forgets the values that were resolved through a cascade, if there is one.
    virtual void ClearCache() const = 0;

    /// Sets the local values of `other`: all, or those of one state. With a state, `normalTarget` is given the
    /// normal-state values of `other` as values of that state.
    virtual void Merge(const IStyle& other, const TFStyle::State* state = nullptr, IStyle* normalTarget = nullptr) = 0;

    virtual CharacterStyle GetCharacterStyle(const TFStyle::Component& component,
                                             const TFStyle::State& state) const = 0;
    /// Sets all nine face properties, and the other attributes that `style` specifies where they differ.
    virtual void SetFromCharacterStyle(const CharacterStyle& style, const TFStyle::Component& component,
                                       const TFStyle::State& state, bool alwaysSetSize = false) = 0;
    virtual ParagraphStyle GetParagraphStyle(const TFStyle::Component& component,
                                             const TFStyle::State& state) const = 0;
    /// Sets the attributes that `style` specifies where they differ.
    virtual void SetFromParagraphStyle(const ParagraphStyle& style, const TFStyle::Component& component,
                                       const TFStyle::State& state) = 0;

    /// The local values as theme CSS, whose selectors begin with "self" when there is no path. Without `writeAll`, what
    /// `BaseStyle::IgnoreStyle` names for `ignoreMask` is left out. `file` holds the fonts and pictures.
    virtual std::string SerializeToCSS(const DBFileUser* file, const ObjectTypePath* path = nullptr,
                                       const unistring& name = {}, bool writeAll = true,
                                       const std::uint16_t* ignoreMask = nullptr) const = 0;

    virtual std::string DebugStr(const DBFileUser* file) const = 0;

protected:
    IStyle() = default;
    IStyle(const IStyle&) = default;
    IStyle& operator=(const IStyle&) = default;

private:
    friend class BaseStyle;

    /// Finds or makes a map, and clears no cache.
    virtual PropertyMap& MapFor(ComponentState key) = 0;
};

}  // namespace Zelto
