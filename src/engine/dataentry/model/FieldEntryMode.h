#pragma once

#include "engine/layout/objects/kinds/FieldLayoutObject.h"

#include <optional>

namespace Zelto {

using FieldEntryMode = FieldLayoutObject::FieldEntryFlagValues;

/// What the object's entry calculation says for a record and a portal row, which may be null. kNoEntry without a
/// calculation, and nothing when it fails.
std::optional<FieldEntryMode> CalculateEntryMode(TFWindowModel& window, const FieldLayoutObject& object,
                                                 const DBCursor& record, const DBCursor* portalRow, int16_t repetition);

}  // namespace Zelto
