/*
 * Writes a selector back as CSS text and orders selectors by how many parts they have, then by the
 * parts themselves.
 */
#include "engine/style/css/Selector.h"

#include <tuple>

namespace Zelto {
namespace {

int CountParts(const Selector& selector) {
    return !selector.objectType.empty() + !selector.id.empty() + !selector.className.empty() + !selector.state.empty();
}

}  // namespace

std::string Selector::ToString() const {
    const auto part = [](char sign, const std::string& name) { return name.empty() ? name : sign + name; };
    return objectType + part('#', id) + part('.', className) + part(':', state);
}

bool Selector::operator<(const Selector& other) const {
    if (CountParts(*this) != CountParts(other)) return CountParts(*this) < CountParts(other);
    // The two objectType operands are swapped to make types descend. All four parts take part, so
    // only equal selectors tie.
    return std::tie(other.objectType, id, className, state) <
           std::tie(objectType, other.id, other.className, other.state);
}

}  // namespace Zelto
