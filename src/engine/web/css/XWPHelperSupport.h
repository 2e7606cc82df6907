#pragma once

// What the helper's files share, and no one else includes.

#include <string>
#include <string_view>

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/PropertyMap.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle::XWP {

/// The value that the map holds of the property, inherited or not; null when it holds none.
inline const Zelto::PropertyValue* Held(const Zelto::PropertyMap& properties, const Property& property) {
    const Zelto::PropertyMap::Entry* entry = properties.Find(property);
    return entry ? entry->value.get() : nullptr;
}

/// The value that the map holds of the property, unless it is missing or inherited.
template <class T>
const T* Own(const Zelto::PropertyMap& properties, const TypedProperty<T>& property) {
    const Zelto::PropertyValue* value = Held(properties, property);
    return value && !value->IsInherited() ? value->GetIf<T>() : nullptr;
}

/// Appends the rule `selector{declarations}`, and a blank unless `closed`.
inline void AppendRule(std::string& rules, std::string_view selector, std::string_view declarations,
                       bool closed = false) {
    rules.append(selector).append("{").append(declarations).append(closed ? "}" : "} ");
}

/// `text` with every `from` replaced by `to`.
inline std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// A number as a stream writes it by default.
inline std::string Number(double value) { return FormatCSSNumber(value); }

inline std::string Pixels(double value) { return FormatCSSNumber(value) + "px"; }

}  // namespace TFStyle::XWP
