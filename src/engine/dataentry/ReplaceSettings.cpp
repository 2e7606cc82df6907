/*
 * Moves the choices of a replace between a ReplaceSettings object and the data slots of a script
 * step. LoadSettings and SaveSettings use the same slots, so a change to one needs the matching
 * change in the other.
 */
#include "engine/dataentry/ReplaceSettings.h"

#include "datacore/calc/DBCalcFormula.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"

namespace Zelto {

using namespace StepSlot::Replace;

// Constructor and destructor are defined here because the header only forward-declares
// DBCalcFormula, which the counted pointer holds.
ReplaceSettings::ReplaceSettings() = default;

ReplaceSettings::~ReplaceSettings() = default;

DBCalcFormula* ReplaceSettings::GetCalcFormula() const { return mFormula.get(); }

void ReplaceSettings::AdoptCalcFormula(RefCountedObjPtr<DBCalcFormula> formula) { mFormula = std::move(formula); }

void ReplaceSettings::LoadSettings(DBCatalogItemList& list, const ScriptStep& step) {
    // The stored number is cast without a range check, so kind can hold a value outside the
    // enumerators.
    kind = static_cast<Kind>(step.GetNumericData<int32_t>(list, kKind));
    increment = step.GetNumericData<int32_t>(list, kIncrement);
    mStartValue = step.GetTextData(list, kStartValue);
    updateNextSerial = step.GetNumericData<bool>(list, kUpdateNextSerial);
    useFieldSerialOptions = step.GetNumericData<bool>(list, kUseFieldSerialOptions);
    // Older steps lack the choice, and always auto-enter.
    performAutoEnter = !step.Has(StepFlag::kRestore) || step.GetNumericData<bool>(list, kPerformAutoEnter);
    // For other kinds, the table, text and formula already in the object stay as they were.
    if (kind != Kind::kCalculation) return;

    step.GetCalculationText(list, table, mCalcText, kCalculation);
    mFormula = step.GetCalculation(list, kCalculation);
}

void ReplaceSettings::SaveSettings(DBCatalogItemList& list, ScriptStep& step) const {
    step.SetNumericData(list, static_cast<int32_t>(kind), kKind);
    step.SetNumericData(list, increment, kIncrement);
    step.SetTextData(list, mStartValue, kStartValue);
    step.SetNumericData(list, updateNextSerial, kUpdateNextSerial);
    step.SetNumericData(list, useFieldSerialOptions, kUseFieldSerialOptions);
    step.SetNumericData(list, performAutoEnter, kPerformAutoEnter);
    if (kind != Kind::kCalculation) return;

    // Only the text is written, not mFormula, so a formula set through AdoptCalcFormula is not
    // stored unless SetCalcFormulaText supplies its text too.
    step.SetTableAliasKey(list, table, kCalculation);
    step.SetCalculation(list, table, mCalcText, DBDataType::kText, kCalculation);
}

}  // namespace Zelto
