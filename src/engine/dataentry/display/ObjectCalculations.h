#pragma once

// Evaluating the formulas of a layout object as a window shows it. Either cursor may be null.

#include <cstdint>

#include "basekit/core/Error.h"

namespace Zelto {

class DBCalcFormula;
class DBCursor;
class DBData;
class LayoutObject;
class TFWindowModel;
struct ViewTargetDescriptor;

/// Solves `formula`, or else the object's calculation 0; with neither, the result is empty. Without `self`, the Self of
/// a field object is its field.
Error EvaluateCalc(DBData& result, TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                   const DBCursor* portalRow, DBCalcFormula* formula, const DBData* self, int16_t repetition);
/// Supplies Self for any kind of object. A null formula is no error, and leaves the result alone.
Error EvaluateLayoutObjectCalc(DBData& result, DBCalcFormula* formula, TFWindowModel& window,
                               const LayoutObject& object, const DBCursor* record, const DBCursor* portalRow,
                               int16_t repetition);
/// What a text, a button or an external object shows. False, with `self` empty, for the other kinds.
bool GetSelfData(TFWindowModel* window, DBData& self, const LayoutObject& object, const DBCursor& record,
                 const DBCursor* portalRow, const ViewTargetDescriptor& target);
/// Whether the object's own hide condition hides it, as one that fails does.
bool EvaluateHideCondition(TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                           const DBCursor* portalRow, int16_t repetition);

}  // namespace Zelto
