/*
 * Carries out branches, local bindings, self references, validity tests and conversions for
 * formulas. `Case`, `Let` and `IsValid` receive their operands unevaluated and run them one by one
 * through the solver, so an operand that is not reached has no effect. `Let` hands each value to
 * `Bind`, which stores it through the solver before the next operand is evaluated. The others work
 * on values made beforehand or on the solver's environment.
 */
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/functions/Builtins.h"

namespace Zelto::Builtins {

namespace {

/// Gives `value` to a local name, to a variable, or to one repetition of a variable. A repetition that is `?` names
/// none: nothing is bound, and `failed` is set.
Error Bind(DBCalcSolver& solver, const DBCalc& target, DBData::Temp value, bool& failed) {
    if (target.GetOpcode() == DBOpcode::kScopedVariable) {
        solver.BindLocal(static_cast<const DBScopedVar&>(target).GetSlot(), std::move(value));
        return {};
    }
    const bool repeats = target.GetOpcode() == DBOpcode::kVariableRepetition;
    DBVarMap::Key key = static_cast<const DBSymbolArg&>(repeats ? *target.GetOperands()[0] : target).GetKey();
    if (repeats) {
        DBData repetition;
        if (Error error = solver.Evaluate(*target.GetOperands()[1], repetition)) return error;
        failed = repetition.IsFailure();
        if (failed) return {};
        // The symbol's own key supplies only the name here: `x[3]` is stored under the name of `x`
        // with repetition 3.
        key = DBVarMap::Key(key.GetName(), repetition.GetAsNumber().AsLongLong());
    }
    solver.GetVariables(key).SetVariableValue(key, std::move(*value));
    return {};
}

}  // namespace

Error Case(Call call) {
    size_t next = 0;
    // Three operands are one pair and a default: the loop stops with `next` at 2, still below the
    // count. With four it stops at 4, no default is left, and the result stays empty.
    for (; next + 1 < call.Count(); next += 2) {
        if (Error error = call.Evaluate(next, call.result)) return error;
        // A test that failed chooses no branch, and the failure is the result.
        if (call.result.IsFailure()) return call.ReturnInvalid();
        if (call.result.GetAsBoolean()) return call.Evaluate(next + 1, call.result);
    }
    call.result.Clear();
    return next < call.Count() ? call.Evaluate(next, call.result) : Error();
}

Error Let(Call call) {
    // Targets and values alternate and the body comes last: of five operands, 0 and 2 are targets,
    // 1 and 3 their values, and 4 is the body.
    for (size_t i = 0; i + 1 < call.Count(); i += 2) {
        DBData::Temp value = DBData::GetTempDBData();
        if (Error error = call.Evaluate(i + 1, *value)) return error;
        bool failed = false;
        if (Error error = Bind(call.solver, *call.operands[i], std::move(value), failed)) return error;
        if (failed) return call.ReturnInvalid();
    }
    return call.Evaluate(call.Count() - 1, call.result);
}

Error Self(Call call) {
    const DBExpressionEnv& env = call.solver.GetEnv();
    if (env.self) {
        call.result = *env.self;
        return {};
    }
    call.result.Clear();
    return env.selfField ? call.solver.ReadField(*env.selfField, env.selfField->GetRepetition(), call.result) : Error();
}

Error IsEmpty(Call call) { return call.Return(call.Value(0).IsEmpty()); }

Error IsValid(Call call) {
    const Error error = call.Evaluate(0, call.result);
    // Going on after a limit was reached would let a formula run into it again and again.
    if (error == Error::kCalcNestedTooDeep || error == Error::kCalcTooManyCalls ||
        error == Error::kCalcCircularReference || error == Error::kOutOfMemory) {
        return error;
    }
    // Any other error ends here as a 0, and the formula goes on.
    return call.Return(!error && call.result.IsValid());
}

Error Convert(Call call, DBDataType type) {
    const DBData& value = call.Value(0);
    if (type == DBDataType::kBoolean) return call.Return(value.GetAsBoolean());
    if (type == DBDataType::kText) return call.result.SetAsText(value.GetAsText(), value.GetLocale());
    if (type != DBDataType::kNumber) {
        call.result.SetDateTime(value.GetAsDateType(type), type);
    } else if (const FixPt number = value.GetAsNumber(); number.GetState() == FixPt::State::kNoNumber) {
        // A value without a number becomes an empty number, where `DBCalcCall::ToNumber` would
        // make it 0.
        call.result.Clear(type);
    } else {
        call.result.SetAsNumber(number);
    }
    return {};
}

}  // namespace Zelto::Builtins
