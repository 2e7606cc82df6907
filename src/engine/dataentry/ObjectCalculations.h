#pragma once

// Evaluating the formulas of a layout object as a window shows it.

#include <cstdint>

#include "basekit/core/Error.h"

namespace Zelto {

class DBCalcFormula;
class DBCursor;
class DBData;
class LayoutObject;
class TFWindowModel;

// TODO(dataentry): bodies

/// A null formula is no error, and leaves the result alone.
Error EvaluateLayoutObjectCalc(DBData& result, DBCalcFormula* formula, TFWindowModel& window,
                               const LayoutObject& object, const DBCursor* record, const DBCursor* portalRow,
                               int16_t repetition);
/// Whether the object's own hide condition hides it.
bool EvaluateHideCondition(TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                           const DBCursor* portalRow, int16_t repetition);

}  // namespace Zelto
