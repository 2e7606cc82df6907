#pragma once

#include <cstdint>

#include "basekit/core/Error.h"

namespace Zelto {

class DBCursor;
class DBData;
class LayoutObject;

/// LayoutObject::GetLayoutCalculationResult, with summary fields read at a break level.
Error SolveLayoutCalculation(const LayoutObject& object, int index, DBData& result, const DBCursor* record,
                             const DBCursor* portalRow, int16_t repetition, uint16_t summaryLevel);

}  // namespace Zelto
