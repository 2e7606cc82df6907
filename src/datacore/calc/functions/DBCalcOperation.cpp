/*
 * Evaluates the nodes of operators and functions: `Evaluate` reads from the table row whether to
 * compute the arguments first or leave that to the function, and the `Return` helpers write the
 * outcome into the caller's `result`.
 */
#include "datacore/calc/functions/DBCalcOperation.h"

namespace Zelto {

Error DBCalcCall::Return(const FixPt& number) const {
    result.SetAsNumber(number);
    return {};
}

Error DBCalcCall::ReturnText(std::u16string_view text) const {
    return text.size() > DBCalcSolver::kMaxTextLength ? Error::kOutOfMemory
                                                      : result.SetAsText(text, solver.GetLocale());
}

Error DBCalcCall::ReturnInvalid(DBDataType type) const {
    result.SetInvalid(type);
    return {};
}

Error DBCalcOperation::Evaluate(DBCalcSolver& solver, DBData& result) const {
    if (!mFunction) return Error::kCalcInvalidToken;
    DBCalcCall call{solver, GetOpcode(), GetOperands(), {}, result};
    // This comparison needs `kLazy` and `kGrouped` to stay last in the enum.
    if (mFunction->arguments >= DBCalcFunction::kLazy) return mFunction->call(call);

    // Room for four values; a node with more operands has to be lazy.
    DBData::Temp values[DBCalcFunction::kMaxValues];
    for (size_t i = 0; i < call.Count(); ++i) {
        values[i] = DBData::GetTempDBData();
        if (Error error = call.Evaluate(i, *values[i])) return error;
        if (values[i]->IsFailure() && mFunction->arguments == DBCalcFunction::kValues) return call.ReturnInvalid();
    }
    call.values = {values, call.Count()};
    return mFunction->call(call);
}

}  // namespace Zelto
