#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/functions/Builtins.h"

namespace Zelto::Builtins {

namespace {

using Type = DBDataType;

bool HasDate(Type type) { return type == Type::kDate || type == Type::kTimeStamp; }

/// The type of a sum or a difference in which a date or a time takes part.
Type TypeOfSum(Type left, Type right, bool subtracts) {
    if (HasDate(left) && HasDate(right)) {
        return subtracts && (left == Type::kTimeStamp || right == Type::kTimeStamp) ? Type::kTime : Type::kNumber;
    }
    if (HasDate(right) && subtracts) return Type::kNumber;
    if (HasDate(right)) std::swap(left, right);
    if (left == Type::kDate) return right == Type::kTime ? Type::kTimeStamp : Type::kDate;
    return left == Type::kTimeStamp ? left : Type::kTime;
}

/// Days and seconds mix only when a date meets a time or a timestamp; the date then counts in seconds too.
FixPt TermOf(const DBData& value, bool inSeconds) {
    if (!value.IsValid() && IsDateOrTimeType(value.GetDataType())) return FixPt::Invalid();
    if (inSeconds && value.GetDataType() == Type::kDate) return value.GetAsDate().GetSecondsSinceEpoch();
    return DBCalcCall::ToNumber(value);
}

void AddDatesOrTimes(DBData& left, const DBData& right, bool subtracts) {
    const Type leftType = left.GetDataType();
    const Type rightType = right.GetDataType();
    const Type type = TypeOfSum(leftType, rightType, subtracts);
    if (left.IsFailure() || right.IsFailure()) return left.SetInvalid(type);
    // Without a date there is nothing to count from.
    if ((HasDate(leftType) && left.IsEmpty()) || (HasDate(rightType) && right.IsEmpty())) return left.Clear(type);

    const bool inSeconds = IsDateOrTimeType(leftType) && IsDateOrTimeType(rightType) && leftType != rightType;
    const FixPt term = TermOf(right, inSeconds);
    const FixPt sum = TermOf(left, inSeconds) + (subtracts ? -term : term);
    if (type != Type::kTime) return left.SetAsNumber(sum, type);

    // A time of day that is moved stays on its clock; a difference is a duration.
    DateTime time = DateTime::FromTimeSeconds(sum);
    const bool moved = leftType == Type::kTime && !(subtracts && rightType == Type::kTime);
    time.SetTimeStyle(moved ? left.GetAsTime().GetTimeStyle() : DateTime::TimeStyle::kTwentyFourHour);
    left.SetDateTime(time, type);
}

bool IsSum(DBOpcode opcode) { return opcode == DBOpcode::kAdd || opcode == DBOpcode::kSubtract; }

/// Replaces the number of `left` by its sum, difference, product, quotient or power with `other`.
void Combine(DBOpcode opcode, DBData& left, const FixPt& other) {
    const auto combine = [&](FixPt& number) {
        switch (opcode) {
            case DBOpcode::kAdd: number += other; break;
            case DBOpcode::kSubtract: number -= other; break;
            case DBOpcode::kMultiply: number *= other; break;
            case DBOpcode::kDivide: number /= other; break;
            default: number = number.Power(other);
        }
    };
    // A number that the value holds as such is valid, and is its own number; it is worked out where it lies.
    if (FixPt* held = left.EditHeldNumber()) {
        combine(*held);
        return left.SettleNumber();
    }
    FixPt number = DBCalcCall::ToNumber(left);
    combine(number);
    left.SetAsNumber(number);
}

void Apply(DBOpcode opcode, DBData& left, const DBData& right) {
    if (IsSum(opcode) && (IsDateOrTimeType(left.GetDataType()) || IsDateOrTimeType(right.GetDataType()))) {
        return AddDatesOrTimes(left, right, opcode == DBOpcode::kSubtract);
    }
    Combine(opcode, left, DBCalcCall::ToNumber(right));
}

bool Satisfies(int order, DBOpcode comparison) {
    switch (comparison) {
        case DBOpcode::kLess: return order < 0;
        case DBOpcode::kLessEqual: return order <= 0;
        case DBOpcode::kEqual: return order == 0;
        case DBOpcode::kNotEqual: return order != 0;
        case DBOpcode::kGreaterEqual: return order >= 0;
        default: return order > 0;
    }
}

}  // namespace

Error Arithmetic(Call call) {
    if (Error error = call.Evaluate(0, call.result)) return error;
    DBData::Temp operand;
    for (size_t i = 1; i < call.Count(); ++i) {
        // A number constant, as in "$i + 1", counts as it stands unless it is to count days or seconds.
        const FixPt* constant = call.solver.GetConstantNumber(*call.operands[i]);
        if (constant && !(IsSum(call.opcode) && IsDateOrTimeType(call.result.GetDataType()))) {
            Combine(call.opcode, call.result, *constant);
            continue;
        }
        if (!operand) operand = DBData::GetTempDBData();
        if (Error error = call.Evaluate(i, *operand)) return error;
        Apply(call.opcode, call.result, *operand);
    }
    return {};
}

Error Negate(Call call) {
    if (Error error = call.Evaluate(0, call.result)) return error;
    const bool isTime = call.result.GetDataType() == Type::kTime;
    call.result.SetAsNumber(-DBCalcCall::ToNumber(call.result), isTime ? Type::kTime : Type::kNumber);
    return {};
}

Error Join(Call call) {
    if (Error error = call.Evaluate(0, call.result)) return error;
    if (call.result.IsFailure()) return call.ReturnInvalid();
    call.result.ConvertData(Type::kText);
    Text& joined = call.result.GetWritableText();
    const DBData::Temp operand = DBData::GetTempDBData();
    for (size_t i = 1; i < call.Count(); ++i) {
        if (Error error = call.Evaluate(i, *operand)) return error;
        if (operand->IsFailure()) return call.ReturnInvalid();
        if (joined.size() + operand->GetAsView().size() > DBCalcSolver::kMaxTextLength) return Error::kOutOfMemory;
        joined.Append(operand->GetAsText());
    }
    return {};
}

Error Comparison(Call call) {
    // The left operand is worked out in the result, and a number constant on the right is compared as it stands with a
    // number there: a test such as "$i > 100" makes no value of its own.
    if (Error error = call.Evaluate(0, call.result)) return error;
    if (call.result.IsFailure()) return call.ReturnInvalid();
    const FixPt* number = call.result.GetHeldNumber();
    const FixPt* constant = number ? call.solver.GetConstantNumber(*call.operands[1]) : nullptr;
    if (constant) return call.Return(Satisfies(number->Compare(*constant), call.opcode));

    const DBData::Temp right = DBData::GetTempDBData();
    if (Error error = call.Evaluate(1, *right)) return error;
    if (right->IsFailure()) return call.ReturnInvalid();
    return call.Return(Satisfies(call.result.Compare(*right), call.opcode));
}

Error Logic(Call call) {
    bool truth = call.opcode == DBOpcode::kAnd;
    for (size_t i = 0; i < call.Count(); ++i) {
        if (Error error = call.Evaluate(i, call.result)) return error;
        // A failed operand leaves no truth to tell; one that a stop passes over is never worked out.
        if (call.result.IsFailure()) return call.ReturnInvalid();
        truth = call.result.GetAsBoolean() != (call.opcode == DBOpcode::kXor && truth);
        if (call.opcode != DBOpcode::kXor && truth == (call.opcode == DBOpcode::kOr)) break;
    }
    return call.Return(truth);
}

Error Not(Call call) {
    if (Error error = call.Evaluate(0, call.result)) return error;
    if (call.result.IsFailure()) return call.ReturnInvalid();
    return call.Return(!call.result.GetAsBoolean());
}

Error FieldRepetition(Call call) {
    if (Error error = call.Evaluate(1, call.result)) return error;
    // A repetition that failed names none.
    if (call.result.IsFailure()) return call.ReturnInvalid();
    const int64_t repetition = call.result.GetAsNumber().AsLongLong();
    call.result.Clear();
    if (repetition < 1) return {};
    return call.solver.ReadField(static_cast<const DBFieldRefArg&>(*call.operands[0]).GetFieldSpec(), repetition,
                                 call.result);
}

Error VariableRepetition(Call call) {
    if (Error error = call.Evaluate(1, call.result)) return error;
    if (call.result.IsFailure()) return call.ReturnInvalid();
    const DBVarMap::Key key(static_cast<const DBSymbolArg&>(*call.operands[0]).GetName(),
                            call.result.GetAsNumber().AsLongLong());
    call.solver.GetVariables(key).GetVariableValue(key, call.result);
    return {};
}

}  // namespace Zelto::Builtins
