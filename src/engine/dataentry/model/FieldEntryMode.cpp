#include "engine/dataentry/model/FieldEntryMode.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/dataentry/display/ObjectCalculations.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

std::optional<FieldEntryMode> CalculateEntryMode(TFWindowModel& window, const FieldLayoutObject& object,
                                                 const DBCursor& record, const DBCursor* portalRow,
                                                 int16_t repetition) {
    const LayoutObject::Formula formula = object.GetFieldEntryCalc();
    if (!formula) return FieldEntryMode::kNoEntry;
    DBData result(window.GetFileUser());
    if (EvaluateLayoutObjectCalc(result, formula.get(), window, object, &record, portalRow, repetition)) return {};

    const FixPt answer = result.GetAsNumber();
    if (answer == FixPt(1)) return FieldEntryMode::kEdit;
    return answer == FixPt(2) ? FieldEntryMode::kSelectOnly : FieldEntryMode::kNoEntry;
}

}  // namespace Zelto
