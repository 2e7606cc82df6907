/*
 * Packs the ids of a component, a state and a property into one integer, by which these triples
 * are ordered.
 */
#pragma once

#include <cstdint>

#include "engine/style/properties/Property.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {

/// Names one property of one component in one state.
struct SpecificProperty {
    std::int32_t GetKey() const {
        const auto bits = [](const auto* term) { return static_cast<std::uint32_t>(term->GetId()); };
        // Ids 2, 3 and 5 give 2 << 24 | 3 << 12 | 5 = 33566725. Keys stay distinct while state and
        // property ids are below 4096 and component ids below 256. None of the pointers may be
        // null.
        return static_cast<std::int32_t>(bits(component) << 24 | bits(state) << 12 | bits(property));
    }
    bool operator<(const SpecificProperty& other) const { return GetKey() < other.GetKey(); }

    const TFStyle::Component* component;
    const TFStyle::State* state;
    const TFStyle::Property* property;
};

}  // namespace Zelto
