// Reducing a style to the values that it needs.

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

// A property missing from this list is left alone by `NormalizeLocalCharacterAndParagraphStyles`,
// even where its value makes no difference.
constexpr const Property* kCharacterAndParagraphProperties[] = {
    &kFontFamily,          &kFontWeight,
    &kFontStretch,         &kFontStyle,
    &kFontVariant,         &kFontSize,
    &kHighlightColor,      &kColor,
    &kDirection,           &kLineHeight,
    &kTextAlign,           &kTextTransform,
    &kTextIndent,          &kDigitSet,
    &kSpaceBefore,         &kSpaceAfter,
    &kParaStyleTabInfo,    &kCharStyleStrikethrough,
    &kCharStyleUnderline,  &kGlyphVariant,
    &kParagraphMarginLeft, &kParagraphMarginRight,
    &kCharacterDirection,
};

/// Whether the value is the image "none", or a list without any other image on top.
bool HoldsNoImage(const PropertyValue& value) {
    // The two image properties differ in kind: the background holds a list, the border a single
    // image. Both forms are handled here so that `NormalizeMap` can ask the same question of each.
    if (const auto* images = value.GetIf<PropertyValueList<Image>>()) {
        return images->empty() || images->front().type == ImageType::kNone;
    }
    const Image* image = value.GetIf<Image>();
    // A value that is neither a list nor an image also counts as holding no image.
    return !image || image->type == ImageType::kNone;
}

}  // namespace

void BaseStyle::NormalizeLocalStyles() {
    PruneMaps([this](ComponentState key, PropertyMap& map) {
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        // Without a known component and state there is nothing to compare with, so such maps keep
        // their values.
        if (component && state) NormalizeMap(map, *component, *state);
        // The result only tells `PruneMaps` whether to clear the cache, which is done below in any
        // case. Emptied maps are removed regardless of it.
        return false;
    });
    ClearCache();
}

void BaseStyle::NormalizeMap(PropertyMap& map, const Component& component, const State& state) {
    map.ClearIf([&](const PropertyMap::Entry& entry) {
        // The images have to wait until the other entries are settled, since whether a "none" may
        // go depends on the fill that is left.
        if (entry.property == &kBackgroundImage || entry.property == &kBorderImageSource) return false;
        const bool matches = PropertyValueMatchesThemeOrDefault(component, state, *entry.property, *entry.value);
        // Drops the cached value of this property at once, without waiting for the full clearing
        // that ends the normalisation.
        if (matches) ClearCache(component, state, *entry.property);
        return matches;
    });

    // An image "none" beside a local fill keeps the images of any later theme from covering that fill.
    if (!HoldsNoImage(map.GetValue(kBackgroundImage)) || !map.IsSet(kBackgroundColor)) {
        // Reached by a real image, or by a "none" without a local background colour. Even then the
        // value goes only if it matches; a "none" beside a local colour is kept without being
        // compared.
        ClearMatchingProperty(map, component, state, kBackgroundImage);
    }
    // Comes after the background image on purpose: a background "none" that was just cleared no
    // longer counts as a local fill. With neither colour nor background image left, a border
    // "none" protects nothing and may go if it matches.
    if (!HoldsNoImage(map.GetValue(kBorderImageSource)) ||
        (!map.IsSet(kBackgroundColor) && !map.IsSet(kBackgroundImage))) {
        ClearMatchingProperty(map, component, state, kBorderImageSource);
    }
}

void BaseStyle::NormalizeLocalCharacterAndParagraphStyles() {
    PruneMaps([this](ComponentState key, PropertyMap& map) {
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        if (!component || !state) return false;
        bool removed = false;
        for (const Property* property : kCharacterAndParagraphProperties) {
            // `|=` makes the call for each property in the list; with `||` the loop would clear
            // nothing more after the first match.
            removed |= ClearMatchingProperty(map, *component, *state, *property);
        }
        return removed;
    });
}

bool BaseStyle::ClearMatchingProperty(PropertyMap& map, const Component& component, const State& state,
                                      const Property& property) {
    const bool matches =
        map.IsSet(property) && PropertyValueMatchesThemeOrDefault(component, state, property, map.GetValue(property));
    if (matches) map.Clear(property);
    return matches;
}

// Looks at which properties are set, not at their values. If `defaults` sets a property for a
// component in the normal state alone, a hover value of it stays here, whatever it is.
void BaseStyle::NormalizeAgainstDefaultStyle(const BaseStyle& defaults) {
    PruneMaps([&defaults](ComponentState key, PropertyMap& map) {
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        return map.ClearIf([&](const PropertyMap::Entry& entry) {
            // An unknown component loses all its entries. An unknown state does not: its entries
            // are judged by the normal state alone.
            return !component || !((state && defaults.IsSet(*component, *state, *entry.property)) ||
                                   defaults.IsSet(*component, kNormal, *entry.property));
        });
    });
}

}  // namespace Zelto
