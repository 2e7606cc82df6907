/*
 * Bundles a row, an object key and a repetition into one comparable value, which the model fills
 * from a captured focus and moves on to a next object.
 */
#pragma once

#include "engine/dataentry/DataEntryModel.h"

namespace Zelto {

/// Where the focus is, or is to go.
struct FocusPlace {
    int64_t row = 0;
    HBAbstractKey key = LayoutObject::kNoObjectKey;
    int16_t repetition = 0;

    static FocusPlace Of(const DataEntryModel& model, const ActiveObjectState& captured,
                         uint32_t flags = NavigationFlag::kDefault) {
        FocusPlace place;
        model.GetObjectByTabOrder(captured, place.row, place.key, place.repetition, false, false, flags);
        return place;
    }

    bool HasObject() const { return key != LayoutObject::kNoObjectKey; }
    // Hands its own members to the model to be updated, so keep a copy if the starting place is
    // still needed.
    bool Advance(const DataEntryModel& model, uint32_t flags) {
        return model.GetNextObject(row, key, repetition, flags);
    }
    bool operator==(const FocusPlace&) const = default;
};

}  // namespace Zelto
