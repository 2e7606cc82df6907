#pragma once

#include "datacore/calc/DBDataType.h"
#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A calculation that is typed into the step's row.
class CalcParameter : public ScriptStepParameter {
public:
    CalcParameter(DBDataType resultType, unistring label, int16_t slot, ParameterImportance importance)
        : ScriptStepParameter(ParameterType::kCalc, std::move(label), importance),
          mResultType(resultType),
          mSlot(slot) {}

    unistring GetDisplayValue() override { return GetFormula(); }
    bool IsSpecified() const override { return !GetFormula().empty(); }

    DBDataType GetResultType() const { return mResultType; }
    /// False, with nothing changed, when `text` is stored already or is no formula.
    bool SetCalcValue(const unistring& text);
    /// Parses without storing.
    Error ValidateCalcValue(const unistring& text) const;

private:
    unistring GetFormula() const;

    DBDataType mResultType;
    int16_t mSlot;
};

}  // namespace Zelto
