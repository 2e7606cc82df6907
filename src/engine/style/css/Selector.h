#pragma once

#include <string>
#include <utility>

namespace Zelto {

/// One simple selector of theme CSS, "type#id.class:state". A part that is absent is empty.
struct Selector {
    void setObjectType(std::string text) { objectType = std::move(text); }
    void setId(std::string text) { id = std::move(text); }
    void setClass(std::string text) { className = std::move(text); }
    void setState(std::string text) { state = std::move(text); }

    std::string ToString() const;

    bool operator==(const Selector&) const = default;
    /// Fewer parts first; then by type, descending; then by the other parts.
    bool operator<(const Selector& other) const;

    std::string objectType;
    std::string id;
    std::string className;  ///< A named style or, in the last selector of a chain, a component.
    std::string state;
};

}  // namespace Zelto
